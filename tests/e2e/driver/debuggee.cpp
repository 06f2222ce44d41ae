// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "debuggee.h"

#include <winternl.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <iterator>

#include "text.h"

namespace e2e {

namespace {

// The first two are what a debugger must answer DBG_CONTINUE to; anything
// else (a C++ throw first of all) is the debuggee's own business.
bool IsBreakpoint(DWORD code) {
    return code == EXCEPTION_BREAKPOINT || code == EXCEPTION_SINGLE_STEP ||
           code == 0x4000001F /* STATUS_WX86_BREAKPOINT */;
}

// https://learn.microsoft.com/windows/win32/api/winternl/ns-winternl-rtl_user_process_parameters
// A text of a process's parameters, a UNICODE_STRING at `offset` in them:
// the command line, or the current folder, which winternl.h leaves among the
// reserved fields (on x64 CURDIR's DosPath at 0x38, under Wine as on Windows).
constexpr size_t kCommandLineAt = offsetof(RTL_USER_PROCESS_PARAMETERS, CommandLine);
constexpr size_t kCurrentFolderAt = 0x38;

std::string ParameterOf(HANDLE process, size_t offset) {
    using Query = LONG(NTAPI*)(HANDLE, ULONG, PVOID, ULONG, PULONG);
    auto query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess")));
    PROCESS_BASIC_INFORMATION basic{};
    ULONG size = 0;
    if (!query || query(process, ProcessBasicInformation, &basic, sizeof basic, &size) != 0) return "";
    PEB peb{};
    UNICODE_STRING text{};
    SIZE_T got = 0;
    if (!ReadProcessMemory(process, basic.PebBaseAddress, &peb, sizeof peb, &got) || !peb.ProcessParameters ||
        !ReadProcessMemory(process, reinterpret_cast<const BYTE*>(peb.ProcessParameters) + offset, &text,
                           sizeof text, &got))
        return "";
    std::wstring wide(text.Length / sizeof(wchar_t), L'\0');
    if (!ReadProcessMemory(process, text.Buffer, wide.data(), text.Length, &got)) return "";
    return Narrow(wide);
}

std::string ImageOf(HANDLE process) {
    wchar_t path[MAX_PATH * 4] = {};
    DWORD size = static_cast<DWORD>(std::size(path));
    return QueryFullProcessImageNameW(process, 0, path, &size) ? Narrow(std::wstring(path, size)) : "";
}

// Wine starts helpers of its own from the program's processes, such as
// explorer.exe for the desktop of their first window; the program itself
// starts nothing from the Windows folder.
bool IsWineHelper(const std::string& image) {
    wchar_t folder[MAX_PATH] = {};
    const UINT size = GetWindowsDirectoryW(folder, MAX_PATH);
    const std::wstring windows = std::wstring(folder, size) + L"\\";
    const std::wstring path = Widen(image);
    return size != 0 && path.size() > windows.size() &&
           CompareStringOrdinal(path.c_str(), static_cast<int>(windows.size()), windows.c_str(),
                                static_cast<int>(windows.size()), TRUE) == CSTR_EQUAL;
}

// The path of an open file, without the "\\?\" that the call puts first.
std::string FileOf(HANDLE file) {
    wchar_t path[MAX_PATH * 4] = {};
    const DWORD size = GetFinalPathNameByHandleW(file, path, static_cast<DWORD>(std::size(path)), VOLUME_NAME_DOS);
    if (size == 0 || size >= std::size(path)) return "";
    std::wstring name(path, size);
    if (name.rfind(L"\\\\?\\", 0) == 0) name.erase(0, 4);
    return Narrow(name);
}

std::string Hex(DWORD v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08lX", static_cast<unsigned long>(v));
    return buf;
}

}  // namespace

Debuggee::~Debuggee() { Kill(); }

bool Debuggee::Start(const std::string& exe, const std::string& workDir, const std::string& arguments) {
    thread_ = std::thread(&Debuggee::Loop, this, exe, workDir, arguments);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!started_ && !failed_ && std::chrono::steady_clock::now() < until) Sleep(10);
    if (!started_ && !failed_) {
        std::lock_guard<std::mutex> lock(mu_);
        error_ = "CreateProcess did not return within 10 s";
    }
    return started_;
}

void Debuggee::Loop(std::string exe, std::string workDir, std::string arguments) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::wstring wexe = Widen(exe);
    std::wstring cmd = L"\"" + wexe + L"\"";
    if (!arguments.empty()) cmd += L" " + Widen(arguments);
    std::wstring wdir = Widen(workDir);
    if (!CreateProcessW(wexe.c_str(), cmd.data(), nullptr, nullptr, FALSE, DEBUG_PROCESS,
                        nullptr, wdir.empty() ? nullptr : wdir.c_str(), &si, &pi)) {
        std::lock_guard<std::mutex> lock(mu_);
        error_ = "CreateProcess failed with " + std::to_string(GetLastError()) + " for " + exe;
        failed_ = true;
        return;
    }
    CloseHandle(pi.hThread);
    process_ = pi.hProcess;
    pid_ = pi.dwProcessId;
    started_ = true;

    while (!exited_) {
        DEBUG_EVENT ev{};
        if (!WaitForDebugEvent(&ev, 100)) continue;
        DWORD answer = DBG_CONTINUE;
        const bool program = ev.dwProcessId == pi.dwProcessId;
        switch (ev.dwDebugEventCode) {
        case OUTPUT_DEBUG_STRING_EVENT: {
            if (!program) break;  // the trace is the program's own
            const auto& s = ev.u.DebugString;
            // The length counts the terminating NUL; cut at the first NUL in
            // any case so a wrong length cannot smuggle garbage into a line.
            std::string line;
            if (s.fUnicode) {
                std::wstring w(s.nDebugStringLength, L'\0');
                SIZE_T got = 0;
                ReadProcessMemory(pi.hProcess, s.lpDebugStringData, w.data(),
                                  w.size() * sizeof(wchar_t), &got);
                w.resize(got / sizeof(wchar_t));
                line = Narrow(w.substr(0, w.find(L'\0')));
            } else {
                std::string raw(s.nDebugStringLength, '\0');
                SIZE_T got = 0;
                ReadProcessMemory(pi.hProcess, s.lpDebugStringData, raw.data(), raw.size(), &got);
                raw.resize(got);
                line = FromAnsi(raw.substr(0, raw.find('\0')));
            }
            std::lock_guard<std::mutex> lock(mu_);
            lines_.push_back(std::move(line));
            break;
        }
        case EXCEPTION_DEBUG_EVENT: {
            const auto& x = ev.u.Exception;
            DWORD code = x.ExceptionRecord.ExceptionCode;
            if (code == EXCEPTION_BREAKPOINT &&
                exitLoads_.OnBreakpoint(ev.dwProcessId, ev.dwThreadId, x.ExceptionRecord.ExceptionAddress))
                break;
            if (!IsBreakpoint(code)) {
                answer = DBG_EXCEPTION_NOT_HANDLED;
                if (program && !x.dwFirstChance) {
                    std::lock_guard<std::mutex> lock(mu_);
                    if (crash_.empty()) crash_ = "unhandled exception " + Hex(code);
                }
            }
            break;
        }
        case CREATE_PROCESS_DEBUG_EVENT: {
            const auto& created = ev.u.CreateProcessInfo;
            exitLoads_.Attach(ev.dwProcessId, created.hProcess);
            if (program) imageBase_ = reinterpret_cast<uint64_t>(created.lpBaseOfImage);
            if (!program) {
                // Its parameters are in place before its first instruction runs.
                ChildProcess child;
                child.pid = ev.dwProcessId;
                child.image = ImageOf(created.hProcess);
                child.commandLine = ParameterOf(created.hProcess, kCommandLineAt);
                std::lock_guard<std::mutex> lock(mu_);
                if (!IsWineHelper(child.image)) children_.push_back(child);
            }
            if (created.hFile) CloseHandle(created.hFile);
            break;
        }
        case LOAD_DLL_DEBUG_EVENT: {
            LoadedDll dll;
            dll.pid = ev.dwProcessId;
            if (ev.u.LoadDll.hFile) {
                dll.path = FileOf(ev.u.LoadDll.hFile);
                CloseHandle(ev.u.LoadDll.hFile);
            }
            std::lock_guard<std::mutex> lock(mu_);
            dlls_.push_back(std::move(dll));
            break;
        }
        case EXIT_PROCESS_DEBUG_EVENT:
            if (program) {
                exitCode_ = ev.u.ExitProcess.dwExitCode;
                exited_ = true;
            } else {
                std::lock_guard<std::mutex> lock(mu_);
                for (ChildProcess& child : children_) {
                    if (child.pid != ev.dwProcessId || child.exited) continue;
                    child.exited = true;
                    child.exitCode = ev.u.ExitProcess.dwExitCode;
                }
            }
            break;
        default:
            break;
        }
        ContinueDebugEvent(ev.dwProcessId, ev.dwThreadId, answer);
    }
}

std::vector<std::string> Debuggee::TraceLines() const {
    std::lock_guard<std::mutex> lock(mu_);
    return lines_;
}

std::vector<ChildProcess> Debuggee::Children() const {
    std::lock_guard<std::mutex> lock(mu_);
    return children_;
}

std::string Debuggee::CurrentFolder() const { return process_ ? ParameterOf(process_, kCurrentFolderAt) : ""; }

bool Debuggee::Read(uint64_t address, void* into, size_t bytes) const {
    SIZE_T got = 0;
    return process_ && ReadProcessMemory(process_, reinterpret_cast<const void*>(address), into, bytes, &got) &&
           got == bytes;
}

std::vector<LoadedDll> Debuggee::LoadedDlls() const {
    std::lock_guard<std::mutex> lock(mu_);
    return dlls_;
}

std::string Debuggee::Crash() const {
    std::lock_guard<std::mutex> lock(mu_);
    return crash_;
}

std::string Debuggee::Error() const {
    std::lock_guard<std::mutex> lock(mu_);
    return error_;
}

bool Debuggee::WaitExit(DWORD ms) const {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!exited_ && std::chrono::steady_clock::now() < until) Sleep(10);
    return exited_;
}

void Debuggee::Kill() {
    if (started_ && !exited_ && process_) TerminateProcess(process_, 0xDEAD);
    if (thread_.joinable()) thread_.join();
    if (process_) {
        CloseHandle(process_);
        process_ = nullptr;
    }
}

}  // namespace e2e
