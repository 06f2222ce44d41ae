// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/runs_in_progress.h"

namespace quarnel {

ProgressState::Share ProgressState::Covered() const {
    const auto total = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    if (total == 0) return {1, 1};
    return {static_cast<std::uint64_t>(static_cast<std::int64_t>(position) - min), total};
}

void RunsInProgress::Begin() { runs_.emplace_back(); }

// Runs are strictly nested, so the run that asks is always the innermost: an
// outer run's code runs only once the runs inside it have ended.
void RunsInProgress::StatusRequested(StatusMode mode) {
    if (runs_.empty()) return;
    runs_.back().extracting = mode == StatusExtracting;
}

void RunsInProgress::ProgressShown(const ProgressState& progress) {
    if (runs_.empty()) return;
    runs_.back().progress = progress;
}

AfterRun RunsInProgress::End(RunEnding ending) {
    if (!runs_.empty()) runs_.pop_back();
    if (ending == RunEnding::Normally) return {};
    // An outer run that has not yet reached its entries has nothing of its
    // own on screen; the check shows the state it started from.
    if (runs_.empty() || !runs_.back().extracting) return {.status = StatusCheck, .progress = std::nullopt};
    return {.status = StatusExtracting, .progress = runs_.back().progress};
}

}  // namespace quarnel
