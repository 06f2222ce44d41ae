// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The Win32 platform with the elevation query that the program chooses.
// MakeNativePlatform() is this platform with ProcessIsElevated
// (win32_elevation.h).
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace quarnel {

// Answers Platform::IsElevated. Each program passes its own, so that one
// built from Quarnel.exe's sources can answer otherwise: Quarnel.exe asks the
// process token (ProcessIsElevated), the end-to-end tests'
// quarnel-not-elevated.exe says "not elevated", the answer Wine never gives
// (it makes every process elevated).
using ElevationQuery = bool (*)();

std::unique_ptr<Platform> MakeWin32Platform(ElevationQuery isElevated);

// The Win32 platform held to one local folder, for a process that must write
// nowhere else: the folder is opened once, and its files are created, renamed,
// read and deleted relative to that handle, so that renaming or relinking the
// folders above it cannot send them elsewhere. Paths outside it are refused.
// Links above the folder are followed; a link or junction at the folder
// itself is not. nullptr when the folder cannot be opened (`openError`, the
// Windows code, 3 when it is missing) or is refused (`openError` 0): a link,
// not a folder, or not on a local fixed drive.
std::unique_ptr<Platform> MakeRootedWin32Platform(ElevationQuery isElevated, const std::string& folder,
                                                  int& openError);

}  // namespace quarnel
