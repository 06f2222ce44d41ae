// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The entry of quarnel-not-elevated.exe, the second program that the
// end-to-end tests build from Quarnel.exe's sources: the same program, whose
// elevation query says "not elevated", the answer Wine never gives, since it
// makes every process elevated. With it the shield and the elevated
// title-list step can be seen under Wine; only the scenarios about them run
// this program.
#include <windows.h>

#include "platform/win32_dll_search.h"
#include "win32_ui/program.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand) {
    quarnel::RestrictDllSearchToSystem32();
    return RunProgram(showCommand, [] { return false; });
}
