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

// Translators: the hints below a field that the check found wrong; "Browse"
// is the button beside the field.
constexpr const char* kChooseArchive = N_("Choose MapsCampaign.big in the game's Data folder with Browse.");
constexpr const char* kNoArchiveHere = N_("No MapsCampaign.big here. Choose the file in the game's Data folder.");
constexpr const char* kChooseMaps = N_("Choose the custom maps folder with Browse.");
constexpr const char* kNoMapsFolder =
    N_("This folder does not exist yet. Start Red Alert 3 once to create it, or choose another folder with Browse.");
// Translators: %s is a drive ("D:"), %d the megabytes free on it (below 600).
constexpr const char* kTooLittleSpace =
    N_("Drive %s has %d MB free; Quarnel needs 600 MB. Make room there, or choose a folder on another drive.");
constexpr const char* kSpaceUnknown =
    N_("The free space here cannot be read. Choose a folder on a drive of this computer.");

std::string NotEnoughSpace(const i18n::Language& language, const std::string& drive) {
    return language.Format(N_("Status: Not enough free space on the %s partition! (600mb required)"), {drive});
}

std::string SpaceHint(const i18n::Language& language, const std::string& drive, std::int64_t freeUnits) {
    return language.Format(kTooLittleSpace, {drive + ":", std::to_string(freeUnits)});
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
    const bool archivePresent = platform.KindOf(bigPath) == EntryKind::File;
    controls.extractShield = archivePresent && NeedsElevation(bigPath, platform);
    StatusDecision awaiting{.controls = controls, .statusText = std::string(language.Text(kAwaiting))};
    awaiting.controls.extractEnabled = false;
    if (!archivePresent) {
        awaiting.archiveHint = language.Text(bigPath.empty() ? kChooseArchive : kNoArchiveHere);
        return awaiting;
    }
    if (platform.KindOf(mapsPath) != EntryKind::Folder) {
        awaiting.mapsHint = language.Text(mapsPath.empty() ? kChooseMaps : kNoMapsFolder);
        return awaiting;
    }
    // An empty text never names a folder, so there is a first character. For a
    // network path it is a backslash, which names no drive: the query fails.
    // The character is taken whole, all its bytes, and only a to z change.
    std::string drive(FirstCharacter(mapsPath));
    for (char& c : drive) c = AsciiUpper(c);
    const std::int64_t freeBytes = platform.FreeBytes(drive + ":\\");
    // Signed division: a failed query (-1) gives 0 units, not a huge count.
    const std::int64_t freeUnits = freeBytes / kFreeSpaceUnit;
    if (freeUnits >= kRequiredFreeUnits)
        return {.controls = Unlocked(controls), .statusText = std::string(language.Text(kReady))};
    controls.extractEnabled = false;
    return {.controls = controls,
            .statusText = NotEnoughSpace(language, drive),
            .mapsHint = freeBytes < 0 ? std::string(language.Text(kSpaceUnknown)) : SpaceHint(language, drive, freeUnits)};
}

}  // namespace

std::vector<std::string> StatusTexts(const i18n::Language& language, const std::string& drive) {
    std::vector<std::string> texts;
    for (const char* id : {kAwaiting, kReady, kArchiveError, kExtracting, kDone, kChooseArchive, kNoArchiveHere,
                           kChooseMaps, kNoMapsFolder, kSpaceUnknown})
        texts.emplace_back(language.Text(id));
    texts.push_back(NotEnoughSpace(language, drive));
    texts.push_back(SpaceHint(language, drive, kRequiredFreeUnits - 1));
    return texts;
}

StatusDecision DecideStatus(std::int32_t mode, const std::string& bigPath,
                            const std::string& mapsPath, const ControlStates& current,
                            Platform& platform, const i18n::Language& language) {
    switch (mode) {
    case StatusArchiveError: {
        ControlStates controls = current;
        controls.extractEnabled = false;
        return {.controls = controls, .statusText = std::string(language.Text(kArchiveError))};
    }
    case StatusExtracting:
        return {.controls = Locked(current), .statusText = std::string(language.Text(kExtracting))};
    case StatusDone:
        return {.controls = Unlocked(current), .statusText = std::string(language.Text(kDone))};
    default:
        return Check(bigPath, mapsPath, current, platform, language);
    }
}

}  // namespace quarnel
