// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/dialogs.h"

#include <commdlg.h>
#include <shlobj.h>

#include "platform/win32_wide.h"

namespace forms {

namespace {

// https://learn.microsoft.com/windows/win32/api/commdlg/ns-commdlg-openfilenamew
// The file dialog moves the process's current folder to wherever the user
// browsed, and OFN_NOCHANGEDIR is "ineffective for GetOpenFileName"; so the
// folder is put back when the dialog is done, as it was (docs/security.md).
// The folder dialog is kept the same way, whatever the shell inside it does.
class CurrentFolderKept {
public:
    CurrentFolderKept() {
        const DWORD length = GetCurrentDirectoryW(0, nullptr);
        folder_.resize(length);
        if (length == 0 || GetCurrentDirectoryW(length, folder_.data()) != length - 1) folder_.clear();
        if (!folder_.empty()) folder_.pop_back();  // the terminating NUL
    }
    ~CurrentFolderKept() {
        if (!folder_.empty()) SetCurrentDirectoryW(folder_.c_str());
    }
    CurrentFolderKept(const CurrentFolderKept&) = delete;
    CurrentFolderKept& operator=(const CurrentFolderKept&) = delete;

private:
    std::wstring folder_;
};

}  // namespace

bool OpenDialog::Execute(HWND owner) {
    // Pairs of NUL-terminated strings, ended by an empty one.
    std::wstring filter;
    for (const auto& [description, pattern] : filters) {
        filter += quarnel::Widen(description);
        filter += L'\0';
        filter += quarnel::Widen(pattern);
        filter += L'\0';
    }
    filter += L'\0';

    wchar_t file[MAX_PATH] = {};
    quarnel::Widen(fileName).copy(file, MAX_PATH - 1);
    const std::wstring folder = quarnel::Widen(initialDir);
    const std::wstring caption = quarnel::Widen(title);

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.lpstrTitle = caption.c_str();
    // No OFN_FILEMUSTEXIST: a typed name is taken as it is.
    ofn.Flags = OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER;
    const CurrentFolderKept kept;
    if (!GetOpenFileNameW(&ofn)) return false;
    fileName = quarnel::Narrow(file);
    return true;
}

namespace {

int CALLBACK CentreOnScreen(HWND dialog, UINT message, LPARAM, LPARAM) {
    if (message != BFFM_INITIALIZED) return 0;
    RECT rect;
    GetWindowRect(dialog, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    SetWindowPos(dialog, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

}  // namespace

std::optional<std::string> BrowseForFolder(HWND owner, const std::string& prompt) {
    wchar_t displayName[MAX_PATH] = {};
    const std::wstring title = quarnel::Widen(prompt);
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.pidlRoot = nullptr;  // the desktop
    info.pszDisplayName = displayName;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_NONEWFOLDERBUTTON;
    info.lpfn = CentreOnScreen;

    const CurrentFolderKept kept;
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    if (chosen == nullptr) return std::nullopt;
    wchar_t path[MAX_PATH] = {};
    const BOOL isFolder = SHGetPathFromIDListW(chosen, path);
    CoTaskMemFree(chosen);
    if (!isFolder) return std::nullopt;
    return quarnel::Narrow(path);
}

}  // namespace forms
