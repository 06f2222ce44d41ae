// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// An installation of the game that the search found, the choice among
// several, and how quarnel-extract prints them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "game/user_maps.h"

namespace quarnel {

// Where the search found it, as --list names it: "Steam (Proton)" (app
// 17480), "Steam (non-Steam game)", "Heroic", "Bottles", "Lutris", "Wine".
enum class Launcher { SteamProton, SteamShortcut, Heroic, Bottles, Lutris, Wine };
std::string_view LauncherName(Launcher launcher);

struct Installation {
    Launcher launcher = Launcher::Wine;
    std::string prefix;  // the Wine prefix; Proton's is the pfx folder
    std::string archive;
    bool archiveExists = false;
    std::string mapsFolder;
    bool mapsFolderExists = false;
    // What the game's key in the prefix says of the user maps (game/user_maps.h).
    UserDataFolder userData = ChooseUserDataFolder({});
    MachineValue useLocalUserMaps{};
    MachineValue useLocalUserMap{};
};

// A place that the search looked at, and what it found there.
struct SearchPlace {
    std::string what;  // "Steam", "Heroic", "Bottles", "Lutris", "Wine prefix", "prefix"
    std::string path;
    std::string outcome;
};

struct InstallationChoice {
    enum class Outcome { None, Chosen, Several } outcome = Outcome::None;
    std::size_t index = 0;  // of the chosen one
    // Chosen among several because it is the only one whose archive exists.
    bool onlyWithArchive = false;
};

// One installation is taken as it is. Of several, the only one whose archive
// exists is taken: an installation that lost its files leaves its entries
// behind, and those should not stand in the way. Otherwise the user chooses.
InstallationChoice ChooseInstallation(const std::vector<Installation>& found);

// The installations, numbered from 1, as --list prints them:
//
//   [1] Steam (Proton)  /home/deck/.local/share/Steam/steamapps/compatdata/17480/pfx
//       archive      found    /home/deck/.local/share/Steam/steamapps/common/.../Data/MapsCampaign.big
//       maps folder  missing  /home/deck/.../pfx/drive_c/users/steamuser/AppData/Roaming/Red Alert 3/Maps
//       User data folder: "Red Alert 3" (no UserDataLeafName)
//       UseLocalUserMaps: missing
std::string FormatInstallations(const std::vector<Installation>& found);

// The places looked at, one line each: "  Steam        PATH: OUTCOME".
std::string FormatSearchPlaces(const std::vector<SearchPlace>& places);

}  // namespace quarnel
