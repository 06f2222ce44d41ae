// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Where Red Alert 3 lives on Linux, under Steam's Proton or under Wine: every
// place and name that the search tries, one row each. The facts come from
// the public documentation of Steam, its Flatpak and Snap packages, Proton,
// Wine and Lutris. Paths are relative to the user's home unless a row says
// otherwise; "/" separates folders.
#pragma once

#include <string_view>

#include "discovery/wine_registry.h"

namespace quarnel {

// --- Steam ---------------------------------------------------------------

struct SteamRootRow {
    std::string_view variable;  // an environment variable naming the root, or ""
    std::string_view path;      // else the root, under the home folder
    // A sandboxed Steam sees this folder (under the home folder) as the home
    // folder, so the library paths it writes under the home folder lie here.
    std::string_view sandboxHome;
};

inline constexpr SteamRootRow kSteamRoots[] = {
    {"STEAM_DIR", "", ""},
    {"", ".steam/steam", ""},
    {"", ".local/share/Steam", ""},
    {"", ".steam/debian-installation", ""},
    {"", ".var/app/com.valvesoftware.Steam/.local/share/Steam", ".var/app/com.valvesoftware.Steam"},  // Flatpak
    {"", "snap/steam/common/.local/share/Steam", "snap/steam/common"},                                // Snap
};

// The list of libraries, in a root; the root is a library of its own too.
inline constexpr std::string_view kLibraryFoldersFile = "steamapps/libraryfolders.vdf";

inline constexpr std::string_view kSteamAppId = "17480";
// In a library: the manifest names the game's folder under steamapps/common.
inline constexpr std::string_view kManifestFile = "steamapps/appmanifest_17480.acf";
inline constexpr std::string_view kGamesFolder = "steamapps/common";
inline constexpr std::string_view kDefaultInstallDir = "Command and Conquer Red Alert 3";
// In any library, not necessarily the game's: Proton's prefix of each game,
// <library>/steamapps/compatdata/<app id>/pfx, and beside it the file whose
// time tells which prefix was used last.
inline constexpr std::string_view kCompatDataFolder = "steamapps/compatdata";
inline constexpr std::string_view kProtonPrefixFolder = "pfx";
inline constexpr std::string_view kProtonPrefixLock = "pfx.lock";

// --- Wine prefixes ---------------------------------------------------------

struct WinePrefixRow {
    std::string_view variable;  // an environment variable naming a prefix, or ""
    std::string_view path;      // else a folder under the home folder
    bool eachSubfolder;         // the prefixes are the folder's subfolders
};

inline constexpr WinePrefixRow kWinePrefixes[] = {
    {"WINEPREFIX", "", false},
    {"", ".wine", false},
    {"", "Games", true},  // Lutris
};

// What makes a folder a prefix.
inline constexpr std::string_view kPrefixRegistry = "system.reg";
inline constexpr std::string_view kPrefixDriveC = "drive_c";

// --- Inside a prefix -------------------------------------------------------

// Where system.reg holds the game's key (kGameKeyUnderSoftware), relative to
// HKEY_LOCAL_MACHINE. The 32-bit installer's key lands under Wow6432Node in a
// 64-bit prefix; some prefixes have it under a doubled Wow6432Node. A prefix
// that does not say its architecture is searched for all of them.
struct GameKeyRow {
    RegistryArch arch;
    std::string_view software;  // the SOFTWARE key the game's key is under
};

inline constexpr GameKeyRow kGameKeys[] = {
    {RegistryArch::Win64, "Software\\Wow6432Node\\"},
    {RegistryArch::Win64, "Software\\Wow6432Node\\Wow6432Node\\"},
    {RegistryArch::Win32, "Software\\"},
};

// Windows drives: dosdevices/<letter>: links to the drive's folder. Without
// the link, drive C is Wine's own drive_c.
inline constexpr std::string_view kDosDevices = "dosdevices";

// The maps folder: drive_c/users/<user>/<application data>/<user data
// folder>/Maps, the user data folder being "Red Alert 3" unless the game's
// key names another (game/user_maps.h). Proton's user is steamuser, Wine's the
// Unix user; each is tried second for the other kind, for prefixes made one
// way and run the other.
inline constexpr std::string_view kUsersFolder = "drive_c/users";
inline constexpr std::string_view kProtonUser = "steamuser";
inline constexpr std::string_view kAppDataFolders[] = {
    "AppData/Roaming",
    "Application Data",  // prefixes made by older Wine
};

}  // namespace quarnel
