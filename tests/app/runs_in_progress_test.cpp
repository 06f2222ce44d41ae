// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// What the window shows when a run of the extract button ends: the check after
// a failed run, and the state of an outer run that still goes on when the run
// that failed was started inside it.
#include "app/runs_in_progress.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace quarnel {
namespace {

constexpr ProgressState kOuterBar{.min = 0, .max = 1499, .position = 700};
constexpr ProgressState kInnerBar{.min = 0, .max = 5, .position = 3};

// One run as the extraction run drives the window: range, status, entries.
void Extracting(RunsInProgress& runs, const ProgressState& bar) {
    runs.ProgressShown({.min = 0, .max = bar.max, .position = 0});
    runs.StatusRequested(StatusExtracting);
    runs.ProgressShown(bar);
}

TEST(RunsInProgress, AFailedRunWithNoOtherGoingOnEndsInTheCheck) {
    RunsInProgress runs;
    runs.Begin();
    Extracting(runs, kInnerBar);
    EXPECT_EQ(runs.End(RunEnding::WithError), (AfterRun{.status = StatusCheck, .progress = std::nullopt}));
    EXPECT_FALSE(runs.Running());
}

// A run that finished, or ended quietly, has shown its own last word.
TEST(RunsInProgress, ARunThatEndsWithoutAnErrorKeepsItsOwnLastStatus) {
    RunsInProgress runs;
    runs.Begin();
    Extracting(runs, kInnerBar);
    runs.StatusRequested(StatusDone);
    EXPECT_EQ(runs.End(RunEnding::Normally), AfterRun{});

    runs.Begin();
    runs.StatusRequested(StatusArchiveError);
    EXPECT_EQ(runs.End(RunEnding::Normally), AfterRun{});
}

// The inner run failed; the outer one still writes, so the window must not
// say "Ready" nor show the inner run's bar.
TEST(RunsInProgress, AFailedInnerRunGivesTheOuterRunItsStateBack) {
    RunsInProgress runs;
    runs.Begin();
    Extracting(runs, kOuterBar);
    runs.Begin();
    Extracting(runs, kInnerBar);
    EXPECT_EQ(runs.End(RunEnding::WithError), (AfterRun{.status = StatusExtracting, .progress = kOuterBar}));
    EXPECT_TRUE(runs.Running());

    // The outer run then fails in its turn: now nothing goes on.
    EXPECT_EQ(runs.End(RunEnding::WithError), (AfterRun{.status = StatusCheck, .progress = std::nullopt}));
}

TEST(RunsInProgress, OnlyTheRunThatEndsIsForgotten) {
    RunsInProgress runs;
    runs.Begin();
    Extracting(runs, kOuterBar);
    // An inner run that finishes: the outer one is still the one to go back to.
    runs.Begin();
    Extracting(runs, kInnerBar);
    runs.StatusRequested(StatusDone);
    EXPECT_EQ(runs.End(RunEnding::Normally), AfterRun{});
    // A second inner run that fails before its entries (no range of its own).
    runs.Begin();
    EXPECT_EQ(runs.End(RunEnding::WithError), (AfterRun{.status = StatusExtracting, .progress = kOuterBar}));
}

// An outer run that has not reached its entries shows nothing of its own, so
// the check does; three levels deep, the middle run is the one that comes back.
TEST(RunsInProgress, TheRunRightOutsideTheFailedOneDecides) {
    RunsInProgress runs;
    runs.Begin();
    runs.Begin();
    EXPECT_EQ(runs.End(RunEnding::WithError), (AfterRun{.status = StatusCheck, .progress = std::nullopt}));

    Extracting(runs, kOuterBar);
    runs.Begin();
    const ProgressState middle{.min = 0, .max = 9, .position = 4};
    Extracting(runs, middle);
    runs.Begin();
    Extracting(runs, kInnerBar);
    EXPECT_EQ(runs.End(RunEnding::WithError), (AfterRun{.status = StatusExtracting, .progress = middle}));
}

// The taskbar button shows the share of the range that the position covers.
TEST(ProgressState, CoveredShareOfTheRange) {
    struct Case {
        std::int32_t min, max, position;
        std::uint64_t done, total;
    };
    const Case cases[] = {
        {0, 100, 0, 0, 100},
        {0, 5, 3, 3, 5},
        {0, 0, 0, 1, 1},  // one entry: the bar is full
        {-5, 5, 0, 5, 10},
        {INT32_MIN, INT32_MAX, INT32_MAX, 4294967295u, 4294967295u},
    };
    for (const Case& c : cases) {
        const ProgressState::Share share = ProgressState{.min = c.min, .max = c.max, .position = c.position}.Covered();
        EXPECT_EQ(share.done, c.done) << c.min << ".." << c.max << " at " << c.position;
        EXPECT_EQ(share.total, c.total) << c.min << ".." << c.max << " at " << c.position;
    }
}

}  // namespace
}  // namespace quarnel
