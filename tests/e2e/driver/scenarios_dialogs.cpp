// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The Browse dialogs.
#include "scenario_common.h"

#include <shlobj.h>

#include <functional>

namespace e2e {

namespace {

// A window of the given class and control id anywhere inside a dialog, or null.
HWND Inside(HWND dialog, int id, const wchar_t* windowClass) {
    struct Search {
        int id;
        const wchar_t* windowClass;
        HWND found;
    } search{id, windowClass, nullptr};
    EnumChildWindows(
        dialog,
        [](HWND w, LPARAM param) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(param);
            wchar_t name[64] = {};
            GetClassNameW(w, name, 64);
            if (GetDlgCtrlID(w) != s.id || lstrcmpiW(name, s.windowClass) != 0) return TRUE;
            s.found = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The open dialog's file name field, the edit inside cmb13 (dlgs.h), and a
// dialog's OK (or Open) button.
HWND FileNameField(HWND dialog) {
    HWND edit = Inside(dialog, 0x47C, L"Edit");
    if (edit == nullptr) throw Abort{"the open dialog has no file name field"};
    return edit;
}

HWND OkButton(HWND dialog) {
    HWND button = Inside(dialog, IDOK, L"Button");
    if (button == nullptr) throw Abort{"the dialog has no OK button"};
    return button;
}

// https://learn.microsoft.com/windows/win32/api/shlobj_core/ns-shlobj_core-browseinfow
// Selects a folder in the folder dialog as its own callback would, with
// BFFM_SETSELECTIONW; the path goes into the program's memory for it.
void SelectFolder(App& app, HWND dialog, const std::string& folder) {
    const std::wstring path = Widen(folder);
    const SIZE_T bytes = (path.size() + 1) * sizeof(wchar_t);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, app.Debuggee().ProcessId());
    if (!process) throw Abort{"cannot open Quarnel.exe's process"};
    void* remote = VirtualAllocEx(process, nullptr, bytes, MEM_COMMIT, PAGE_READWRITE);
    const bool written = remote && WriteProcessMemory(process, remote, path.c_str(), bytes, nullptr);
    DWORD_PTR result = 0;
    const bool answered = written && SendMessageTimeoutW(dialog, BFFM_SETSELECTIONW, TRUE,
                                                         reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG,
                                                         5000, &result);
    if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    if (!answered) throw Abort{"the folder dialog did not take the selection " + folder};
}

// The window's current folder is where it was started (a player's
// Downloads, beside Quarnel.exe) and must stay there: the open dialog moves
// a process's current folder to the folders it browses, and a file named
// relative to it would then land there. The driver reads the program's
// current folder from its process parameters after each dialog. Wine's
// folder dialog leaves the folder alone; its row checks the program's part.
void BrowseKeepsCurrentFolder(Checks& c, const Env& env) {
    std::vector<Entry> entries = MixedEntries();
    const Bytes archive = BuildBig4(entries);
    InstallGame(archive);
    const std::string other = "C:\\other\\MapsCampaign.big";
    MakeDirs("C:\\other\\");
    WriteFileBytes(other, archive);
    MakeDirs(kWorkDir);

    App app(c, env);
    app.Launch(kWorkDir);
    app.WaitStatus(kReady, 5000);
    const std::string started = app.Debuggee().CurrentFolder();
    c.ExpectEq("the current folder as the window comes up", started, kWorkDir + "\\");

    struct Row {
        const char* what;
        int button;
        std::function<void(HWND)> pick;  // chooses in the dialog, which then closes with its OK button
        int field;
        std::string chosen;  // what the field then holds
    };
    const Row rows[] = {
        {"the archive's open dialog", kBigBrowseBtn,
         [&](HWND dialog) { app.SetText(FileNameField(dialog), other); }, kBigPath, other},
        {"the maps folder's dialog", kMapsBrowseBtn, [&](HWND dialog) { SelectFolder(app, dialog, "C:\\other"); },
         kMapsPath, "C:\\other"},
    };
    for (const Row& r : rows) {
        app.Click(app.Control(r.button));
        HWND dialog = nullptr;
        if (!app.WaitFor([&] { return (dialog = app.OtherWindow()) != nullptr; }, 10000))
            throw Abort{std::string("no window within 10 s: ") + r.what};
        r.pick(dialog);
        app.Click(OkButton(dialog));
        if (!app.WaitFor([&] { return !IsWindow(dialog); }, 10000)) throw Abort{std::string("stayed open: ") + r.what};
        app.WaitFor([&] { return app.Text(app.Control(r.field)) == r.chosen; }, 5000);
        c.ExpectEq(std::string(r.what) + ": the field it fills", app.Text(app.Control(r.field)), r.chosen);
        c.ExpectEq(std::string(r.what) + ": the current folder after it", app.Debuggee().CurrentFolder(), started);
    }
    app.Close();
}

}  // namespace

void AddDialogScenarios(std::vector<Scenario>& v) {
    v.push_back({"browse-keeps-current-folder", BrowseKeepsCurrentFolder});
}

}  // namespace e2e
