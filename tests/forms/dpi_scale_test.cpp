// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The arithmetic that scales the 96-DPI layout and its font to a window's
// DPI. A truncating division would put the window one pixel short at 144 DPI
// (925 instead of 926), and a 32-bit product would overflow for large values.
#include "forms/dpi_scale.h"

#include <gtest/gtest.h>

#include <climits>

namespace forms {
namespace {

struct ScaleCase {
    int dpi;
    int at96;
    int expected;
};

// The window's outer size and the layout's odd sizes at the four common
// scales (100%, 125%, 150%, 200%); the values at 120 and 144 DPI end in .25,
// .5 and .75.
const ScaleCase kScaleCases[] = {
    {96, 617, 617},  {96, 215, 215},  {96, 11, 11},   {96, 0, 0},
    {120, 617, 771}, {120, 215, 269}, {120, 25, 31},  {120, 21, 26},  {120, 11, 14},  {120, 13, 16},
    {144, 617, 926}, {144, 215, 323}, {144, 25, 38},  {144, 21, 32},  {144, 11, 17},  {144, 209, 314},
    {144, 13, 20},   {144, 481, 722}, {192, 617, 1234}, {192, 215, 430}, {192, 11, 22}, {192, 562, 1124},
};

TEST(DpiScaleTest, ScalesPixelsWithMulDivRounding) {
    for (const ScaleCase& c : kScaleCases) {
        EXPECT_EQ(ScaleToDpi(c.at96, c.dpi), c.expected) << c.at96 << " px at " << c.dpi << " DPI";
    }
}

TEST(DpiScaleTest, ScalesEveryFieldOfBounds) {
    // The extract button of the layout.
    EXPECT_EQ(ScaleToDpi(Bounds{200, 148, 209, 25}, 144), (Bounds{300, 222, 314, 38}));
    EXPECT_EQ(ScaleToDpi(Bounds{200, 148, 209, 25}, 120), (Bounds{250, 185, 261, 31}));
}

TEST(DpiScaleTest, FontHeightOfEightPoints) {
    const ScaleCase cases[] = {{96, 8, -11}, {120, 8, -13}, {144, 8, -16}, {192, 8, -21}};
    for (const ScaleCase& c : cases) {
        EXPECT_EQ(FontHeightForDpi(c.at96, c.dpi), c.expected) << c.dpi << " DPI";
    }
}

TEST(DpiScaleTest, RoundsHalvesAwayFromZeroWithoutOverflow) {
    EXPECT_EQ(MulDivRounded(-617, 144, 96), -926);
    EXPECT_EQ(MulDivRounded(3, 1, 2), 2);
    EXPECT_EQ(MulDivRounded(-3, 1, 2), -2);
    EXPECT_EQ(MulDivRounded(INT_MAX, 96, 192), 1073741824);
    EXPECT_EQ(MulDivRounded(INT_MAX / 2, 192, 96), INT_MAX - 1);
}

}  // namespace
}  // namespace forms
