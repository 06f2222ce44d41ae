// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/controls.h"

#include <commctrl.h>

#include <cassert>

#include "platform/win32_wide.h"

namespace forms {

void Control::CreateControl(Form& parent, const wchar_t* windowClass, DWORD style, DWORD exStyle,
                            int id, Bounds bounds, const std::string& text) {
    assert(id != IDOK && id != IDCANCEL);
    parent_ = &parent;
    bounds_ = bounds;
    const Bounds scaled = parent.Scale(bounds);
    HWND hwnd = CreateWindowExW(exStyle, windowClass, quarnel::Widen(text).c_str(), WS_CHILD | style,
                                scaled.left, scaled.top, scaled.width, scaled.height, parent.Hwnd(),
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                                nullptr);
    Attach(hwnd);
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(parent.Font()), FALSE);
}

void Control::OnDpiChanged() {
    Place(bounds_);
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(parent_->Font()), TRUE);
}

void Control::Place(Bounds bounds) {
    bounds_ = bounds;
    const Bounds scaled = parent_->Scale(bounds_);
    SetWindowPos(hwnd_, nullptr, scaled.left, scaled.top, scaled.width, scaled.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void Control::BeforeDisabling() { parent_->PassFocusOn(hwnd_); }

// --- Label -----------------------------------------------------------------

void Label::Create(Form& parent, const CreateArgs& args) {
    CreateControl(parent, L"STATIC", WS_VISIBLE | SS_LEFTNOWORDWRAP | (args.enabled ? 0 : WS_DISABLED), 0,
                  args.id, {args.left, args.top, 0, 0}, args.text);
    AutoSize();
}

// The same text again would only redraw it: the check runs at each keystroke.
void Label::SetText(const std::string& text) {
    if (text == Text()) return;
    SetRawText(text);
    AutoSize();
}

// The label keeps its place and measures its text again in the new font.
void Label::OnDpiChanged() {
    SetWindowPos(hwnd_, nullptr, parent_->Scale(bounds_.left), parent_->Scale(bounds_.top), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(parent_->Font()), FALSE);
    AutoSize();
    InvalidateRect(hwnd_, nullptr, TRUE);
}

// Measured as the static control draws it: one line, with "&" prefixes. An
// empty text keeps the height of a line.
void Label::AutoSize() {
    HDC dc = GetDC(hwnd_);
    HGDIOBJ old = SelectObject(dc, parent_->Font());
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    RECT rect{0, 0, 0, 0};
    const std::wstring text = quarnel::Widen(Text());
    if (!text.empty()) DrawTextW(dc, text.c_str(), -1, &rect, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
    // The control draws a few pixels wider than DrawText measures (seen with
    // Tahoma: a trailing "..." lost its last dot), so leave some room.
    const int width = rect.right > 0 ? rect.right + metrics.tmAveCharWidth / 2 : 0;
    SetWindowPos(hwnd_, nullptr, 0, 0, width, metrics.tmHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// --- Edit ------------------------------------------------------------------

void Edit::Create(Form& parent, const CreateArgs& args) {
    CreateControl(parent, L"EDIT", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, args.id,
                  args.bounds, "");
}

void Edit::SetText(const std::string& text) {
    // The control itself would announce even an unchanged text.
    if (text == Text()) return;
    SetRawText(text);
}

bool Edit::ReadOnly() const { return (GetWindowLongPtrW(hwnd_, GWL_STYLE) & ES_READONLY) != 0; }

void Edit::SetReadOnly(bool readOnly) {
    SendMessageW(hwnd_, EM_SETREADONLY, readOnly ? TRUE : FALSE, 0);
}

void Edit::OnCommand(WORD code) {
    if (code == EN_CHANGE && onChange) onChange();
}

// --- Button ----------------------------------------------------------------

void Button::Create(Form& parent, const CreateArgs& args) {
    CreateControl(parent, L"BUTTON",
                  WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | (args.enabled ? 0 : WS_DISABLED), 0, args.id,
                  args.bounds, args.caption);
}

void Button::OnCommand(WORD code) {
    if (code == BN_CLICKED && onClick) onClick();
}

void Button::OnEnter() {
    if (Enabled()) OnCommand(BN_CLICKED);
}

namespace {
constexpr const wchar_t* kShieldProperty = L"QuarnelShield";
}  // namespace

bool Button::Shield() const { return GetPropW(hwnd_, kShieldProperty) != nullptr; }

// https://learn.microsoft.com/windows/win32/controls/bcm-setshield
// comctl32 6 answers 1 and draws the shield; Wine answers 0 and draws none.
// Neither is a failure of ours, so the answer is not looked at.
void Button::SetShield(bool shield) {
    if (Shield() == shield) return;
    SendMessageW(hwnd_, BCM_SETSHIELD, 0, shield ? TRUE : FALSE);
    if (shield) {
        SetPropW(hwnd_, kShieldProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(1)));
    } else {
        RemovePropW(hwnd_, kShieldProperty);
    }
}

// --- ProgressBar -----------------------------------------------------------

// https://learn.microsoft.com/windows/win32/controls/progress-bar-control-reference
void ProgressBar::Create(Form& parent, const CreateArgs& args) {
    CreateControl(parent, PROGRESS_CLASSW, WS_VISIBLE | PBS_SMOOTH, 0, args.id, args.bounds, "");
    SetRange(0, 100);
}

std::int32_t ProgressBar::Min() const { return static_cast<std::int32_t>(SendMessageW(hwnd_, PBM_GETRANGE, TRUE, 0)); }

std::int32_t ProgressBar::Max() const {
    return static_cast<std::int32_t>(SendMessageW(hwnd_, PBM_GETRANGE, FALSE, 0));
}

std::int32_t ProgressBar::Position() const { return static_cast<std::int32_t>(SendMessageW(hwnd_, PBM_GETPOS, 0, 0)); }

void ProgressBar::SetRange(std::int32_t min, std::int32_t max) {
    SendMessageW(hwnd_, PBM_SETRANGE32, static_cast<WPARAM>(min), static_cast<LPARAM>(max));
}

void ProgressBar::SetPosition(std::int32_t position) {
    SendMessageW(hwnd_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

}  // namespace forms
