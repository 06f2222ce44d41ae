// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Whether this process runs elevated: the query behind Win32's
// Platform::IsElevated in the real program.
//
// A program hands its query to the platform (win32_platform.h), so that one
// built from Quarnel.exe's sources can answer otherwise: the end-to-end tests'
// second program says "not elevated", the answer Wine never gives (it makes
// every process elevated).
#pragma once

namespace quarnel {

// True when the process token is elevated: a full administrator's token,
// whether UAC raised it or an administrator runs with UAC off.
bool ProcessIsElevated();

}  // namespace quarnel
