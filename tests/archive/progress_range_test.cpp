// The progress range rule, which the run relies on to end a run over an
// archive without entries, and which the window's bar keeps too.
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

// The taskbar button shows the share of the range that the position covers.
TEST(ProgressRangeTest, CoveredShareOfTheRange) {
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
        ProgressRange range;
        range.SetMin(c.min);
        range.SetMax(c.max);
        range.SetPosition(c.position);
        const ProgressRange::Share share = range.Covered();
        EXPECT_EQ(share.done, c.done) << c.min << ".." << c.max << " at " << c.position;
        EXPECT_EQ(share.total, c.total) << c.min << ".." << c.max << " at " << c.position;
    }
}

}  // namespace
}  // namespace quarnel
