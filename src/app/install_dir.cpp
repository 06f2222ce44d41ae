// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/install_dir.h"

#include "base/error.h"
#include "base/translatable.h"
#include "game/game_facts.h"

namespace quarnel {

std::optional<std::string> InstallDirFolder(const std::optional<MachineValue>& value) {
    if (!value) return std::nullopt;
    if (value->type != MachineValue::Type::Missing && value->type != MachineValue::Type::Text)
        throw Error(N_("Invalid data type for '%s'"), {std::string(kInstallDirValue)});
    return value->text;
}

std::string ArchivePathInInstallDir(const std::string& installDir) {
    std::string path = installDir;
    // UTF-8: a last byte of 0x5C is a backslash, never half of a character.
    if (!path.empty() && path.back() != '\\') path += '\\';
    return path + std::string(kArchiveInInstallDir);
}

}  // namespace quarnel
