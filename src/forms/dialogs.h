// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The two file-system dialogs.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace forms {

// The open-file dialog. The chosen file need not exist; the dialog keeps the
// last chosen name and offers it again.
class OpenDialog {
public:
    std::string title;
    // Description and pattern; the first is selected when the dialog opens.
    std::vector<std::pair<std::string, std::string>> filters;
    std::string initialDir;
    std::string fileName;

    // True when the user confirmed a file; fileName then holds its full path.
    bool Execute(HWND owner);
};

// The shell's browse-for-folder dialog, rooted at the desktop, file-system
// folders only, nothing preselected, centred on the screen. Needs OleInitialize
// for the new dialog style. Returns the chosen folder, or nothing on cancel.
std::optional<std::string> BrowseForFolder(HWND owner, const std::string& prompt);

}  // namespace forms
