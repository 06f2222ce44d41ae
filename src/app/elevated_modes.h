// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The program's two narrow elevated modes, for a title list in a folder that
// only an administrator may change.
//
// Under Program Files a standard user may not create the title list, so when
// the creation is denied the window runs this same program elevated, with one
// option and one folder (program_arguments.h), and takes its exit code
// (elevated_process.h) as the step's outcome; the removal does the same to
// delete it. The maps are never written elevated: an over-the-shoulder
// elevation would put them in the administrator's own folder.
// docs/security.md.
#pragma once

#include <string>

#include "platform/platform.h"

namespace quarnel {

// The mode's work: writes the title list into the folder, which may end in a
// separator or not, and returns the exit code (8, ERROR_NOT_ENOUGH_MEMORY,
// when memory ran out). Raises nothing.
int SaveTitleListInto(Platform& platform, const std::string& folder);

// The removal's work: in the folder held once (OpenFolder), deletes the
// leftovers of killed writes as a write does, then the title list with the
// removal's compare-and-delete (removal.h): when it is a plain file that
// holds exactly the title list, and still holds it read through the handle
// that deletes it. Returns the removal's exit code; raises nothing.
int RemoveTitleListFrom(Platform& platform, const std::string& folder);

}  // namespace quarnel
