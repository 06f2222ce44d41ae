// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The progress shown on a window's taskbar button (Windows 7 and later),
// through the shell's ITaskbarList3: the green bar of a program at work, the
// red one of a program stopped by an error. It is only shown, never read
// back. Where the shell lacks the interface, or it cannot be made, every call
// does nothing and the program works as it would without it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

struct ITaskbarList3;

namespace forms {

class TaskbarProgress {
public:
    // The normal state, done of total (total > 0).
    void ShowProgress(HWND window, std::uint64_t done, std::uint64_t total);
    // The error state at done of total.
    void ShowError(HWND window, std::uint64_t done, std::uint64_t total);
    // No progress on the button.
    void Clear(HWND window);

private:
    struct Releaser {
        void operator()(ITaskbarList3* list) const;
    };
    ITaskbarList3* List();

    // Given back with the window, before COM ends on the thread.
    std::unique_ptr<ITaskbarList3, Releaser> list_;
    bool unavailable_ = false;
    bool shown_ = false;
};

}  // namespace forms
