// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's layout at 96 dpi, made room for its texts: the English
// layout wherever the texts fit it, and for a longer translation a wider
// window, with wider Browse buttons and extract button, and the fields and
// the bar grown by what is left. Below each field lies a line of its own for
// the hint at what the check found wrong there, so that a hint moves nothing.
// Portable, so that the native tests hold it.
#pragma once

#include "forms/dpi_scale.h"

namespace quarnel {

// The widths that the texts take in the window's font, in 96-dpi pixels.
struct TextWidths {
    int browseCaption = 0;
    int extractCaption = 0;
    // The widest of the two path labels, of every status line and of the
    // version label beside the extract button.
    int widestLabel = 0;
    int versionLabel = 0;
};

// The line below each field, for its hint, and what it moves down.
inline constexpr int kHintRow = 16;
inline constexpr int kFormHeight = 215 + 2 * kHintRow;

struct MainLayout {
    int formWidth = 0;  // outer width; the height stays kFormHeight
    forms::Bounds mapsPath, mapsBrowse, bigPath, bigBrowse, progress, extract;

    bool operator==(const MainLayout&) const = default;
};

// Room on each side of a button's caption, and after a label's text.
inline constexpr int kCaptionRoom = 12;
inline constexpr int kLabelRoom = 4;

MainLayout LayOutMainWindow(const TextWidths& widths);

}  // namespace quarnel
