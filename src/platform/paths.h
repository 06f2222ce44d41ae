// How the core spells a path: single-byte text with "\" (or "/") between its
// parts, whose letters compare without regard to case, as on Windows.
#pragma once

#include <string>
#include <string_view>

namespace quarnel {

// Upper-cases a to z and nothing else. Every pattern and drive letter the core
// compares is plain ASCII, and no character of the ANSI code pages upper-cases
// into ASCII, so this finds exactly what comparing in the code page's upper
// case would find, whatever the code page.
constexpr char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Names compared as Windows compares file names and registry keys here.
constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    }
    return true;
}

// Both separate the parts of a path for Windows' file calls.
constexpr bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The folder part of a path: up to and including its last "\" or ":"; empty
// when it has neither.
inline std::string FolderPart(const std::string& path) {
    const std::size_t last = path.find_last_of("\\:");
    return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

}  // namespace quarnel
