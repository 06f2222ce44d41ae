// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// "Take the maps back out…" of the window's system menu: what a run over the
// archive wrote into the maps folder and beside the archive is found, shown,
// and deleted once the user confirms (app/removal.h).
#pragma once

#include <windows.h>

#include <string>

#include "archive/extraction_run.h"
#include "platform/platform.h"

// Reads everything and deletes nothing; then asks in a dialog modal to owner,
// with Cancel the default; after a yes deletes and shows what became of each
// item. Returns ArchiveNotFound or NotBig4, having shown nothing, as the
// removal gives them; raises what it raises, before anything is deleted.
quarnel::RunOutcome TakeMapsBackOut(HWND owner, quarnel::Platform& platform, const std::string& archivePath,
                                    const std::string& mapsPath);
