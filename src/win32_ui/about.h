// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// "About Quarnel" of the window's system menu.
#pragma once

#include <windows.h>

// The name, the version and the commit the program was built from, and where
// the guide is; modal to owner.
void ShowAbout(HWND owner);
