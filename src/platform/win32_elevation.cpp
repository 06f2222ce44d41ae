// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "platform/win32_elevation.h"

namespace quarnel {

// https://learn.microsoft.com/windows/win32/api/winnt/ns-winnt-token_elevation
// A token that cannot be asked counts as not elevated: the title-list step
// then offers the elevation prompt, the way out for a user who may not write.
bool ProcessIsElevated() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    const BOOL asked = ::GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size);
    ::CloseHandle(token);
    return asked && elevation.TokenIsElevated != 0;
}

}  // namespace quarnel
