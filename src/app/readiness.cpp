// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/readiness.h"

#include "base/paths.h"
#include "base/translatable.h"
#include "base/unicode.h"

namespace quarnel {
namespace {

constexpr const char* kAwaiting = N_("Status: Awaiting proper pathes...");
constexpr const char* kReady = N_("Status: Ready to go!");
constexpr const char* kArchiveError =
    N_("Status: Archive processing error! Check output debug strings for more detailed information.");
constexpr const char* kExtracting = N_("Status: Extracting Maps...");
constexpr const char* kDone = N_("Status: All Done!");

std::string NotEnoughSpace(const i18n::Language& language, const std::string& drive) {
    return language.Format(N_("Status: Not enough free space on the %s partition! (600mb required)"), {drive});
}

// As a finished run or a passing check leaves the controls.
ControlStates Unlocked(ControlStates controls) {
    controls.extractEnabled = controls.mapsBrowseEnabled = controls.bigBrowseEnabled = true;
    controls.mapsPathReadOnly = false;
    return controls;
}

// As a run leaves them while it goes on: only the archive field stays editable.
ControlStates Locked(ControlStates controls) {
    controls.extractEnabled = controls.mapsBrowseEnabled = controls.bigBrowseEnabled = false;
    controls.mapsPathReadOnly = true;
    return controls;
}

// The title list goes into the archive's folder (its folder part, as the
// writer takes it). An elevated process is not asked about the folder: it
// would never ask for more rights, so it creates no probe there either.
bool NeedsElevation(const std::string& bigPath, Platform& platform) {
    return !platform.IsElevated() && !platform.MayCreateFilesIn(FolderPart(bigPath));
}

StatusDecision Check(const std::string& bigPath, const std::string& mapsPath, ControlStates controls,
                     Platform& platform, const i18n::Language& language) {
    // The folder is examined only for a present archive, and the free space
    // only for a present folder: a maps folder on a slow share costs nothing
    // while the archive field is still being typed.
    const bool archivePresent = platform.FileExists(bigPath);
    controls.extractShield = archivePresent && NeedsElevation(bigPath, platform);
    if (!archivePresent || !platform.FolderExists(mapsPath)) {
        controls.extractEnabled = false;
        return {controls, std::string(language.Text(kAwaiting))};
    }
    // An empty text never names a folder, so there is a first character. For a
    // network path it is a backslash, which names no drive: the query fails.
    // The character is taken whole, all its bytes, and only a to z change.
    std::string drive(FirstCharacter(mapsPath));
    for (char& c : drive) c = AsciiUpper(c);
    const std::int64_t freeBytes = platform.FreeBytes(drive + ":\\");
    // Signed division: a failed query (-1) gives 0 units, not a huge count.
    if (freeBytes / kFreeSpaceUnit >= kRequiredFreeUnits) return {Unlocked(controls), std::string(language.Text(kReady))};
    controls.extractEnabled = false;
    return {controls, NotEnoughSpace(language, drive)};
}

}  // namespace

std::vector<std::string> StatusTexts(const i18n::Language& language, const std::string& drive) {
    std::vector<std::string> texts;
    for (const char* id : {kAwaiting, kReady, kArchiveError, kExtracting, kDone}) texts.emplace_back(language.Text(id));
    texts.push_back(NotEnoughSpace(language, drive));
    return texts;
}

StatusDecision DecideStatus(std::int32_t mode, const std::string& bigPath,
                            const std::string& mapsPath, const ControlStates& current,
                            Platform& platform, const i18n::Language& language) {
    switch (mode) {
    case StatusArchiveError: {
        ControlStates controls = current;
        controls.extractEnabled = false;
        return {controls, std::string(language.Text(kArchiveError))};
    }
    case StatusExtracting:
        return {Locked(current), std::string(language.Text(kExtracting))};
    case StatusDone:
        return {Unlocked(current), std::string(language.Text(kDone))};
    default:
        return Check(bigPath, mapsPath, current, platform, language);
    }
}

}  // namespace quarnel
