// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// What Red Alert 3 itself fixes: where its installer writes in the registry,
// where its campaign archive and its user data lie. (user_maps.h chooses the
// user-data folder from them.)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quarnel {

// The game's key under SOFTWARE in HKEY_LOCAL_MACHINE, as its 32-bit
// installer writes it, and the key's values.
inline constexpr std::string_view kGameKeyUnderSoftware = "Electronic Arts\\Electronic Arts\\Red Alert 3";
inline constexpr std::string_view kInstallDirValue = "Install Dir";
inline constexpr std::string_view kUserDataLeafNameValue = "UserDataLeafName";
inline constexpr std::string_view kUseLocalUserMapsValue = "UseLocalUserMaps";
inline constexpr std::string_view kUseLocalUserMapTypo = "UseLocalUserMap";  // as one registry fixer spells it

// The campaign archive, under the folder that Install Dir names.
inline constexpr std::string_view kArchiveInInstallDir = "Data\\MapsCampaign.big";

// The user-data folder of every edition seen so far, under the application-data
// folder, and the maps folder in it.
inline constexpr std::string_view kDefaultUserDataFolder = "Red Alert 3";
inline constexpr std::string_view kMapsInUserData = "Maps";

// A value of the game's key as the program reads it.
struct MachineValue {
    enum class Type {
        Missing,  // no such value, or one that cannot be read
        Text,     // REG_SZ or REG_EXPAND_SZ
        Number,   // REG_DWORD
        Other,    // any other type
    };
    Type type = Type::Missing;
    std::string text;          // for Text
    std::uint32_t number = 0;  // for Number
};

}  // namespace quarnel
