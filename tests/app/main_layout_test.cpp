// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_layout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

namespace quarnel {
namespace {

using forms::Bounds;

int Right(const Bounds& b) { return b.left + b.width; }

// The English window, as it has always been laid out, with a line for a
// hint below each field.
const MainLayout kEnglish{.formWidth = 617,
                          .mapsPath = {24, 35, 481, 21},
                          .mapsBrowse = {511, 33, 75, 25},
                          .bigPath = {24, 99, 481, 21},
                          .bigBrowse = {511, 97, 75, 25},
                          .progress = {24, 158, 562, 11},
                          .extract = {200, 180, 209, 25}};

TEST(MainLayout, TextsThatFitKeepTheEnglishLayout) {
    // About the widths of "Browse", the extract caption, the widest line (the
    // missing folder's hint) and "Quarnel 1.1.0" in Tahoma 8 pt at 96 dpi;
    // then each at the largest it may be without a change.
    EXPECT_EQ(LayOutMainWindow({.browseCaption = 36, .extractCaption = 170, .widestLabel = 480, .versionLabel = 66}),
              kEnglish);
    EXPECT_EQ(LayOutMainWindow({.browseCaption = 51, .extractCaption = 185, .widestLabel = 558, .versionLabel = 164}),
              kEnglish);
}

struct RoomCase {
    const char* name;
    TextWidths widths;
    int formWidth;
};

void PrintTo(const RoomCase& c, std::ostream* os) { *os << c.name; }

class MainLayoutRoom : public testing::TestWithParam<RoomCase> {};

// Whatever needs room, every text gets it whole and nothing overlaps: the
// fields keep their English width at least, the extract button stays clear
// of the version label and inside the bar's span, and the window grows by
// exactly what the right edge moved.
TEST_P(MainLayoutRoom, EveryTextGetsItsRoomAndNothingOverlaps) {
    const TextWidths& w = GetParam().widths;
    const MainLayout l = LayOutMainWindow(w);
    EXPECT_EQ(l.formWidth, GetParam().formWidth);
    const int right = Right(l.progress);
    EXPECT_EQ(l.formWidth - right, 617 - 586) << "the right margin";
    EXPECT_GE(right - 24, w.widestLabel + kLabelRoom);
    for (const auto& [path, browse] : {std::pair{l.mapsPath, l.mapsBrowse}, std::pair{l.bigPath, l.bigBrowse}}) {
        EXPECT_GE(path.width, 481);
        EXPECT_EQ(Right(path) + 6, browse.left);
        EXPECT_EQ(Right(browse), right);
        EXPECT_GE(browse.width, w.browseCaption + 2 * kCaptionRoom);
    }
    EXPECT_GE(l.extract.width, w.extractCaption + 2 * kCaptionRoom);
    EXPECT_GE(l.extract.left, 24 + w.versionLabel + kLabelRoom + 8);
    EXPECT_LE(Right(l.extract), right);
    // Centred as the English button is, on the window's middle plus 4.
    EXPECT_LE(std::abs((2 * l.extract.left + l.extract.width) - (l.formWidth - 8)), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MainLayoutRoom,
    testing::Values(
        RoomCase{"LongStatusLine", {.browseCaption = 36, .extractCaption = 170, .widestLabel = 600, .versionLabel = 66},
                 24 + 600 + 4 + 31},
        RoomCase{"WideBrowseCaption", {.browseCaption = 90, .extractCaption = 170, .widestLabel = 480, .versionLabel = 66},
                 617 + (90 + 2 * kCaptionRoom - 75)},
        RoomCase{"WideExtractCaption", {.browseCaption = 36, .extractCaption = 300, .widestLabel = 480, .versionLabel = 66},
                 617},
        RoomCase{"ExtractCaptionWiderThanTheBar",
                 {.browseCaption = 36, .extractCaption = 600, .widestLabel = 480, .versionLabel = 66},
                 // Centred, the button's left edge reaches the version label.
                 617 + 2 * (24 + 66 + 4 + 8 - 200) + (600 + 2 * kCaptionRoom - 209)},
        RoomCase{"LongVersionLabel", {.browseCaption = 36, .extractCaption = 250, .widestLabel = 480, .versionLabel = 200},
                 617 + 2 * (24 + 200 + 4 + 8 - 200) + (250 + 2 * kCaptionRoom - 209)},
        RoomCase{"AllAtOnce", {.browseCaption = 100, .extractCaption = 280, .widestLabel = 640, .versionLabel = 120},
                 24 + 640 + 4 + 31}),
    [](const testing::TestParamInfo<RoomCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quarnel
