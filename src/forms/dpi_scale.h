// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The scaling arithmetic of a layout drawn at 96 dots per inch, in one
// place: the window library scales every position, size and its font by it
// to the window's own DPI, when the window is made and whenever Windows moves
// it to a screen of another scale. Portable: it builds without <windows.h>,
// so the native tests hold it.
#pragma once

#include <cstdint>

namespace forms {

// The DPI that layouts are drawn for, and that the system names 100%.
inline constexpr int kLayoutDpi = 96;

// A position and size in pixels at 96 DPI.
struct Bounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    bool operator==(const Bounds&) const = default;
};

// value * numerator / denominator, rounded to the nearest integer with halves
// away from zero, as Windows' MulDiv rounds (617 at 144 DPI is 925.5 and
// becomes 926); the product is taken in 64 bits. The denominator must be
// positive.
constexpr int MulDivRounded(int value, int numerator, int denominator) {
    const std::int64_t product = static_cast<std::int64_t>(value) * numerator;
    const std::int64_t half = denominator / 2;
    return static_cast<int>((product >= 0 ? product + half : product - half) / denominator);
}

// 96-DPI pixels at dpi.
constexpr int ScaleToDpi(int pixels, int dpi) { return MulDivRounded(pixels, dpi, kLayoutDpi); }

constexpr Bounds ScaleToDpi(const Bounds& bounds, int dpi) {
    return {ScaleToDpi(bounds.left, dpi), ScaleToDpi(bounds.top, dpi), ScaleToDpi(bounds.width, dpi),
            ScaleToDpi(bounds.height, dpi)};
}

// The height to ask of a font of the given size in points at dpi, negative
// as Windows takes a character height (without the internal leading): 8 pt
// is -11 at 96 DPI.
constexpr int FontHeightForDpi(int points, int dpi) { return -MulDivRounded(points, dpi, 72); }

}  // namespace forms
