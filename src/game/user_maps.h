// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Where the game keeps the player's maps, from its own key: the user-data
// folder's name (UserDataLeafName, "Red Alert 3" where missing, as launchers
// read it) and UseLocalUserMaps, which is only reported: what the game does
// with it is not known for sure (one registry fixer writes UseLocalUserMap).
#pragma once

#include <string>
#include <string_view>

#include "game/game_facts.h"

namespace quarnel {

struct UserDataFolder {
    std::string name;    // the folder's name under the application-data folder
    std::string reason;  // why that name: what UserDataLeafName holds
};

// UserDataLeafName's text when it is one plain folder name (IsPlainName),
// else kDefaultUserDataFolder.
UserDataFolder ChooseUserDataFolder(const MachineValue& leafName);

// The line that says which name was taken and why:
//   User data folder: "Red Alert 3" (no UserDataLeafName)
std::string UserDataFolderLine(const UserDataFolder& folder);

// The line that says what UseLocalUserMaps holds (a number, "missing", or
// "not a number"), and what UseLocalUserMap holds when it is there:
//   UseLocalUserMaps: 1
//   UseLocalUserMaps: missing; UseLocalUserMap (so spelt): 0
std::string UseLocalUserMapsLine(const MachineValue& value, const MachineValue& misspelt);

}  // namespace quarnel
