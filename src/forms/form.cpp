#include "forms/form.h"

#include "forms/application.h"
#include "platform/win32_wide.h"

namespace forms {
namespace {

int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

// Tahoma 8 pt: 11 pixels of character height at 96 dpi.
HFONT MakeFont(int dpi) {
    return CreateFontW(-MulDiv(8, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
}

void RegisterFormClass(const std::wstring& className, const FormArgs& args, HINSTANCE instance,
                       WNDPROC windowProc) {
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
    if (args.iconId != 0) {
        wc.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(args.iconId), IMAGE_ICON,
                                                 GetSystemMetrics(SM_CXICON),
                                                 GetSystemMetrics(SM_CYICON), 0));
        wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(args.iconId),
                                                   IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                   GetSystemMetrics(SM_CYSMICON), 0));
    }
    RegisterClassExW(&wc);
}

}  // namespace

Form::~Form() {
    Destroy();
    if (font_ != nullptr) DeleteObject(font_);
}

void Form::Create(const FormArgs& args) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    const std::wstring className = quarnel::Widen(args.className);
    RegisterFormClass(className, args, instance, WindowProc);

    dpi_ = ScreenDpi();
    font_ = MakeFont(dpi_);
    const int width = Scale(args.width);
    const int height = Scale(args.height);
    const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    // WS_EX_CONTROLPARENT lets the dialog manager's Tab key walk the controls.
    CreateWindowExW(WS_EX_CONTROLPARENT, className.c_str(), quarnel::Widen(args.caption).c_str(),
                    WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, left, top, width, height, nullptr,
                    nullptr, instance, this);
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
        // IDOK and IDCANCEL from the dialog manager's Enter and Esc come without
        // a control; no button is the default or the cancel button.
        if (child != nullptr && GetParent(child) == hwnd_) {
            if (Wnd* control = FromHandle(child)) control->OnCommand(HIWORD(wparam));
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
    case WM_CLOSE:
        // The main form closes by ending the application's loop, which may have
        // to wait for a handler that is still running.
        App().Terminate();
        return 0;
    default:
        return DefWindowProcW(hwnd_, message, wparam, lparam);
    }
}

// The control that had the focus gets it back; without one (or when it can no
// longer take it) the first enabled control in tab order does.
void Form::RestoreFocus() {
    HWND target = lastFocus_;
    if (target == nullptr || !IsWindow(target) || !IsWindowEnabled(target) ||
        !IsWindowVisible(target)) {
        target = GetNextDlgTabItem(hwnd_, nullptr, FALSE);
    }
    if (target != nullptr) SetFocus(target);
}

}  // namespace forms
