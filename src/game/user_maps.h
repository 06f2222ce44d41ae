// What the game's own key says about where it keeps the player's maps: the
// name of its user-data folder (UserDataLeafName) and UseLocalUserMaps. The
// window reads both from the registry, quarnel-extract from a prefix's
// system.reg; both tell them in the same words (the window in its trace,
// the tool in --list).
//
// Launchers read UserDataLeafName and fall back to "Red Alert 3" where it is
// missing; an install or a repack that sets it otherwise keeps its maps in
// <application data>\<that name>\Maps\. Registry fixers set UseLocalUserMaps
// to 0 and take any other value, or none, for a game that "can't receive
// maps"; what the game itself does with it is not known for sure, so it is
// only reported, never acted on. One fixer writes it as UseLocalUserMap.
#pragma once

#include <string>
#include <string_view>

#include "game/game_facts.h"
#include "platform/platform.h"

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
