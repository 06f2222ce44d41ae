// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The progress range rule, which the run relies on to end a run over an
// archive without entries.
#include "archive/progress_range.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace quarnel {
namespace {

TEST(ProgressRangeTest, RefusesAnInvertedRangeAndClampsThePosition) {
    ProgressRange range;
    EXPECT_THROW(range.SetMax(-1), Error);
    EXPECT_EQ(range.Max(), 100);
    range.SetPosition(150);
    EXPECT_EQ(range.Position(), 100);
    range.SetMax(5);
    EXPECT_EQ(range.Position(), 5);
    range.SetPosition(-3);
    EXPECT_EQ(range.Position(), 0);
    try {
        range.SetMin(6);
        FAIL() << "a minimum above the maximum was taken";
    } catch (const Error& error) {
        EXPECT_EQ(error.Message(), "TProgressBar property out of range");
    }
    range.SetMin(5);
    EXPECT_EQ(range.Position(), 5);
}

}  // namespace
}  // namespace quarnel
