// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// A top-level window of our own class that hosts controls.
//
// Creation is two-phase, so that whoever keeps a reference can set it before
// OnCreate runs: construct, publish, then Create(). The layout is drawn at 96
// DPI and scaled, with the font, to the DPI of the screen the form is on,
// again whenever that changes (per-monitor awareness).
#pragma once

#include <windows.h>

#include <string>

#include "forms/dpi_scale.h"
#include "forms/wnd.h"

namespace forms {

// The DPI of the screen the window is on, as a per-monitor aware process
// sees it.
int WindowDpi(HWND hwnd);

struct FormArgs {
    const char* className = nullptr;
    std::string caption{};
    int width = 0;   // outer size at 96 dpi
    int height = 0;
    int iconId = 0;  // icon resource of the module; 0 for the system's default
    // The face of the font of the form and its controls, at 8 pt.
    std::string fontFace = "Tahoma";
};

// The size a text takes in `font`, as DrawText with `format` draws it in
// `window`'s device context; `width` is where DT_WORDBREAK breaks its lines.
SIZE MeasureText(HWND window, HFONT font, const std::string& text, UINT format, int width = 0);

// The face of the system's message font (NONCLIENTMETRICS lfMessageFont),
// which has the glyphs of the display language; Tahoma where it cannot be
// read.
std::string MessageFontFace();

class Form : public Wnd {
public:
    ~Form() override;

    void Create(const FormArgs& args);
    void Destroy();

    // 96-dpi pixels to the form's own pixels.
    int Scale(int pixels) const { return ScaleToDpi(pixels, dpi_); }
    Bounds Scale(const Bounds& bounds) const { return ScaleToDpi(bounds, dpi_); }
    HFONT Font() const { return font_; }
    // The width a text takes in the form's font, one line, "&" prefixes
    // drawn as a control draws them; in 96-dpi pixels, rounded up.
    int TextWidth(const std::string& text) const;
    // A new outer width at 96 dpi; the window stays centred where it was.
    void SetWidth(int width);

    // Puts the keyboard focus on control or, when it cannot take it
    // (disabled, hidden, none given), on the first enabled control in tab
    // order. While another window of the program is active (an error box),
    // the focus goes there when the form is activated again.
    void FocusControl(HWND control);
    // Before control is disabled: the focus it holds, or would get back when
    // the form is activated again, goes to the next enabled control in tab
    // order, or to the form itself when there is none.
    void PassFocusOn(HWND control);

protected:
    // Called once from Create, before OnCreate, with the window in place.
    virtual void CreateControls() {}
    // The creation handler. An error it raises is shown in the error box, and
    // the form goes on being created.
    virtual void OnCreate() {}
    virtual LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    void ChangeDpi(int dpi, const RECT& suggested);
    void TakeIcons();
    void PressFocusedControl();
    void RestoreFocus();

    int dpi_ = kLayoutDpi;
    int iconId_ = 0;
    std::string fontFace_;
    HFONT font_ = nullptr;
    HICON bigIcon_ = nullptr;
    HICON smallIcon_ = nullptr;
    HWND lastFocus_ = nullptr;
};

}  // namespace forms
