// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The co-op map title list and its file, mod.str.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "base/error.h"
#include "platform/platform.h"

namespace quarnel {

// One map of the fixed list: its identifier (the name of its folder and map
// file) and its title line, quotes included.
struct ModStringsRecord {
    const char* map;
    const char* title;
};
struct ModStringsGroup {
    const char* header;
    std::array<ModStringsRecord, 9> maps;
};

// The fixed list: three groups of nine maps, which make the file's 116 lines.
extern const std::array<ModStringsGroup, 3> modStrings;

// The file's exact text: every line followed by CR LF, nothing else.
std::string ModStringsText();

// The file's name; the game reads it beside the archive.
inline constexpr std::string_view kModStringsName = "mod.str";

// The title list's path for an archive path: its folder part + "mod.str".
std::string ModStringsPath(const std::string& archivePath);

// What became of one write of the title list. Whatever the outcome, nothing
// but a whole list ever takes the place of an older title list.
struct ModStringsWrite {
    enum class Outcome {
        Written,     // the list is in place
        NotCreated,  // it could not be created, closed or moved into place; `code` says why
        NotWritten,  // it was created, but the write moved fewer bytes than the text holds
    };
    Outcome outcome = Outcome::Written;
    int code = 0;  // the OS's code, for NotCreated
};

// Writes the list at targetPath, opened without sharing, whole or not at all
// (whole_file.h), in its folder opened by its path and held. Raises nothing but std::bad_alloc: every other failure is
// in the result, for the caller to tell the user or the parent process.
ModStringsWrite WriteModStrings(Platform& platform, const std::string& targetPath);

// Writes the list as mod.str into the archive's folder. Raises
// Error("Cannot create file \"<absolute path>\". <OS text>") when the file
// cannot be created or replaced, and Error("Stream write error") on a short
// write; an existing title list is then left as it was.
void SaveModStrings(Platform& platform, const std::string& archivePath);

// The error that tells the user of a write that failed, as SaveModStrings
// raises it: the outcome must not be Written. Its path is the absolute one,
// and its code the OS's, or kIoDiskFull for the short write.
Error ModStringsError(Platform& platform, const std::string& targetPath, const ModStringsWrite& write);

// The error of a title list that cannot be created at targetPath, for the
// OS's code: "Cannot create file "<absolute path>". <OS text>".
Error CannotCreateModStrings(Platform& platform, const std::string& targetPath, int code);

}  // namespace quarnel
