// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/wnd.h"

#include "platform/win32_wide.h"

namespace forms {

Wnd::~Wnd() {
    // The object may go before its window (a form closed by the message loop's
    // end); the window must then stop finding it.
    if (hwnd_ != nullptr && IsWindow(hwnd_)) SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
}

Wnd* Wnd::FromHandle(HWND hwnd) {
    if (hwnd == nullptr) return nullptr;
    return reinterpret_cast<Wnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

void Wnd::Attach(HWND hwnd) {
    hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

std::string Wnd::Text() const {
    const int length = GetWindowTextLengthW(hwnd_);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(hwnd_, text.data(), length + 1);
    text.resize(static_cast<size_t>(copied < 0 ? 0 : copied));
    return quarnel::Narrow(text);
}

void Wnd::SetRawText(const std::string& text) { SetWindowTextW(hwnd_, quarnel::Widen(text).c_str()); }

bool Wnd::Enabled() const { return IsWindowEnabled(hwnd_) != FALSE; }

void Wnd::SetEnabled(bool enabled) {
    if (Enabled() == enabled) return;
    if (!enabled) BeforeDisabling();
    EnableWindow(hwnd_, enabled ? TRUE : FALSE);
}

}  // namespace forms
