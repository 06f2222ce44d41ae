// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/list_dialog.h"

#include <algorithm>
#include <cstring>

#include "base/error.h"
#include "forms/dpi_scale.h"
#include "forms/form.h"
#include "platform/win32_wide.h"

namespace forms {
namespace {

// The layout at 96 dpi.
constexpr int kMargin = 11;
constexpr int kGap = 7;
constexpr int kLabelGap = 3;
constexpr int kContentWidth = 500;
constexpr int kListHeight = 160;
constexpr int kButtonHeight = 23;
constexpr int kButtonMinWidth = 75;
constexpr int kButtonPadding = 16;
constexpr int kButtonSpacing = 6;

// A template without controls: the dialog manager makes the frame, the
// keyboard and the font at the dialog's DPI; the controls are made and
// measured in WM_INITDIALOG. "MS Shell Dlg 2" is the system's dialog font,
// Tahoma or the one that has the display language's glyphs.
// https://learn.microsoft.com/windows/win32/dlgbox/dialog-boxes#templates-in-memory
// https://learn.microsoft.com/windows/win32/intl/using-ms-shell-dlg-and-ms-shell-dlg-2
std::vector<DWORD> EmptyTemplate(const std::string& caption) {
    std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD));
    DLGTEMPLATE head{};
    head.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SHELLFONT;
    std::memcpy(words.data(), &head, sizeof head);
    const auto append = [&words](const std::wstring& text) {
        words.insert(words.end(), text.begin(), text.end());
        words.push_back(0);
    };
    words.push_back(0);  // no menu
    words.push_back(0);  // the dialog class
    append(quarnel::Widen(caption));
    words.push_back(8);  // points
    append(L"MS Shell Dlg 2");
    // The template must start on a DWORD boundary.
    std::vector<DWORD> aligned((words.size() + 1) / 2);
    std::memcpy(aligned.data(), words.data(), words.size() * sizeof(WORD));
    return aligned;
}

class Layout {
public:
    explicit Layout(HWND dialog)
        : dialog_(dialog), dpi_(WindowDpi(dialog)),
          font_(reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0))) {}

    int Px(int pixels) const { return ScaleToDpi(pixels, dpi_); }

    // The size that text takes in the dialog's font: on one line, or broken
    // into lines of at most width (a word longer than that keeps its width).
    SIZE Measure(const std::string& text, int width) const {
        return MeasureText(dialog_, font_, text, DT_NOPREFIX | DT_EXPANDTABS | (width > 0 ? DT_WORDBREAK : DT_SINGLELINE),
                           width);
    }

    HWND Add(const wchar_t* windowClass, DWORD style, DWORD exStyle, int id, const std::string& text) const {
        HWND control = CreateWindowExW(exStyle, windowClass, quarnel::Widen(text).c_str(), WS_CHILD | WS_VISIBLE | style,
                                       0, 0, 0, 0, dialog_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                       GetModuleHandleW(nullptr), nullptr);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        return control;
    }

private:
    HWND dialog_;
    int dpi_;
    HFONT font_;
};

void Place(HWND control, int left, int top, int width, int height) {
    SetWindowPos(control, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The work area of the owner's screen.
RECT WorkArea(HWND dialog) {
    HWND owner = GetWindow(dialog, GW_OWNER);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(owner != nullptr ? owner : dialog, MONITOR_DEFAULTTONEAREST), &monitor);
    return monitor.rcWork;
}

// A window's frame around its client area (a list's with its scroll bars),
// across and down.
SIZE Frame(HWND window) {
    RECT outer, client;
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    return {(outer.right - outer.left) - client.right, (outer.bottom - outer.top) - client.bottom};
}

// The dialog's client area of the given size, centred on the owner and kept
// on the owner's screen.
void SizeAndCentre(HWND dialog, int clientWidth, int clientHeight) {
    const int width = clientWidth + Frame(dialog).cx;
    const int height = clientHeight + Frame(dialog).cy;
    HWND owner = GetWindow(dialog, GW_OWNER);
    const RECT work = WorkArea(dialog);
    RECT around{};
    if (owner == nullptr || !GetWindowRect(owner, &around)) around = work;
    int left = (around.left + around.right - width) / 2;
    int top = (around.top + around.bottom - height) / 2;
    left = std::max(static_cast<int>(work.left), std::min(left, static_cast<int>(work.right) - width));
    top = std::max(static_cast<int>(work.top), std::min(top, static_cast<int>(work.bottom) - height));
    SetWindowPos(dialog, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Made in tab order: the texts, the list, the buttons. Without lines there
// is no list, and no label over it.
void MakeControls(HWND dialog, const ListDialogArgs& args) {
    const Layout layout(dialog);
    const int margin = layout.Px(kMargin);
    std::vector<int> buttonWidths;
    int buttonsWidth = 0;
    for (const DialogButton& button : args.buttons) {
        const int width =
            std::max(layout.Px(kButtonMinWidth), static_cast<int>(layout.Measure(button.caption, 0).cx) + layout.Px(kButtonPadding));
        buttonWidths.push_back(width);
        buttonsWidth += width + (buttonWidths.size() > 1 ? layout.Px(kButtonSpacing) : 0);
    }
    HWND textControl = layout.Add(L"STATIC", SS_LEFT | SS_NOPREFIX, 0, kListDialogText, args.text);
    HWND label = nullptr, list = nullptr;
    int width = std::max(layout.Px(kContentWidth), buttonsWidth);
    if (!args.lines.empty()) {
        label = layout.Add(L"STATIC", SS_LEFT | SS_NOPREFIX, 0, kListDialogLabel, args.listLabel);
        std::string lines;
        for (const std::string& line : args.lines) lines += line + "\r\n";
        // No ES_WANTRETURN: Enter in the list presses the default button.
        list = layout.Add(L"EDIT",
                          WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL |
                              ES_AUTOHSCROLL,
                          WS_EX_CLIENTEDGE, kListDialogList, "");
        SendMessageW(list, EM_SETLIMITTEXT, 0, 0);
        SetWindowTextW(list, quarnel::Widen(lines).c_str());
        // As wide as its widest line, as far as the screen allows, so that
        // no line needs scrolling sideways: the text, the field's margins,
        // and its frame with the scroll bar.
        Place(list, 0, 0, width, layout.Px(kListHeight));
        const auto margins = static_cast<DWORD>(SendMessageW(list, EM_GETMARGINS, 0, 0));
        int widest = 0;
        for (const std::string& line : args.lines) widest = std::max(widest, static_cast<int>(layout.Measure(line, 0).cx));
        const RECT work = WorkArea(dialog);
        const int room = static_cast<int>(work.right - work.left - Frame(dialog).cx) - 2 * margin;
        width = std::max(width, std::min(widest + LOWORD(margins) + HIWORD(margins) + static_cast<int>(Frame(list).cx) + 1, room));
    }
    const SIZE text = layout.Measure(args.text, width);
    const SIZE labelSize = layout.Measure(args.listLabel, width);
    width = std::max({width, static_cast<int>(text.cx), static_cast<int>(labelSize.cx)});

    int top = margin;
    Place(textControl, margin, top, width, text.cy);
    top += text.cy + layout.Px(kGap);
    if (list != nullptr) {
        Place(label, margin, top, width, labelSize.cy);
        top += labelSize.cy + layout.Px(kLabelGap);
        Place(list, margin, top, width, layout.Px(kListHeight));
        top += layout.Px(kListHeight) + layout.Px(kMargin);
    } else {
        top += layout.Px(kMargin) - layout.Px(kGap);
    }

    int left = margin + width - buttonsWidth;
    for (std::size_t i = 0; i < args.buttons.size(); ++i) {
        const DialogButton& button = args.buttons[i];
        const DWORD kind = button.id == args.defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        HWND hwnd = layout.Add(L"BUTTON", WS_TABSTOP | kind, 0, button.id, button.caption);
        Place(hwnd, left, top, buttonWidths[i], layout.Px(kButtonHeight));
        left += buttonWidths[i] + layout.Px(kButtonSpacing);
    }
    top += layout.Px(kButtonHeight) + margin;

    SizeAndCentre(dialog, width + 2 * margin, top);
    SendMessageW(dialog, DM_SETDEFID, static_cast<WPARAM>(args.defaultButton), 0);
    if (HWND first = GetDlgItem(dialog, args.defaultButton)) SetFocus(first);
}

bool IsButtonOf(const ListDialogArgs& args, int id) {
    return std::any_of(args.buttons.begin(), args.buttons.end(), [id](const DialogButton& b) { return b.id == id; });
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lparam);
        MakeControls(dialog, *reinterpret_cast<const ListDialogArgs*>(lparam));
        return FALSE;  // the focus is set
    case WM_COMMAND: {
        const auto* args = reinterpret_cast<const ListDialogArgs*>(GetWindowLongPtrW(dialog, DWLP_USER));
        const int id = LOWORD(wparam);
        if (HIWORD(wparam) != BN_CLICKED || args == nullptr) return FALSE;
        // Esc and the close box send IDCANCEL, whatever the buttons.
        if (id != IDCANCEL && !IsButtonOf(*args, id)) return FALSE;
        EndDialog(dialog, id);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

}  // namespace

int ShowListDialog(HWND owner, const ListDialogArgs& args) {
    const std::vector<DWORD> dialogTemplate = EmptyTemplate(args.caption);
    const INT_PTR answer =
        DialogBoxIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(dialogTemplate.data()),
                                owner, DialogProc, reinterpret_cast<LPARAM>(&args));
    if (answer == -1) throw quarnel::IoFailure(static_cast<int>(GetLastError()));
    return static_cast<int>(answer);
}

}  // namespace forms
