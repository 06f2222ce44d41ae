// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// What Quarnel.exe does, from its command line to its end. Without arguments,
// and with any it does not know, it starts its window; its two options start
// the title-list modes that the window asks for with an administrator's
// rights (app/elevated_modes.h), which show nothing. Each program built from
// these sources calls it from its own entry with its own ElevationQuery.
#pragma once

#include "platform/win32_platform.h"

// The program's exit code. `showCommand` is WinMain's.
int RunProgram(int showCommand, quarnel::ElevationQuery isElevated);
