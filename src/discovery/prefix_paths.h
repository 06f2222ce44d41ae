// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The rules that turn what a Wine or Proton prefix says into Unix paths: the
// game's "Install Dir" in system.reg, Windows paths through the prefix's
// drive links, and the maps folder under the prefix's users. The file system
// is asked through the callbacks, so that the rules are tested on text.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "discovery/wine_registry.h"
#include "game/game_facts.h"

namespace quarnel {

struct InstallDirLookup {
    bool keyFound = false;
    // The value's text when the key holds it as a string.
    std::optional<std::string> installDir;
    // What the same key says of the user maps (game/user_maps.h): missing where
    // there is no key.
    MachineValue userDataLeafName;
    MachineValue useLocalUserMaps;
    MachineValue useLocalUserMap;
};

// The game's key of the prefix's architecture (kGameKeys; all rows when the
// file does not say): the first that holds "Install Dir", else the first
// that exists, with its values.
InstallDirLookup FindInstallDir(const WineRegistry& systemRegistry);

// A value of system.reg as the registry gives it to a program.
MachineValue AsMachineValue(const RegistryValue* value);

struct WindowsPath {
    char drive = 0;    // lower case
    std::string rest;  // "/" between the folders, none at either end
};

// "C:\Games\RA3\" as drive 'c' and "Games/RA3". Either separator, repeated
// ones and a missing trailing one are all fine; "." and ".." are resolved as
// Windows resolves them, never above the drive's root; the text ends at a NUL.
// Nothing for a path that does not start with a drive letter and a colon
// (a network path, a relative one).
std::optional<WindowsPath> SplitWindowsPath(std::string_view text);

// The target of a link, or nothing when the path is no link.
using ReadLink = std::function<std::optional<std::string>(const std::string& path)>;

// The Unix folder that a Windows path names inside `prefix`: the drive's
// folder is where dosdevices/<letter>: leads (a relative target counts from
// dosdevices), or drive_c for a drive C without a link; another drive
// without a link stays under dosdevices, where nothing is found.
std::string UnixPathInPrefix(const std::string& prefix, const WindowsPath& path, const ReadLink& readLink);

// The archive's path in a game folder.
std::string ArchiveInGameFolder(const std::string& gameFolder);

enum class PrefixKind { Proton, Wine };

// The prefix's maps folder, <user data folder>/Maps: for each user
// (Proton's or the Unix user first, by kind) and each application-data
// folder, the first Maps folder that exists; else the first whose
// application-data folder exists; else the first of all.
std::string MapsFolderInPrefix(const std::string& prefix, PrefixKind kind, const std::string& unixUser,
                               std::string_view userDataFolder,
                               const std::function<bool(const std::string&)>& isFolder);

// "/" between the parts, without "." and with ".." taking away the part
// before it; a path that starts with "/" keeps it.
std::string NormalizeNativePath(std::string_view path);

// `base`/`more`, with one "/" between them.
std::string JoinNativePath(std::string_view base, std::string_view more);

}  // namespace quarnel
