// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Runs Quarnel.exe as a debuggee so that every trace line it sends reaches the
// driver, exactly and in order. Windows delivers a debug event only to the
// thread that created the debuggee, so one thread starts the program and then
// runs the debug loop until the program ends. The processes the program
// starts are debugged too, so that the driver sees each of them start, with
// its command line, and end, with its exit code (Wine starts even an
// elevated one as the program's child).
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "exit_loads.h"

namespace e2e {

// A process that the program started.
struct ChildProcess {
    DWORD pid = 0;
    std::string image;        // the program file's path
    std::string commandLine;  // as the process received it
    bool exited = false;
    DWORD exitCode = 0;
};

// A DLL that one of the processes mapped, by the file it was mapped from.
struct LoadedDll {
    DWORD pid = 0;
    std::string path;  // empty where the debug event names no file
};

class Debuggee {
public:
    Debuggee() = default;
    Debuggee(const Debuggee&) = delete;
    Debuggee& operator=(const Debuggee&) = delete;
    ~Debuggee();

    // Each process, the program and those it starts, loads these DLLs by name
    // as it exits (exit_loads.h). Before Start.
    void LoadAtExit(std::vector<ExitLoad> loads) { exitLoads_.Set(std::move(loads)); }
    std::vector<ExitLoadResult> ExitLoadResults() const { return exitLoads_.Results(); }
    std::vector<std::string> ExitLoadProblems() const { return exitLoads_.Problems(); }

    // Starts exe with workDir as its current folder and the given arguments.
    // Returns false (with Error() set) when the process could not be created
    // within 10 s.
    bool Start(const std::string& exe, const std::string& workDir, const std::string& arguments = "");

    // The lines in UTF-8. A line arrives in the ANSI code page (Wine gives
    // even OutputDebugStringW's text so) and is read with it; a line that
    // arrives as UTF-16 is read as such.
    std::vector<std::string> TraceLines() const;
    DWORD ProcessId() const { return pid_; }
    // Where the program's image lies in its process, once the debugger has
    // seen it start (0 before); and a read of the program's memory.
    uint64_t ImageBase() const { return imageBase_; }
    bool Read(uint64_t address, void* into, size_t bytes) const;
    // The program's current folder, as its process parameters hold it now;
    // empty when they cannot be read.
    std::string CurrentFolder() const;
    std::vector<ChildProcess> Children() const;
    // Every DLL mapped into the program or a process it started, in order.
    std::vector<LoadedDll> LoadedDlls() const;
    bool Exited() const { return exited_; }
    DWORD ExitCode() const { return exitCode_; }
    // Set when the program died of an exception that nothing handled.
    std::string Crash() const;
    std::string Error() const;

    // Waits for the process to end on its own; false on timeout.
    bool WaitExit(DWORD ms) const;
    // Ends the process if it still runs and joins the debug thread.
    void Kill();

private:
    void Loop(std::string exe, std::string workDir, std::string arguments);

    std::thread thread_;
    mutable std::mutex mu_;
    std::vector<std::string> lines_;
    std::vector<ChildProcess> children_;
    std::vector<LoadedDll> dlls_;
    std::string crash_;
    std::string error_;
    std::atomic<bool> started_{false};
    std::atomic<bool> failed_{false};
    std::atomic<bool> exited_{false};
    std::atomic<DWORD> pid_{0};
    std::atomic<uint64_t> imageBase_{0};
    std::atomic<DWORD> exitCode_{0};
    HANDLE process_ = nullptr;
    ExitLoads exitLoads_;
};

}  // namespace e2e
