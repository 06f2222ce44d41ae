// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/program_arguments.h"

#include "base/paths.h"

namespace quarnel {
namespace {

bool IsAsciiLetter(char c) { return AsciiUpper(c) >= 'A' && AsciiUpper(c) <= 'Z'; }

// "C:\", then plain names each followed by a backslash, the last one's
// optional.
bool IsPlainLocalFolder(std::string_view folder) {
    if (folder.size() < 3 || !IsAsciiLetter(folder[0]) || folder[1] != ':' || folder[2] != '\\') return false;
    std::string_view rest = folder.substr(3);
    while (!rest.empty()) {
        const std::size_t cut = rest.find('\\');
        if (!IsPlainName(rest.substr(0, cut))) return false;
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    }
    return true;
}

}  // namespace

ProgramArguments ParseProgramArguments(const std::vector<std::string>& args) {
    using Mode = ProgramArguments::Mode;
    if (args.empty()) return {};
    const Mode mode = args[0] == kSaveTitleListOption     ? Mode::SaveTitleList
                      : args[0] == kRemoveTitleListOption ? Mode::RemoveTitleList
                                                          : Mode::Window;
    if (mode == Mode::Window) return {};
    if (args.size() != 2 || !IsPlainLocalFolder(args[1])) return {.mode = Mode::Refused, .folder = {}};
    return {.mode = mode, .folder = args[1]};
}

// https://learn.microsoft.com/windows/win32/api/shellapi/nf-shellapi-commandlinetoargvw
// Backslashes are literal except before a quotation mark: there 2n of them
// give n and the mark ends the quoted part, 2n + 1 give n and a literal mark.
std::string QuoteArgument(std::string_view argument) {
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            quoted.append(2 * backslashes + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        quoted += c;
        backslashes = 0;
    }
    quoted.append(2 * backslashes, '\\');
    quoted += '"';
    return quoted;
}

std::string SaveTitleListParameters(const std::string& folder) {
    return std::string(kSaveTitleListOption) + " " + QuoteArgument(folder);
}

std::string RemoveTitleListParameters(const std::string& folder) {
    return std::string(kRemoveTitleListOption) + " " + QuoteArgument(folder);
}

}  // namespace quarnel
