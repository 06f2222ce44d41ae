// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Where the window's defaults come from, which only Windows has: the user's
// application-data folder and the game's key in the registry.
#pragma once

#include <optional>
#include <string>

#include "game/game_facts.h"

// The user's roaming application-data folder (CSIDL_APPDATA), or "" when
// there is none.
std::string AppDataFolder();

// A value of a key under HKEY_LOCAL_MACHINE (the 32-bit view, where the
// game's installer writes) with its type; nothing when the key cannot be
// opened. Raises nothing.
std::optional<quarnel::MachineValue> ReadMachineValue(const std::string& key, const std::string& name);
