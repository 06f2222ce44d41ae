// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The archive's default path, from the game's "Install Dir" registry value.
// Portable, so that the native tests hold it; the window calls it at start-up.
#pragma once

#include <optional>
#include <string>

#include "game/game_facts.h"

namespace quarnel {

// The folder that the value names: nothing when the game's key cannot be
// opened, "" for a value that is missing or cannot be read. A value of
// another type raises Error("Invalid data type for 'Install Dir'").
std::optional<std::string> InstallDirFolder(const std::optional<MachineValue>& value);

// "Data\MapsCampaign.big" in the folder that the value names. Some editions
// write the folder without its final "\": one is added when the value is not
// empty and does not end in one, so a value that ends in "\" gives the path
// it always gave. An empty value gives the relative "Data\MapsCampaign.big".
std::string ArchivePathInInstallDir(const std::string& installDir);

}  // namespace quarnel
