#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstddef>

#include "platform/win32_dll_search.h"

// https://learn.microsoft.com/windows/win32/debug/pe-format#load-configuration-structure-image-only
// The loader finds this structure through the PE's load-configuration
// directory. GNU ld (2.40) leaves that directory empty, so the build points
// it here after the link (cmake/set_load_config.py, which reads this name's
// address from the link map). The structure is defined in this file so that
// every program that restricts its DLL search at run time also carries it:
// calling RestrictDllSearchToSystem32 links this object.
//
// mingw-w64 still names DependentLoadFlags "Reserved1"; the layout is the
// 64-bit one that ends with SEHandlerCount, 112 bytes, which every Windows
// since XP x64 reads. Everything else stays zero: no security cookie for the
// loader to set, no guard flags.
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

// constinit: the bytes are in the file, as the loader reads them before any
// code of the program runs.
extern "C" constinit const IMAGE_LOAD_CONFIG_DIRECTORY64 _load_config_used = LoadConfiguration();

namespace quarnel {

// https://learn.microsoft.com/windows/win32/api/libloaderapi/nf-libloaderapi-setdefaultdlldirectories
// Looked up rather than imported: an import that Windows lacks stops the
// program before it starts.
//
// Without the call, the DLLs that system code loads by bare name later on
// (uxtheme, dwmapi, propsys, ...) could still be pinned to System32 by loading
// them from there by full path first. That is not done: it only helps a
// Windows 7 that lacks the 2011 security update that added the call and every
// later one that replaced it, the list could never be complete (the folder dialog alone loads
// whatever the shell has registered), and on that Windows the dependencies of
// the imported DLLs are loaded before WinMain, out of the program's reach.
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
