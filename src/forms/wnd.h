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

namespace forms {

// A position and size in pixels at 96 dots per inch; forms scale them to the
// screen's setting when they create their controls.
struct Bounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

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
    void SetEnabled(bool enabled);

    // A WM_COMMAND notification that the parent form received from this control.
    virtual void OnCommand(WORD /*code*/) {}

protected:
    void Attach(HWND hwnd);
    void SetRawText(const std::string& text);

    HWND hwnd_ = nullptr;
};

}  // namespace forms
