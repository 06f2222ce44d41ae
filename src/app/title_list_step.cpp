// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/title_list_step.h"

#include "app/program_arguments.h"
#include "base/error.h"
#include "base/paths.h"
#include "maplist/mod_strings.h"
#include "platform/file.h"

namespace quarnel {

void SaveTitleListStep(Platform& platform, const std::string& archivePath, ElevatedStarter& starter) {
    const std::string target = ModStringsPath(archivePath);
    const ModStringsWrite denied = WriteModStrings(platform, target);
    if (denied.outcome == ModStringsWrite::Outcome::Written) return;
    if (denied.outcome != ModStringsWrite::Outcome::NotCreated || denied.code != kAccessDenied ||
        platform.IsElevated())
        throw ModStringsError(platform, target, denied);

    // The elevated process starts in a folder of its own: it gets the folder
    // made absolute here. One that it cannot take (a network share, say) is
    // refused there; the reason the list is missing is then still the denial.
    const int exitCode = starter.RunElevated(SaveTitleListParameters(FolderPart(platform.AbsolutePath(target))));
    const ModStringsWrite elevated = TitleListWriteOf(exitCode, denied);
    if (elevated.outcome != ModStringsWrite::Outcome::Written) throw ModStringsError(platform, target, elevated);
    const std::string list = ModStringsText();
    if (CompareFile(platform, target, list.data(), list.size()) != FileComparison::Same)
        throw ModStringsError(platform, target, denied);
}

}  // namespace quarnel
