// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// "Take the maps back out…" of the window's system menu: what a run over the
// archive wrote into the maps folder and beside the archive is found, shown,
// and deleted once the user confirms (app/removal.h).
#pragma once

#include <windows.h>

#include <string>

#include "platform/platform.h"

// Reads everything and deletes nothing; then asks in a dialog modal to owner,
// with Cancel the default; after a yes deletes and shows what became of each
// item. Without an archive, or with one that is not BIG4, says so in a box
// that names its path. Raises what the removal raises, before anything is
// deleted.
void TakeMapsBackOut(HWND owner, quarnel::Platform& platform, const std::string& archivePath,
                     const std::string& mapsPath);
