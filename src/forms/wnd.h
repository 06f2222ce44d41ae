// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The base of every window: one object per HWND, connected once.
//
// Forms (windows of our own class) connect on WM_NCCREATE through the
// CREATESTRUCT's lpCreateParams, as the classic BaseWindow pattern does;
// controls of the system's classes are connected right after creation. Both
// keep the object in GWLP_USERDATA, which the system's control classes leave
// to the application. Objects never own each other's windows.
#pragma once

#include <windows.h>

#include <string>

#include "forms/dpi_scale.h"

namespace forms {

class Wnd {
public:
    Wnd() = default;
    Wnd(const Wnd&) = delete;
    Wnd& operator=(const Wnd&) = delete;
    virtual ~Wnd();

    HWND Hwnd() const { return hwnd_; }
    // The object of a window that this library created, or nullptr.
    static Wnd* FromHandle(HWND hwnd);

    // The window's text in UTF-8 (held as UTF-16 by the system).
    std::string Text() const;
    bool Enabled() const;
    // Disabling the window that holds the keyboard focus first passes the
    // focus on to the next enabled control in tab order: a disabled window
    // would keep it, and Tab, Space and Enter would then reach nothing.
    void SetEnabled(bool enabled);

    // A WM_COMMAND notification that the parent form received from this control.
    virtual void OnCommand(WORD /*code*/) {}
    // Enter was pressed while this window had the focus and the dialog
    // manager pressed no button for it.
    virtual void OnEnter() {}
    // The DPI, and with it the font, changed: a control takes its form's new
    // font and its place and size at the new DPI; a form is told after it and
    // its controls have.
    virtual void OnDpiChanged() {}

protected:
    void Attach(HWND hwnd);
    // Called before the window is disabled; a control passes its focus on.
    virtual void BeforeDisabling() {}
    void SetRawText(const std::string& text);

    HWND hwnd_ = nullptr;
};

}  // namespace forms
