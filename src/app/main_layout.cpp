// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_layout.h"

#include <algorithm>

namespace quarnel {
namespace {

// The English layout.
constexpr int kFormWidth = 617;
constexpr int kLeft = 24;
constexpr int kRight = 586;  // the right edge of the Browse buttons and the bar
constexpr int kBrowseWidth = 75;
constexpr int kGap = 6;  // between a field and its Browse button
constexpr int kExtractLeft = 200;
constexpr int kExtractWidth = 209;
constexpr int kControlsApart = 8;  // the version label and the extract button

}  // namespace

MainLayout LayOutMainWindow(const TextWidths& widths) {
    const int browse = std::max(kBrowseWidth, widths.browseCaption + 2 * kCaptionRoom);
    const int extract = std::max(kExtractWidth, widths.extractCaption + 2 * kCaptionRoom);
    const int extraButton = extract - kExtractWidth;
    // How far the right edge moves: for the labels and status lines, for the
    // Browse buttons (the fields keep at least their width), and for the
    // extract button, which stays centred where it is and clear of the
    // version label on its left.
    int extra = std::max(0, kLeft + widths.widestLabel + kLabelRoom - kRight);
    extra = std::max(extra, browse - kBrowseWidth);
    const int versionRight = kLeft + widths.versionLabel + kLabelRoom + kControlsApart;
    extra = std::max(extra, 2 * (versionRight - kExtractLeft) + extraButton);
    extra = std::max(extra, extraButton - 2 * (kRight - kExtractLeft - kExtractWidth));

    const int right = kRight + extra;
    const int browseLeft = right - browse;
    const int pathWidth = browseLeft - kGap - kLeft;
    MainLayout layout;
    layout.formWidth = kFormWidth + extra;
    layout.mapsPath = {kLeft, 35, pathWidth, 21};
    layout.mapsBrowse = {browseLeft, 33, browse, 25};
    layout.bigPath = {kLeft, 83 + kHintRow, pathWidth, 21};
    layout.bigBrowse = {browseLeft, 81 + kHintRow, browse, 25};
    layout.progress = {kLeft, 126 + 2 * kHintRow, right - kLeft, 11};
    layout.extract = {kExtractLeft + (extra - extraButton) / 2, 148 + 2 * kHintRow, extract, 25};
    return layout;
}

}  // namespace quarnel
