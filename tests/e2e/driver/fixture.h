// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// What a scenario puts into the Wine prefix before Quarnel.exe starts (the
// archive, the folders, the registry entry) and what it expects back (the
// files and the trace of a run).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

using Bytes = std::vector<uint8_t>;

Bytes BytesOf(const std::string& s);

// One archive entry and what a run must make of it.
struct Entry {
    std::string name;
    Bytes stored;             // the bytes in the archive
    Bytes expected;           // the output file's bytes; unused when !written
    std::string out;          // output path in UTF-8; "<M>" stands for the maps folder
    bool written = true;      // false for names that must not reach the disk
    uint32_t usize = 0;       // the unpacked size the stored bytes declare, 0 when plain
    int32_t decoded = 0;      // what the decoder produces, when it differs from usize
    uint32_t addr = 0;        // set by BuildBig4
};

// Lays the entries out as a BIG4 archive: header, table, then the data in
// table order. Fills in each entry's addr.
Bytes BuildBig4(std::vector<Entry>& entries);

// The trace of one run over an archive built by BuildBig4, from
// "Initializing Extraction..." to the last "Freeing memory.".
std::vector<std::string> ExpectedRunTrace(const std::string& archivePath, uint64_t archiveBytes,
                                          const std::vector<Entry>& entries,
                                          const std::string& mapsText);

// The entry's output path: "<M>" becomes the maps folder text, with a
// backslash after it when the text lacks one, as Quarnel adds it.
std::string OutputPath(const Entry& e, const std::string& mapsText);

// Windows file helpers, with UTF-8 paths; they abort the scenario on failure.
void WriteFileBytes(const std::string& path, const Bytes& data);
bool ReadFileBytes(const std::string& path, Bytes& out);
bool FileExists(const std::string& path);
void MakeDirs(const std::string& path);
// Every file under root, as paths relative to it, sorted.
std::vector<std::string> ListFiles(const std::string& root);
// The names of the files and folders right in a folder, sorted.
std::vector<std::string> ListNames(const std::string& folder);

// The game's registry entry, in the 32-bit view where Quarnel looks.
enum class InstallDir { kNoKey, kKeyOnly, kText, kDword };
void SetInstallDir(InstallDir kind, const std::string& text = {});
// A value of the game's key (32-bit view), which is made where it is missing.
void SetGameText(const std::string& name, const std::string& text);
void SetGameNumber(const std::string& name, std::uint32_t number);

std::string AppDataFolder();
// Moves the user's application-data folder, as Windows' "User Shell Folders"
// entry "AppData" does for a program that starts afterwards.
void SetAppDataFolder(const std::string& path);

struct Env;

// Gives a folder and everything in it to root, writable by root alone, as an
// installer running as administrator leaves a game folder. Only the runner
// can do that; the driver asks it through a request file beside the
// screenshot requests and then checks that creating a file there is refused.
// Needs the ordinary user: Wine as root ignores the permissions.
void ProtectFolder(const Env& env, const std::string& folder);

// Makes a symbolic link at `link` (a path in the scenario's prefix) to
// `pointsTo`, both Windows paths, as someone planting it from outside Wine
// would: Wine's CreateSymbolicLinkW makes none. The runner makes it on the
// driver's request and the driver waits for it.
void PlantLink(const Env& env, const std::string& link, const std::string& pointsTo);

}  // namespace e2e
