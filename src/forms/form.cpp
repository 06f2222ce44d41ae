// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/form.h"

#include "forms/application.h"
#include "platform/win32_wide.h"

namespace forms {
namespace {

// A function of user32 that older Windows lack (the per-monitor DPI functions
// come with Windows 10), or null.
template <typename Fn>
Fn User32Function(const char* name) {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 != nullptr ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(user32, name)))
                             : nullptr;
}

// The DPI of the primary screen when the user signed in.
int SystemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : kLayoutDpi;
}

int SystemMetricForDpi(int index, int dpi) {
    using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);
    static const auto forDpi = User32Function<GetSystemMetricsForDpiFn>("GetSystemMetricsForDpi");
    return forDpi != nullptr ? forDpi(index, static_cast<UINT>(dpi)) : GetSystemMetrics(index);
}

// 8 pt: 11 pixels of character height at 96 dpi.
HFONT MakeFont(int dpi, const std::string& face) {
    return CreateFontW(FontHeightForDpi(8, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, quarnel::Widen(face).c_str());
}

// No class icons: the form sets its own for its DPI (TakeIcons) before it is
// first shown.
void RegisterFormClass(const std::wstring& className, HINSTANCE instance, WNDPROC windowProc) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(instance, className.c_str(), &existing)) return;

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = windowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = className.c_str();
    RegisterClassExW(&wc);
}

}  // namespace

// The system's DPI where Windows cannot tell the window's (before Windows 10
// 1607) or the process runs with system awareness (before 1703).
int WindowDpi(HWND hwnd) {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
    const UINT dpi = getDpiForWindow != nullptr ? getDpiForWindow(hwnd) : 0;
    return dpi > 0 ? static_cast<int>(dpi) : SystemDpi();
}

// https://learn.microsoft.com/windows/win32/api/winuser/ns-winuser-nonclientmetricsw
std::string MessageFontFace() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) ||
        metrics.lfMessageFont.lfFaceName[0] == L'\0')
        return "Tahoma";
    return quarnel::Narrow(metrics.lfMessageFont.lfFaceName);
}

Form::~Form() {
    Destroy();
    if (font_ != nullptr) DeleteObject(font_);
    if (bigIcon_ != nullptr) DestroyIcon(bigIcon_);
    if (smallIcon_ != nullptr) DestroyIcon(smallIcon_);
}

void Form::Create(const FormArgs& args) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    const std::wstring className = quarnel::Widen(args.className);
    RegisterFormClass(className, instance, WindowProc);
    iconId_ = args.iconId;
    fontFace_ = args.fontFace;

    // The window's own DPI is known once the window exists: it is made at the
    // system's, centred on the screen, then sized for its own, which differs
    // when the user changed the scale without signing out.
    auto centred = [&] {
        const int width = Scale(args.width);
        const int height = Scale(args.height);
        return Bounds{(GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2,
                      width, height};
    };
    dpi_ = SystemDpi();
    Bounds place = centred();
    // WS_EX_CONTROLPARENT lets the dialog manager's Tab key walk the controls.
    CreateWindowExW(WS_EX_CONTROLPARENT, className.c_str(), quarnel::Widen(args.caption).c_str(),
                    WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, place.left, place.top, place.width, place.height,
                    nullptr, nullptr, instance, this);
    const int own = WindowDpi(hwnd_);
    if (own != dpi_) {
        dpi_ = own;
        place = centred();
        SetWindowPos(hwnd_, nullptr, place.left, place.top, place.width, place.height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    font_ = MakeFont(dpi_, fontFace_);
    TakeIcons();
    CreateControls();
    try {
        OnCreate();
    } catch (...) {
        App().ShowException();
    }
}

void Form::Destroy() {
    if (hwnd_ != nullptr && IsWindow(hwnd_)) DestroyWindow(hwnd_);
    hwnd_ = nullptr;
}

LRESULT CALLBACK Form::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    Form* self = nullptr;
    if (message == WM_NCCREATE) {
        self = static_cast<Form*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        self->Attach(hwnd);
    } else {
        self = static_cast<Form*>(FromHandle(hwnd));
    }
    if (self == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
    // The dispatch boundary: nothing may unwind through the system's frames
    // into DispatchMessage. The error is shown and the window goes on working.
    try {
        return self->HandleMessage(message, wparam, lparam);
    } catch (...) {
        App().ShowException();
        return 0;
    }
}

LRESULT Form::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_COMMAND: {
        HWND child = reinterpret_cast<HWND>(lparam);
        if (child != nullptr && GetParent(child) == hwnd_) {
            if (Wnd* control = FromHandle(child)) control->OnCommand(HIWORD(wparam));
        } else if (child == nullptr && LOWORD(wparam) == IDOK) {
            // The dialog manager's Enter when it found no default button to
            // press (no button is the default): the focused control takes it.
            PressFocusedControl();
        }
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wparam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus != nullptr && IsChild(hwnd_, focus)) lastFocus_ = focus;
        } else {
            RestoreFocus();
        }
        return 0;
    case WM_DPICHANGED:
        // Both halves of wparam carry the same DPI; lparam the rectangle that
        // keeps the window's size in the new DPI's pixels.
        ChangeDpi(HIWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
        return 0;
    case WM_CLOSE:
        // The main form closes by ending the application's loop, which may have
        // to wait for a handler that is still running.
        App().Terminate();
        return 0;
    default:
        return DefWindowProcW(hwnd_, message, wparam, lparam);
    }
}

void Form::ChangeDpi(int dpi, const RECT& suggested) {
    dpi_ = dpi;
    HFONT oldFont = font_;
    font_ = MakeFont(dpi_, fontFace_);
    TakeIcons();
    for (HWND child = GetWindow(hwnd_, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (Wnd* control = FromHandle(child)) control->OnDpiChanged();
    }
    if (oldFont != nullptr) DeleteObject(oldFont);
    SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    OnDpiChanged();
}

SIZE MeasureText(HWND window, HFONT font, const std::string& text, UINT format, int width) {
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, font);
    RECT rect{0, 0, width, 0};
    const std::wstring wide = quarnel::Widen(text);
    if (!wide.empty()) DrawTextW(dc, wide.c_str(), -1, &rect, DT_CALCRECT | format);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return {rect.right, rect.bottom};
}

int Form::TextWidth(const std::string& text) const {
    return (MeasureText(hwnd_, font_, text, DT_SINGLELINE).cx * kLayoutDpi + dpi_ - 1) / dpi_;
}

void Form::SetWidth(int width) {
    RECT now{};
    GetWindowRect(hwnd_, &now);
    const int scaled = Scale(width);
    const int left = now.left - (scaled - (now.right - now.left)) / 2;
    SetWindowPos(hwnd_, nullptr, left, now.top, scaled, now.bottom - now.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The title bar's and the taskbar's icons, each drawn from the image of the
// size that this DPI asks for rather than stretched from another.
void Form::TakeIcons() {
    if (iconId_ == 0) return;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    auto load = [&](int widthIndex, int heightIndex) {
        return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(iconId_), IMAGE_ICON,
                                             SystemMetricForDpi(widthIndex, dpi_),
                                             SystemMetricForDpi(heightIndex, dpi_), 0));
    };
    HICON bigIcon = load(SM_CXICON, SM_CYICON);
    HICON smallIcon = load(SM_CXSMICON, SM_CYSMICON);
    SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon));
    SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
    if (bigIcon_ != nullptr) DestroyIcon(bigIcon_);
    if (smallIcon_ != nullptr) DestroyIcon(smallIcon_);
    bigIcon_ = bigIcon;
    smallIcon_ = smallIcon;
}

void Form::PressFocusedControl() {
    HWND focus = GetFocus();
    if (focus == nullptr || GetParent(focus) != hwnd_) return;
    if (Wnd* control = FromHandle(focus)) control->OnEnter();
}

namespace {

bool CanTakeFocus(HWND parent, HWND control) {
    return control != nullptr && IsWindow(control) && GetParent(control) == parent &&
           IsWindowEnabled(control) && IsWindowVisible(control);
}

}  // namespace

void Form::FocusControl(HWND control) {
    HWND target = CanTakeFocus(hwnd_, control) ? control : GetNextDlgTabItem(hwnd_, nullptr, FALSE);
    if (GetActiveWindow() == hwnd_) {
        if (target != nullptr) SetFocus(target);
    } else {
        lastFocus_ = target;
    }
}

void Form::PassFocusOn(HWND control) {
    HWND next = GetNextDlgTabItem(hwnd_, control, FALSE);
    if (next == control) next = nullptr;
    if (GetFocus() == control) SetFocus(next != nullptr ? next : hwnd_);
    if (lastFocus_ == control) lastFocus_ = next;
}

// The control that had the focus gets it back; without one (or when it can no
// longer take it) the first enabled control in tab order does.
void Form::RestoreFocus() {
    HWND target = CanTakeFocus(hwnd_, lastFocus_) ? lastFocus_ : GetNextDlgTabItem(hwnd_, nullptr, FALSE);
    if (target != nullptr) SetFocus(target);
}

}  // namespace forms
