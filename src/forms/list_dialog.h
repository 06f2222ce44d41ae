// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// A modal dialog for more than a message box holds: a text, a labelled
// scrolling list of lines (none where there are no lines), and a row of
// buttons. The dialog manager runs it,
// so Tab, Enter (the default button, or the focused one) and Esc work as in
// any Windows dialog. Its layout is drawn at 96 dpi and scaled to the
// dialog's own; the texts are measured in its font (the system's dialog
// font, 8 pt), so each one fits, and the list is as wide as its widest line
// where the screen allows.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace forms {

// The ids of the dialog's texts, for whoever reads them (screen readers,
// the end-to-end driver); the buttons have their own.
inline constexpr int kListDialogText = 100;
inline constexpr int kListDialogLabel = 101;
inline constexpr int kListDialogList = 102;

struct DialogButton {
    int id = IDOK;  // what the dialog answers when the button is pressed
    std::string caption{};
};

struct ListDialogArgs {
    std::string caption{};
    std::string text{};       // above the list; "\n" breaks a line
    std::string listLabel{};  // just above the list
    std::vector<std::string> lines{};  // the list's
    std::vector<DialogButton> buttons{};  // left to right, at the bottom right
    int defaultButton = IDCANCEL;         // the one Enter presses and the first focus
};

// Shows the dialog, modal to owner, centred on it. Returns the id of the
// button pressed, or IDCANCEL for Esc and the close box.
int ShowListDialog(HWND owner, const ListDialogArgs& args);

}  // namespace forms
