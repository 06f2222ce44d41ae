// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The process token's answer to Platform::IsElevated, Quarnel.exe's
// ElevationQuery (win32_platform.h).
#pragma once

namespace quarnel {

// True when the process token is elevated: a full administrator's token,
// whether UAC raised it or an administrator runs with UAC off.
bool ProcessIsElevated();

}  // namespace quarnel
