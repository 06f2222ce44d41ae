#include "forms/controls.h"

#include <commctrl.h>

#include <cassert>

namespace forms {

void Control::CreateControl(Form& parent, const char* windowClass, DWORD style, DWORD exStyle,
                            int id, Bounds bounds, const std::string& text) {
    assert(id != IDOK && id != IDCANCEL);
    parent_ = &parent;
    HWND hwnd = CreateWindowExA(exStyle, windowClass, text.c_str(), WS_CHILD | style,
                                parent.Scale(bounds.left), parent.Scale(bounds.top),
                                parent.Scale(bounds.width), parent.Scale(bounds.height),
                                parent.hwnd(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                GetModuleHandleA(nullptr), nullptr);
    Attach(hwnd);
    SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(parent.Font()), FALSE);
}

// --- Label -----------------------------------------------------------------

void Label::Create(Form& parent, int id, int left, int top, const std::string& text,
                   bool enabled) {
    CreateControl(parent, "STATIC", WS_VISIBLE | SS_LEFTNOWORDWRAP | (enabled ? 0 : WS_DISABLED),
                  0, id, {left, top, 0, 0}, text);
    AutoSize();
}

void Label::SetText(const std::string& text) {
    SetRawText(text);
    AutoSize();
}

// Measured as the static control draws it: one line, with "&" prefixes. An
// empty text keeps the height of a line.
void Label::AutoSize() {
    HDC dc = GetDC(hwnd_);
    HGDIOBJ old = SelectObject(dc, parent_->Font());
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    RECT rect{0, 0, 0, 0};
    const std::string text = Text();
    if (!text.empty()) DrawTextA(dc, text.c_str(), -1, &rect, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
    // The control draws a few pixels wider than DrawText measures (seen with
    // Tahoma: a trailing "..." lost its last dot), so leave some room.
    const int width = rect.right > 0 ? rect.right + metrics.tmAveCharWidth / 2 : 0;
    SetWindowPos(hwnd_, nullptr, 0, 0, width, metrics.tmHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// --- Edit ------------------------------------------------------------------

void Edit::Create(Form& parent, int id, Bounds bounds) {
    CreateControl(parent, "EDIT", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, id,
                  bounds, "");
}

void Edit::SetText(const std::string& text) {
    // The control itself would announce even an unchanged text.
    if (text == Text()) return;
    SetRawText(text);
}

bool Edit::ReadOnly() const { return (GetWindowLongPtrA(hwnd_, GWL_STYLE) & ES_READONLY) != 0; }

void Edit::SetReadOnly(bool readOnly) {
    SendMessageA(hwnd_, EM_SETREADONLY, readOnly ? TRUE : FALSE, 0);
}

void Edit::OnCommand(WORD code) {
    if (code == EN_CHANGE && onChange) onChange();
}

// --- Button ----------------------------------------------------------------

void Button::Create(Form& parent, int id, Bounds bounds, const std::string& caption,
                    bool enabled) {
    CreateControl(parent, "BUTTON",
                  WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | (enabled ? 0 : WS_DISABLED), 0, id,
                  bounds, caption);
}

void Button::OnCommand(WORD code) {
    if (code == BN_CLICKED && onClick) onClick();
}

// --- ProgressBar -----------------------------------------------------------

void ProgressBar::Create(Form& parent, int id, Bounds bounds) {
    CreateControl(parent, PROGRESS_CLASSA, WS_VISIBLE | PBS_SMOOTH, 0, id, bounds, "");
    ShowRange();
}

void ProgressBar::SetMin(std::int32_t min) {
    range_.SetMin(min);
    ShowRange();
}

void ProgressBar::SetMax(std::int32_t max) {
    range_.SetMax(max);
    ShowRange();
}

void ProgressBar::SetPosition(std::int32_t position) {
    range_.SetPosition(position);
    ShowPosition();
}

void ProgressBar::ShowRange() {
    SendMessageA(hwnd_, PBM_SETRANGE32, static_cast<WPARAM>(range_.Min()), static_cast<LPARAM>(range_.Max()));
    ShowPosition();
}

void ProgressBar::ShowPosition() {
    SendMessageA(hwnd_, PBM_SETPOS, static_cast<WPARAM>(range_.Position()), 0);
}

// --- Memo ------------------------------------------------------------------

void Memo::Create(Form& parent, int id, Bounds bounds, bool visible) {
    // ES_AUTOHSCROLL on a multi-line edit is what turns word wrap off.
    CreateControl(parent, "EDIT",
                  (visible ? WS_VISIBLE : 0) | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL |
                      WS_VSCROLL | WS_HSCROLL,
                  WS_EX_CLIENTEDGE, id, bounds, "");
    SendMessageA(hwnd_, EM_SETLIMITTEXT, 0, 0);
}

void Memo::SetLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    SetRawText(text);
}

std::vector<std::string> Memo::Lines() const {
    std::vector<std::string> lines;
    const std::string text = Text();
    std::string::size_type start = 0;
    while (start < text.size()) {
        std::string::size_type end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

}  // namespace forms
