// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The held-folder calls of a Platform by whole paths, for tests that name a
// file so: its folder is opened by its path (Platform::OpenFolder) for the one
// call. A folder that cannot be opened fails as a missing one does (3).
#pragma once

#include <string>

#include "platform/platform.h"

namespace quarnel::test {

FileHandle CreateNewAt(Platform& platform, const std::string& path, ShareMode share);
void MoveIntoPlaceAt(Platform& platform, FileHandle file, const std::string& to, ShareMode share);
bool CreateFolderAt(Platform& platform, const std::string& path);

}  // namespace quarnel::test
