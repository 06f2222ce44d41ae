// The decision of UpdateStatus, kept apart from the window so that it can be
// tested natively: given the mode, the two path texts and the controls' current
// states, it asks the platform at most three questions and returns the new
// control states and the status text. The window applies the result.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "ui/status_mode.h"

namespace quarnel {

// The states that UpdateStatus reads and writes. The window keeps no status of
// its own: these flags on the controls are the state.
struct ControlStates {
    bool extractEnabled = false;
    bool mapsBrowseEnabled = true;
    bool bigBrowseEnabled = true;
    bool mapsPathReadOnly = false;

    bool operator==(const ControlStates&) const = default;
};

struct StatusDecision {
    ControlStates controls;
    std::string statusText;
};

// The maps folder's drive must have this many free units of 1 MiB.
inline constexpr std::int64_t kFreeSpaceUnit = 1048576;
inline constexpr std::int64_t kRequiredFreeUnits = 600;

// Any mode other than StatusArchiveError, StatusExtracting and StatusDone is
// the readiness check. Never raises.
StatusDecision DecideStatus(std::int32_t mode, const std::string& bigPath,
                            const std::string& mapsPath, const ControlStates& current,
                            Platform& platform);

}  // namespace quarnel
