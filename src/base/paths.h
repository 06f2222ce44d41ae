// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// How the core spells a path: UTF-8 text with "\" (or "/") between its parts,
// whose letters compare without regard to case, as on Windows. Separators,
// colons and the name patterns are all ASCII, and in UTF-8 no byte of a
// character beyond ASCII is below 0x80, so finding them byte by byte never
// finds a piece of another character.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarnel {

// Upper-cases a to z and nothing else. Every pattern and drive letter the core
// compares is plain ASCII, and a byte of a character beyond ASCII is never a
// to z, so such a character always compares as itself, byte by byte. (The few
// that Unicode upper-cases into ASCII, such as the dotless i, are not taken
// for their ASCII letter.)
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

// One plain file or folder name that Windows takes as it is written: not
// empty, no separator or colon (so no drive, no stream, nothing above or
// below it), none of the other characters Windows forbids in names (control
// characters, < > " | ? *), and no dot or space at its end, which Windows
// would drop: "x." names "x", and ". ", "..." and ".. " name the folder
// itself or the one above it, as "." and ".." do.
constexpr bool IsPlainName(std::string_view name) {
    if (name.empty() || name.back() == '.' || name.back() == ' ') return false;
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20) return false;
        for (const char forbidden : std::string_view("\\/:<>\"|?*")) {
            if (c == forbidden) return false;
        }
    }
    return true;
}

// A path as the file systems here tell paths apart: letters without regard
// to ASCII case, either separator, none at the end. Two paths of one key name
// one file.
inline std::string PathKey(std::string_view path) {
    std::string key;
    key.reserve(path.size());
    for (const char c : path) key += IsSeparator(c) ? '\\' : AsciiUpper(c);
    while (!key.empty() && key.back() == '\\') key.pop_back();
    return key;
}

// The parts of a path between separators of either kind; empty ones (a
// doubled, leading or trailing separator) are left out.
inline std::vector<std::string_view> PathParts(std::string_view path) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0, end = 0; start < path.size(); start = end + 1) {
        end = start;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        if (end > start) parts.push_back(path.substr(start, end - start));
    }
    return parts;
}

// Where a path's name starts: behind its last separator of either kind, or
// behind a drive's colon ("C:mod.str"), as Windows reads a path.
inline std::size_t NameStart(std::string_view path) {
    const std::size_t cut = path.find_last_of("\\/:");
    return cut == std::string_view::npos ? 0 : cut + 1;
}

// The folder part of a path the player gives: up to and including its last
// "\", "/" or ":"; empty when it has none of them.
inline std::string FolderPart(const std::string& path) { return path.substr(0, NameStart(path)); }

// The name among `names` that `name` leads to where names ignore letter case,
// as Wine looks them up: itself when it is there, else the smallest in byte
// order that matches it ignoring ASCII case; "" for none.
inline std::string MatchingName(std::string_view name, const std::vector<std::string>& names) {
    std::string best;
    for (const std::string& candidate : names) {
        if (candidate == name) return candidate;
        if (EqualsIgnoringAsciiCase(candidate, name) && (best.empty() || candidate < best)) best = candidate;
    }
    return best;
}

}  // namespace quarnel
