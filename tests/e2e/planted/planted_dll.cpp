// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// A DLL that someone left beside the program, as in a Downloads folder. The
// e2e scenario planted-dll copies it there under the names of DLLs that code
// inside the program loads by name. When a process loads it, it says so: it
// writes "<its own path>.<process id>.loaded", holding that process's command
// line, and the scenario looks for such files.
#include <windows.h>

namespace {

void AppendNumber(wchar_t*& at, DWORD n) {
    wchar_t digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<wchar_t>(L'0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (count > 0) *at++ = digits[--count];
}

void LeaveMarker(HINSTANCE self) {
    wchar_t marker[MAX_PATH + 40];
    const DWORD length = GetModuleFileNameW(self, marker, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    wchar_t* at = marker + length;
    *at++ = L'.';
    AppendNumber(at, GetCurrentProcessId());
    lstrcpyW(at, L".loaded");

    const HANDLE file = CreateFileW(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    const wchar_t* commandLine = GetCommandLineW();
    DWORD written = 0;
    WriteFile(file, commandLine, static_cast<DWORD>(lstrlenW(commandLine) * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(file);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) LeaveMarker(self);
    return TRUE;
}
