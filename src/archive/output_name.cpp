// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/output_name.h"

#include <array>

#include "base/paths.h"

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

// A device name opens the device, in any folder and whatever its extension.
bool IsDeviceName(std::string_view component) {
    static constexpr std::array<std::string_view, 4> kDevices = {"CON", "PRN", "AUX", "NUL"};
    const std::string_view base = component.substr(0, component.find('.'));
    for (const std::string_view device : kDevices) {
        if (EqualsIgnoringAsciiCase(base, device)) return true;
    }
    return base.size() == 4 && (MatchesAt(base, 0, "COM") || MatchesAt(base, 0, "LPT")) && base[3] >= '1' &&
           base[3] <= '9';
}

bool IsPlainComponent(std::string_view component) {
    return !component.empty() && component.back() != '.' && component.back() != ' ' && !IsDeviceName(component);
}

}  // namespace

std::string MakeOutputName(const std::string& name, const std::string& mapsPath) {
    if (!MatchesAt(name, 0, kOfficialMapsFolder)) return ReplaceAllIgnoringCase(name, "\\camp_", "\\MAP_MP_COOP_");
    std::string path = mapsPath;
    // A folder picked in the dialog or typed by hand may lack the backslash
    // that the start-up default carries. The text is UTF-8, where a last byte
    // of 0x5C is a backslash and nothing else (in code page 932 it may be the
    // second half of a character, as in "表").
    if (!path.empty() && path.back() != '\\') path += '\\';
    // From the backslash that ends the prefix on, so that the first folder
    // is renamed too; the maps folder is the player's and keeps its name.
    const std::string_view rest = std::string_view(name).substr(kOfficialMapsFolder.size() - 1);
    const std::string renamed = ReplaceAllIgnoringCase(rest, "\\camp_", "\\MAP_MP_COOP_");
    return path.append(renamed, 1);
}

bool IsWrittenIntoMapsFolder(std::string_view name) {
    return MatchesAt(name, 0, kOfficialMapsFolder) && IsPlainRelativePath(name.substr(kOfficialMapsFolder.size()));
}

bool IsPlainRelativePath(std::string_view path) {
    if (path.find(':') != std::string_view::npos) return false;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = start;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        if (!IsPlainComponent(path.substr(start, end - start))) return false;
        if (end == path.size()) return true;
        start = end + 1;
    }
}

}  // namespace quarnel
