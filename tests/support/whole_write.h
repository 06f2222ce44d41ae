// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// A file written whole in one call, as the program writes one: in its folder,
// opened by its path, held and listed for the write; created beside its
// target, written and moved into place, each step raising its own failure. A
// folder that cannot be opened fails as a missing one does (3).
#pragma once

#include <cstddef>
#include <string>

#include "base/error.h"
#include "base/paths.h"
#include "platform/file.h"
#include "platform/whole_file.h"

namespace quarnel::test {

inline void WriteWhole(Platform& platform, const std::string& target, const void* data, std::size_t count,
                       ShareMode share) {
    const std::string folder = FolderPart(target);
    const HeldFolder held(platform, platform.OpenFolder(folder));
    if (!held.IsOpen()) throw IoFailure(kPathNotFound);
    ListedFolder listed(platform, held.Handle(), folder);
    WholeFile file = WholeFile::Create(platform, listed, target.substr(folder.size()), share);
    file.Write(data, count);
    file.MoveIntoPlace();
}

}  // namespace quarnel::test
