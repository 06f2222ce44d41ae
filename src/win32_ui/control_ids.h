// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Control ids of the main window. They are fixed so that the end-to-end
// driver can find each control with GetDlgItem. None is 1 or 2: Enter and
// Esc send IDOK and IDCANCEL.
#pragma once

namespace quarnel::ids {

inline constexpr int kExtractBtn = 100;
inline constexpr int kMapsPath = 101;
inline constexpr int kMapsBrowseBtn = 102;
inline constexpr int kBigBrowseBtn = 103;
inline constexpr int kBigPath = 104;
inline constexpr int kBigProgress = 105;
inline constexpr int kLblMaps = 110;
inline constexpr int kLblBig = 111;
inline constexpr int kLblAuthor = 112;
inline constexpr int kLblStatus = 113;
inline constexpr int kLblMapsHint = 114;
inline constexpr int kLblBigHint = 115;

// The system menu's own entries: below 0xF000, where the system's begin, and
// multiples of 16, as WM_SYSCOMMAND keeps the low four bits for itself.
inline constexpr unsigned kTakeBackCommand = 0x0010;
inline constexpr unsigned kAboutCommand = 0x0020;

}  // namespace quarnel::ids
