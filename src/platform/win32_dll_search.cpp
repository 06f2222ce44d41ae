// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstddef>

#include "platform/win32_dll_search.h"

// https://learn.microsoft.com/windows/win32/debug/pe-format#load-configuration-structure-image-only
// GNU ld leaves the load-configuration directory empty; cmake/set_load_config.py
// points it here after the link. Defined beside RestrictDllSearchToSystem32 so
// that every program calling it carries this too. mingw-w64 names
// DependentLoadFlags "Reserved1"; the 112-byte layout is read by every x64 Windows.
static_assert(sizeof(IMAGE_LOAD_CONFIG_DIRECTORY64) == 112);
static_assert(offsetof(IMAGE_LOAD_CONFIG_DIRECTORY64, Reserved1) == 0x4E);

namespace {

constexpr IMAGE_LOAD_CONFIG_DIRECTORY64 LoadConfiguration() {
    IMAGE_LOAD_CONFIG_DIRECTORY64 configuration{};
    configuration.Size = sizeof configuration;
    configuration.Reserved1 = LOAD_LIBRARY_SEARCH_SYSTEM32;  // DependentLoadFlags
    return configuration;
}

}  // namespace

// constinit: the loader reads these bytes before any of the program's code runs.
extern "C" constinit const IMAGE_LOAD_CONFIG_DIRECTORY64 _load_config_used = LoadConfiguration();

namespace quarnel {

// https://learn.microsoft.com/windows/win32/api/libloaderapi/nf-libloaderapi-setdefaultdlldirectories
// Looked up rather than imported: a missing import stops the program before it
// starts. Why the old fallback pins nothing else: docs/security.md.
void RestrictDllSearchToSystem32() {
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    const auto setDefaultDllDirectories =
        kernel32 != nullptr ? reinterpret_cast<SetDefaultDllDirectoriesFn>(
                                  reinterpret_cast<void*>(GetProcAddress(kernel32, "SetDefaultDllDirectories")))
                            : nullptr;
    if (setDefaultDllDirectories != nullptr && setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
    SetDllDirectoryW(L"");
}

}  // namespace quarnel
