// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/user_maps.h"

#include "base/paths.h"

namespace quarnel {

namespace {

std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    quoted.append(text).push_back('"');
    return quoted;
}

std::string Described(const MachineValue& value) {
    switch (value.type) {
    case MachineValue::Type::Missing: return "missing";
    case MachineValue::Type::Number: return std::to_string(value.number);
    case MachineValue::Type::Text:
    case MachineValue::Type::Other: break;
    }
    return "not a number";
}

}  // namespace

UserDataFolder ChooseUserDataFolder(const MachineValue& leafName) {
    const std::string fallback(kDefaultUserDataFolder);
    switch (leafName.type) {
    case MachineValue::Type::Missing: return {fallback, "no " + std::string(kUserDataLeafNameValue)};
    case MachineValue::Type::Text:
        if (IsPlainName(leafName.text)) return {leafName.text, std::string(kUserDataLeafNameValue)};
        return {fallback,
                std::string(kUserDataLeafNameValue) + " " + Quoted(leafName.text) + " is not a plain folder name"};
    case MachineValue::Type::Number:
    case MachineValue::Type::Other: break;
    }
    return {fallback, std::string(kUserDataLeafNameValue) + " is not text"};
}

std::string UserDataFolderLine(const UserDataFolder& folder) {
    return "User data folder: " + Quoted(folder.name) + " (" + folder.reason + ")";
}

std::string UseLocalUserMapsLine(const MachineValue& value, const MachineValue& misspelt) {
    std::string line = std::string(kUseLocalUserMapsValue) + ": " + Described(value);
    if (misspelt.type != MachineValue::Type::Missing)
        line += "; " + std::string(kUseLocalUserMapTypo) + " (so spelt): " + Described(misspelt);
    return line;
}

}  // namespace quarnel
