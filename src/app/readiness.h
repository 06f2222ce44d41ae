// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The decision of UpdateStatus, kept apart from the window so that it can be
// tested natively; the window applies it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/status_mode.h"
#include "i18n/language.h"
#include "platform/platform.h"

namespace quarnel {

// The states that UpdateStatus reads and writes. The window keeps no status of
// its own: these flags on the controls are the state.
struct ControlStates {
    bool extractEnabled = false;
    bool mapsBrowseEnabled = true;
    bool bigBrowseEnabled = true;
    bool mapsPathReadOnly = false;
    // The UAC shield on the extract button: the run's last step, the title
    // list beside the archive, will ask for an administrator's rights.
    bool extractShield = false;

    bool operator==(const ControlStates&) const = default;
};

struct StatusDecision {
    ControlStates controls;
    std::string statusText;
    // Where the check fails, what the player reads below the field it found
    // wrong: what is wrong and what to do. Empty for the other field, and in
    // every other outcome and mode.
    std::string mapsHint{};
    std::string archiveHint{};
};

// The maps folder's drive must have this many free units of 1 MiB.
inline constexpr std::int64_t kFreeSpaceUnit = 1048576;
inline constexpr std::int64_t kRequiredFreeUnits = 600;

// Every status line and every hint the window may show, in `language`; those
// of too little space name `drive` and, in the hint, as many megabytes free
// as it can show.
std::vector<std::string> StatusTexts(const i18n::Language& language, const std::string& drive);

// The controls and texts for a mode, from the two path texts and the
// controls' current states, in `language`. Only the check decides the shield:
// it shows when the archive test passes, this process is not elevated, and it
// may not create files in the archive's folder; the other modes keep it.
// Never raises.
StatusDecision DecideStatus(std::int32_t mode, const std::string& bigPath,
                            const std::string& mapsPath, const ControlStates& current,
                            Platform& platform, const i18n::Language& language = i18n::Language());

}  // namespace quarnel
