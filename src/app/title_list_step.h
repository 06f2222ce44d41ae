// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The window's title-list step: the title list written at the end of a run,
// by the elevated mode (elevated_modes.h) where only an administrator may
// write it. docs/security.md.
#pragma once

#include <string>

#include "app/elevated_process.h"
#include "platform/platform.h"

namespace quarnel {

// The title-list step of a run in the window: writes the title list into the
// archive's folder as SaveModStrings does; when the creation is denied (5)
// and this process is not elevated, the elevated mode writes it instead, for
// the absolute folder, and its outcome is the step's. An elevated process
// that says it wrote the list is taken at its word only once the file holds
// the list. Raises what SaveModStrings raises: the creation error for the
// elevated process's code (ERROR_CANCELLED's text when the prompt was
// declined, the first denial's when the mode refused its folder or did not
// leave the list), or "Stream write error".
void SaveTitleListStep(Platform& platform, const std::string& archivePath, ElevatedStarter& starter);

}  // namespace quarnel
