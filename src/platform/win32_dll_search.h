// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// DLLs load from System32, never from the program's folder, where anyone may
// leave one (docs/security.md): the load configuration's DependentLoadFlags
// before WinMain, and RestrictDllSearchToSystem32 first thing in it.
#pragma once

namespace quarnel {

// SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32); where Windows lacks
// it (Windows 7 without KB2533623), only the current folder leaves the search.
void RestrictDllSearchToSystem32();

}  // namespace quarnel
