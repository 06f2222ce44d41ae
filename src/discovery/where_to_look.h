// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Where Red Alert 3 lives on Linux, under Steam's Proton, Heroic, Bottles,
// Lutris or plain Wine: every place and name that the search tries, one row
// each, and how much it opens at most. The facts come from the public
// documentation and source of Steam, its Flatpak and Snap packages, Proton,
// Wine, Heroic, Bottles and Lutris (docs/linux.md names them). Paths are
// relative to the user's home unless a row says otherwise; "/" separates
// folders.
#pragma once

#include <cstddef>
#include <cstdint>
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
// A game added to Steam by hand (the EA app, say) has the number of its
// shortcut, whose top bit is set; Steam's own app ids are smaller.
inline constexpr std::uint64_t kFirstShortcutId = std::uint64_t{1} << 31;
inline constexpr std::uint64_t kLastShortcutId = (std::uint64_t{1} << 32) - 1;

// --- Heroic ----------------------------------------------------------------

// Heroic's own folder (Electron's appData, then "heroic"): config.json holds
// the default settings, GamesConfig/<appName>.json each game's.
inline constexpr std::string_view kHeroicConfigFolders[] = {
    ".config/heroic",
    ".var/app/com.heroicgameslauncher.hgl/config/heroic",  // Flatpak
};
inline constexpr std::string_view kHeroicDefaultsFile = "config.json";
inline constexpr std::string_view kHeroicGamesFolder = "GamesConfig";
inline constexpr std::string_view kHeroicGameFileEnds[] = {".json"};
inline constexpr std::string_view kHeroicDefaultSettings = "defaultSettings";
inline constexpr std::string_view kHeroicWinePrefix = "winePrefix";
inline constexpr std::string_view kHeroicWineVersion = "wineVersion";
inline constexpr std::string_view kHeroicWineType = "type";
inline constexpr std::string_view kHeroicProtonType = "proton";
inline constexpr std::string_view kHeroicPrefixFolderSettings[] = {"defaultWinePrefix", "defaultWinePrefixDir"};
// Where Heroic makes prefixes, whatever its settings say: one per game, and
// the shared and default ones. Prefixes/default is a prefix, and older
// versions made the games' prefixes inside it.
inline constexpr std::string_view kHeroicPrefixFolders[] = {
    "Games/Heroic/Prefixes",
    "Games/Heroic/Prefixes/default",
};

// --- Bottles ---------------------------------------------------------------

// Each bottle is a prefix, a subfolder holding bottle.yml; one kept elsewhere
// is a subfolder holding placeholder.yml, whose Path names its folder.
inline constexpr std::string_view kBottlesFolders[] = {
    ".local/share/bottles/bottles",
    ".var/app/com.usebottles.bottles/data/bottles/bottles",  // Flatpak
};
inline constexpr std::string_view kBottleFile = "bottle.yml";
inline constexpr std::string_view kBottlePlaceholderFile = "placeholder.yml";
inline constexpr std::string_view kBottlePlaceholderPathKey = "Path";

// --- Lutris ----------------------------------------------------------------

// One YAML file per game, whose game.prefix names its prefix. Lutris keeps
// them under its configuration folder, which is its data folder where
// ~/.config/lutris does not exist.
inline constexpr std::string_view kLutrisGameFolders[] = {
    ".local/share/lutris/games",
    ".config/lutris/games",
    ".var/app/net.lutris.Lutris/data/lutris/games",    // Flatpak
    ".var/app/net.lutris.Lutris/config/lutris/games",  // Flatpak, older
};
inline constexpr std::string_view kLutrisGameFileEnds[] = {".yml", ".yaml"};
inline constexpr std::string_view kLutrisGameSection = "game";
inline constexpr std::string_view kLutrisPrefixKey = "prefix";

// --- Wine prefixes ---------------------------------------------------------

struct WinePrefixRow {
    std::string_view variable;  // an environment variable naming a prefix, or ""
    std::string_view path;      // else a folder under the home folder
    bool eachSubfolder;         // the prefixes are the folder's subfolders
};

inline constexpr WinePrefixRow kWinePrefixes[] = {
    {"WINEPREFIX", "", false},
    {"", ".wine", false},
    {"", "Games", true},  // Lutris's default place, and the player's own
};

// What makes a folder a prefix; where it holds none, its pfx folder may, as
// a Proton prefix's does.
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

// --- What the search opens at most ----------------------------------------

// A registry of a prefix that has grown for years is a few MB; anything far
// beyond that is not one of the files looked for. So it is with a launcher's
// settings and game files, a few KB each.
inline constexpr std::size_t kMaxRegistryBytes = std::size_t{64} << 20;
inline constexpr std::size_t kMaxSettingsBytes = std::size_t{1} << 20;
// The libraries of one Steam root, the game files read in one folder of
// Heroic's or Lutris's, the subfolders looked into in one folder of prefixes
// or of bottles, and the non-Steam games' prefixes of one Steam root (the
// ones used last).
inline constexpr std::size_t kMaxSteamLibraries = 64;
inline constexpr std::size_t kMaxGameFiles = 1000;
inline constexpr std::size_t kMaxSubfolders = 1000;
inline constexpr std::size_t kMaxShortcutPrefixes = 100;

}  // namespace quarnel
