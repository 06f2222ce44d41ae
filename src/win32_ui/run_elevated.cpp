// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32_ui/run_elevated.h"

#include <shellapi.h>

#include "base/error.h"
#include "platform/win32_wide.h"

namespace {

// This program's own file, however long its path.
std::wstring ThisProgram() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);  // cut short: try a larger buffer
    }
}

// A failure without a code of its own must still not read as 0, the mode's
// success.
int LastErrorOr(int fallback) {
    const DWORD error = GetLastError();
    return error != 0 ? static_cast<int>(error) : fallback;
}

// Until the process ends, the window is painted and answers what other
// threads send it (a reader of its texts, say), and nothing more: the user's
// input and the posted messages wait in the queue until the step is over, so
// no click can start a run or change a path while the title list is being
// written. The wait is short, as the elevated process writes one small file;
// the user's answer to the prompt was given inside ShellExecuteExW.
void WaitPainted(HANDLE process) {
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageW(&message);
        const DWORD woken = MsgWaitForMultipleObjects(1, &process, FALSE, INFINITE, QS_PAINT | QS_SENDMESSAGE);
        if (woken == WAIT_OBJECT_0) return;
        if (woken != WAIT_OBJECT_0 + 1) break;  // the wait itself failed: wait without painting
    }
    WaitForSingleObject(process, INFINITE);
}

}  // namespace

// https://learn.microsoft.com/windows/win32/api/shellapi/nf-shellapi-shellexecuteexw
// SEE_MASK_NOASYNC: the process is started before the call returns.
// SEE_MASK_FLAG_NO_UI: the shell shows no error box of its own; the run's
// box tells what went wrong. A declined prompt fails with ERROR_CANCELLED.
int WindowElevatedStarter::RunElevated(const std::string& parameters) {
    const std::wstring program = ThisProgram();
    if (program.empty()) return LastErrorOr(quarnel::kGeneralFailure);
    const std::wstring wideParameters = quarnel::Widen(parameters);

    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.hwnd = owner_;
    info.lpVerb = L"runas";
    info.lpFile = program.c_str();
    info.lpParameters = wideParameters.c_str();
    info.nShow = SW_HIDE;
    if (!ShellExecuteExW(&info)) return LastErrorOr(quarnel::kGeneralFailure);
    // No process to wait for: nothing says the list was written.
    if (info.hProcess == nullptr) return quarnel::kGeneralFailure;

    WaitPainted(info.hProcess);
    DWORD exitCode = 0;
    const BOOL known = GetExitCodeProcess(info.hProcess, &exitCode);
    const int outcome = known ? static_cast<int>(exitCode) : LastErrorOr(quarnel::kGeneralFailure);
    CloseHandle(info.hProcess);
    return outcome;
}
