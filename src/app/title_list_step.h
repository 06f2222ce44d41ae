// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The window's title-list step, and the program's two narrow elevated modes.
//
// Under Program Files a standard user may not create mod.str, so when the
// creation is denied the window runs this same program elevated, with one
// option and one folder, and takes its exit code as the step's outcome. The
// maps are never written elevated: an over-the-shoulder elevation would put
// them in the administrator's own folder. docs/security.md.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "maplist/mod_strings.h"
#include "platform/platform.h"

namespace quarnel {

// The options that select the modes; the one argument of each is a local
// folder. The second mode takes the list back out: it deletes mod.str from the
// folder when the file holds exactly the title list.
inline constexpr std::string_view kSaveTitleListOption = "--save-title-list";
inline constexpr std::string_view kRemoveTitleListOption = "--remove-title-list";

// The mode's exit codes: 0 when mod.str is written, the Windows error code
// when it cannot be created, and these. Bit 29 marks an application's own
// codes; no Windows error code has it.
inline constexpr int kTitleListWritten = 0;
inline constexpr int kTitleListStreamWriteError = 0x20000001;  // created, but not written whole
inline constexpr int kTitleListArgumentsRefused = 0x20000002;  // nothing written
// The folder is a link or junction itself, not a folder, or not on a local
// fixed drive: nothing written.
inline constexpr int kTitleListFolderRefused = 0x20000003;
// The removal's codes: 0 when mod.str is deleted or was not there, the two
// refusals above, this one when mod.str is not exactly the title list (or is
// a link or a folder) and stays, and the Windows error code otherwise (32 in
// use, 5 denied).
inline constexpr int kTitleListRemoved = 0;
inline constexpr int kTitleListKept = 0x20000004;

// The one place where a write of the title list and the mode's exit code
// meet: the code the mode ends with, and the write a code stands for.
// kTitleListArgumentsRefused and kTitleListFolderRefused stand for no write
// at all: `refused` is taken instead.
int TitleListExitCode(const ModStringsWrite& write);
ModStringsWrite TitleListWriteOf(int exitCode, const ModStringsWrite& refused);

// What the command line asks of the program.
struct ProgramArguments {
    enum class Mode {
        Window,         // no argument, or a first argument other than the option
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

// The mode's work: writes mod.str into the folder, which may end in a
// separator or not, and returns the exit code (8, ERROR_NOT_ENOUGH_MEMORY,
// when memory ran out). Raises nothing.
int SaveTitleListInto(Platform& platform, const std::string& folder);

// The removal's work: in the folder held once (OpenFolder), deletes the
// leftovers of killed writes as a write does, then mod.str when it is a plain
// file that holds exactly the title list, compared through one handle and
// deleted only while the name still leads to the file compared. Returns the
// removal's exit code; raises nothing.
int RemoveTitleListFrom(Platform& platform, const std::string& folder);

// Starts this program elevated with the given parameters, hidden, and waits
// for it to end.
class ElevatedStarter {
public:
    virtual ~ElevatedStarter() = default;
    // The process's exit code, or the Windows error code of the reason it did
    // not run: 1223 (ERROR_CANCELLED) when the user declined the prompt.
    virtual int RunElevated(const std::string& parameters) = 0;
};

// The title-list step of a run in the window: writes mod.str into the
// archive's folder as SaveModStrings does; when the creation is denied (5)
// and this process is not elevated, the elevated mode writes it instead, for
// the absolute folder, and its outcome is the step's. An elevated process
// that says it wrote the list is taken at its word only once mod.str holds
// the list. Raises what SaveModStrings raises: the creation error for the
// elevated process's code (ERROR_CANCELLED's text when the prompt was
// declined, the first denial's when the mode refused its folder or did not
// leave the list), or "Stream write error".
void SaveTitleListStep(Platform& platform, const std::string& archivePath, ElevatedStarter& starter);

}  // namespace quarnel
