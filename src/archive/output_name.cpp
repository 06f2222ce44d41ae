#include "archive/output_name.h"

#include "platform/paths.h"

namespace quarnel {

namespace {

bool MatchesAt(std::string_view text, std::size_t at, std::string_view pattern) {
    return text.size() - at >= pattern.size() && EqualsIgnoringAsciiCase(text.substr(at, pattern.size()), pattern);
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

}  // namespace

std::string MakeOutputName(const std::string& name, const std::string& mapsPath) {
    std::string mapsFolder = mapsPath;
    // A folder picked in the dialog or typed by hand may lack the backslash
    // that the start-up default carries. The text is UTF-8, where a last byte
    // of 0x5C is a backslash and nothing else (in code page 932 it may be the
    // second half of a character, as in "表").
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

}  // namespace quarnel
