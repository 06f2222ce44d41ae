// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The window's way to run this program elevated in one of its title-list modes
// (app/elevated_modes.h): ShellExecuteExW with the "runas" verb, and a wait
// that keeps the window painted while nothing else happens.
#pragma once

#include <windows.h>

#include <string>

#include "app/elevated_process.h"

class WindowElevatedStarter final : public quarnel::ElevatedStarter {
public:
    // The prompt and any trouble belong to this window.
    explicit WindowElevatedStarter(HWND owner) : owner_(owner) {}

    int RunElevated(const std::string& parameters) override;

private:
    HWND owner_;
};
