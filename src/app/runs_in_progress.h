// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The runs of the extract button that are going on, and what the window shows
// when one of them ends.
//
// The window processes its messages once per entry, and a check that passes
// in the middle of a run gives the extract button back, so a second run can
// start inside the first: it runs whole, and then the first goes on. Each run
// here remembers what it last asked of the window (StatusExtracting and the
// progress bar). When a run ends with an error, only that run is over: if an
// outer run still goes on, the window shows that run's state again, locked
// controls and its progress bar; when none does, the readiness check shows
// what the user can do next. Portable, so that the rule is tested natively.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/status_mode.h"

namespace quarnel {

// How a run ended: normally (StatusDone, or a quiet ending that has said all
// it says) or with an error that the user has seen.
enum class RunEnding { Normally, WithError };

struct ProgressState {
    std::int32_t min = 0;
    std::int32_t max = 0;
    std::int32_t position = 0;

    // How far the position has come, as steps done out of a total, for a
    // display that shows a share of a whole (the taskbar button). A range of
    // one value, an archive of one entry, is whole.
    struct Share {
        std::uint64_t done = 0;
        std::uint64_t total = 0;
    };
    Share Covered() const;

    bool operator==(const ProgressState&) const = default;
};

// What the window does once a run has ended.
struct AfterRun {
    // The mode to apply now; none when the run's own last mode stays.
    std::optional<StatusMode> status;
    // The progress bar of the run that goes on, to show again.
    std::optional<ProgressState> progress;

    bool operator==(const AfterRun&) const = default;
};

class RunsInProgress {
public:
    // A run starts; it is the innermost one until it ends.
    void Begin();
    // What the innermost run asks of the window, as the window then shows it.
    void StatusRequested(StatusMode mode);
    void ProgressShown(const ProgressState& progress);
    // The innermost run has ended.
    AfterRun End(RunEnding ending);

    bool Running() const { return !runs_.empty(); }

private:
    struct Run {
        bool extracting = false;
        std::optional<ProgressState> progress;
    };
    std::vector<Run> runs_;  // innermost last
};

}  // namespace quarnel
