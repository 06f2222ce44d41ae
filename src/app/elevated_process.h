// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// This program started elevated in one of its modes (elevated_modes.h), as
// the process that starts it sees it: how it is started, and what its exit
// code says.
#pragma once

#include <string>

#include "base/error.h"
#include "maplist/mod_strings.h"

namespace quarnel {

// The mode's exit codes: 0 when the title list is written, the Windows error
// code when it cannot be created, and these. Bit 29 marks an application's
// own codes; no Windows error code has it.
inline constexpr int kTitleListWritten = 0;
inline constexpr int kTitleListStreamWriteError = 0x20000001;  // created, but not written whole
inline constexpr int kTitleListArgumentsRefused = 0x20000002;  // nothing written
// The folder is a link or junction itself, not a folder, or not on a local
// fixed drive: nothing written.
inline constexpr int kTitleListFolderRefused = 0x20000003;
// The removal's codes: 0 when the title list is deleted or was not there, the
// two refusals above, this one when mod.str is not exactly the list (or is
// a link or a folder) and stays, and the Windows error code otherwise (32 in
// use, 5 denied).
inline constexpr int kTitleListRemoved = 0;
inline constexpr int kTitleListKept = 0x20000004;

// The one place where a write of the title list and the mode's exit code
// meet: the code the mode ends with, and the write a code stands for.
// kTitleListArgumentsRefused and kTitleListFolderRefused stand for no write
// at all: `refused` is taken instead.
inline int TitleListExitCode(const ModStringsWrite& write) {
    switch (write.outcome) {
    case ModStringsWrite::Outcome::Written: return kTitleListWritten;
    case ModStringsWrite::Outcome::NotWritten: return kTitleListStreamWriteError;
    case ModStringsWrite::Outcome::NotCreated: break;
    }
    // A code of 0 would read as success.
    return write.code != kTitleListWritten ? write.code : kGeneralFailure;
}

inline ModStringsWrite TitleListWriteOf(int exitCode, const ModStringsWrite& refused) {
    switch (exitCode) {
    case kTitleListWritten: return {};
    case kTitleListStreamWriteError: return {.outcome = ModStringsWrite::Outcome::NotWritten, .code = 0};
    case kTitleListArgumentsRefused:
    case kTitleListFolderRefused: return refused;
    default: return {.outcome = ModStringsWrite::Outcome::NotCreated, .code = exitCode};
    }
}

// Starts this program elevated with the given parameters, hidden, and waits
// for it to end.
class ElevatedStarter {
public:
    virtual ~ElevatedStarter() = default;
    // The process's exit code, or the Windows error code of the reason it did
    // not run: 1223 (ERROR_CANCELLED) when the user declined the prompt.
    virtual int RunElevated(const std::string& parameters) = 0;
};

}  // namespace quarnel
