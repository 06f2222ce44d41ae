// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Makes each debugged process load DLLs by name as it exits, the way code
// inside a program (a dialog, the theme, the shell) loads a DLL by name long
// after the program started: where does such a load find its DLL?
//
// When a process's thread enters ntdll's RtlExitUserProcess (which ExitProcess
// and the return from WinMain both reach, after all of the program's own code
// ran), a breakpoint stops it there. The debugger then makes that thread call,
// for each DLL in turn, GetModuleHandleW (was it loaded already?),
// LoadLibraryExW with the given flags, and GetModuleFileNameW on what it
// loaded (or GetLastError), each returning to a breakpoint of the hook's own;
// then the thread goes on from RtlExitUserProcess as if nothing happened.
// Runs on the debug loop's thread; Results and Problems on any.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace e2e {

struct ExitLoad {
    std::string dll;  // as LoadLibraryExW gets it: a bare name or a path
    DWORD flags = 0;
};

// What one load found in one process.
struct ExitLoadResult {
    DWORD pid = 0;
    std::string dll;
    DWORD flags = 0;
    bool loadedBefore = false;  // GetModuleHandleW found a module of that name already
    std::string path;           // the file of the module it loaded; empty when the load failed
    DWORD error = 0;            // GetLastError after a failed load
};

class ExitLoads {
public:
    ExitLoads();
    ~ExitLoads();
    ExitLoads(const ExitLoads&) = delete;
    ExitLoads& operator=(const ExitLoads&) = delete;

    // Before the debuggee starts.
    void Set(std::vector<ExitLoad> loads) { loads_ = std::move(loads); }

    // On a process's CREATE_PROCESS_DEBUG_EVENT, while it is stopped before
    // its first instruction: sets the breakpoint and writes the names into it.
    void Attach(DWORD pid, HANDLE process);
    // On a breakpoint; true when it was one of the hook's and the thread has
    // been set to go on (answer DBG_CONTINUE).
    bool OnBreakpoint(DWORD pid, DWORD tid, const void* address);

    std::vector<ExitLoadResult> Results() const;
    // What kept the hook from doing its work in some process.
    std::vector<std::string> Problems() const;

private:
    struct Process;
    void Next(Process& p);
    void Returned(Process& p, uint64_t value);
    bool Call(Process& p, uint64_t function, uint64_t a, uint64_t b, uint64_t c);
    void Problem(const std::string& what);

    std::vector<ExitLoad> loads_;
    std::map<DWORD, std::unique_ptr<Process>> processes_;
    mutable std::mutex mu_;
    std::vector<ExitLoadResult> results_;
    std::vector<std::string> problems_;
};

}  // namespace e2e
