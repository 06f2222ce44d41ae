// The name mapping and the path tests of the extraction run.
#include <string>
#include <string_view>

#include "archive/extraction_run.h"

namespace quarnel {

namespace {

// The patterns are plain ASCII, and no character of the ANSI code pages
// upper-cases into ASCII, so ASCII upper-casing finds exactly the matches
// that comparing in the code page's upper case would find.
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool MatchesAt(std::string_view text, std::size_t at, std::string_view pattern) {
    if (text.size() - at < pattern.size()) return false;
    for (std::size_t i = 0; i < pattern.size(); ++i)
        if (AsciiUpper(text[at + i]) != AsciiUpper(pattern[i])) return false;
    return true;
}

// Every occurrence, left to right; the search goes on behind each match, so
// matches never overlap and the inserted text is never searched again.
std::string ReplaceAllIgnoringCase(std::string_view text, std::string_view pattern, std::string_view with) {
    std::string result;
    result.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        if (MatchesAt(text, at, pattern)) {
            result += with;
            at += pattern.size();
        } else {
            result += text[at++];
        }
    }
    return result;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::string MakeOutputName(const std::string& name, const std::string& mapsPath) {
    std::string mapsFolder = mapsPath;
    // A folder picked in the dialog or typed by hand may lack the backslash
    // that the start-up default carries.
    if (!mapsFolder.empty() && mapsFolder.back() != '\\') mapsFolder += '\\';
    const std::string underMaps = ReplaceAllIgnoringCase(name, "data\\maps\\official\\", mapsFolder);
    return ReplaceAllIgnoringCase(underMaps, "\\camp_", "\\MAP_MP_COOP_");
}

bool IsPlainRelativePath(std::string_view name) {
    if (!name.empty() && IsSeparator(name.front())) return false;
    if (name.find(':') != std::string_view::npos) return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) ++end;
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

std::string FolderPart(const std::string& path) {
    const std::size_t last = path.find_last_of("\\:");
    return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

}  // namespace quarnel
