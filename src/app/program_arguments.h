// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Quarnel.exe's command line, read and made: the window takes no arguments of
// its own, and the two elevated modes (elevated_modes.h) take one option and
// one folder, which the window quotes to start them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarnel {

// The options that select the modes; the one argument of each is a local
// folder. The second mode takes the list back out: it deletes it from the
// folder when the file holds exactly the title list.
inline constexpr std::string_view kSaveTitleListOption = "--save-title-list";
inline constexpr std::string_view kRemoveTitleListOption = "--remove-title-list";

// What the command line asks of the program.
struct ProgramArguments {
    enum class Mode {
        Window,           // no argument, or a first argument other than the option
        SaveTitleList,    // the option and one plain local folder
        RemoveTitleList,  // the removal's option and one plain local folder
        Refused,          // an option with no folder, more than one, or any other
    };
    Mode mode = Mode::Window;
    std::string folder;  // for SaveTitleList and RemoveTitleList
};

// The arguments after the program's name, as CommandLineToArgvW splits them.
// The program takes no arguments of its own otherwise, and starts its window
// whatever else it is given, as it always has. The elevated modes are strict:
// a process with an administrator's rights writes nowhere it was not sent.
// Its folder is a drive letter, a colon and a backslash, then plain names
// (IsPlainName) each ended by a backslash, the last one's optional:
// absolute, since an elevated process does not start in the current folder
// of the process that asked for it, and local and literal, so that the folder
// written is the one named. Refused: "." and "..", and names that Windows
// would read as them ("..."), "/" (which Windows also takes as a separator),
// network paths ("\\server\share", "\\localhost\C$"), and device and
// object names ("\\?\C:\", "\\.\C:\", "\\?\GLOBALROOT\...").
ProgramArguments ParseProgramArguments(const std::vector<std::string>& args);

// One argument quoted so that CommandLineToArgvW gives it back unchanged:
// in double quotes, a quotation mark escaped with a backslash, and the
// backslashes right before a quotation mark, the closing one included,
// doubled. "C:\Data\" becomes "C:\Data\\" with its quotes.
std::string QuoteArgument(std::string_view argument);

// The parameters that start a mode for a folder: the option, a space and
// the quoted folder.
std::string SaveTitleListParameters(const std::string& folder);
std::string RemoveTitleListParameters(const std::string& folder);

}  // namespace quarnel
