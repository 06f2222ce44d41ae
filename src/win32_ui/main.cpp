// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The entry of Quarnel.exe: the program (program.h) with the elevation query
// of the process token.
#include <windows.h>

#include "platform/win32_dll_search.h"
#include "platform/win32_elevation.h"
#include "win32_ui/program.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand) {
    // Before anything can load a DLL by name (platform/win32_dll_search.h).
    quarnel::RestrictDllSearchToSystem32();
    return RunProgram(showCommand, quarnel::ProcessIsElevated);
}
