// The Win32 platform with the elevation query that the program chooses.
// MakeNativePlatform() is this platform with ProcessIsElevated
// (win32_elevation.h).
#pragma once

#include <memory>

#include "platform/platform.h"

namespace quarnel {

// Answers Platform::IsElevated.
using ElevationQuery = bool (*)();

std::unique_ptr<Platform> MakeWin32Platform(ElevationQuery isElevated);

}  // namespace quarnel
