// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "exit_loads.h"

#include "text.h"

namespace e2e {

namespace {

// ntdll and kernel32 lie at the same address in every process of a session
// (on Windows per boot, under Wine always), so the driver's own addresses of
// their functions are the debuggee's too.
uint64_t SystemAddress(const char* dll, const char* name) {
    return reinterpret_cast<uint64_t>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(dll), name)));
}

// The hook's memory in each process: the return breakpoint, then one name
// of kNameChars per load, then the buffer for GetModuleFileNameW.
constexpr size_t kNamesAt = 16;
constexpr size_t kNameChars = 520;
constexpr size_t kBufferChars = 1024;
constexpr uint8_t kInt3 = 0xCC;
// Below the stack pointer of the stopped thread, which the x64 calling
// convention leaves free: room for a return address and the shadow space.
constexpr uint64_t kStackGap = 0x200;

size_t NameAt(size_t load) { return kNamesAt + load * kNameChars * sizeof(wchar_t); }

std::string Code(DWORD error) { return " (" + std::to_string(error) + ")"; }

}  // namespace

struct ExitLoads::Process {
    DWORD pid = 0;
    HANDLE process = nullptr;  // the debug event's handle; the debug API closes it
    uint64_t memory = 0;
    size_t bufferAt = 0;
    uint8_t original = 0;      // the byte the breakpoint replaced
    bool armed = false;
    HANDLE thread = nullptr;   // the exiting thread, while the hook calls on it
    DWORD tid = 0;
    CONTEXT saved{};           // its context at the breakpoint
    size_t load = 0;
    int phase = 0;             // 0 GetModuleHandleW, 1 LoadLibraryExW, 2 GetModuleFileNameW or GetLastError
    uint64_t module = 0;
    ExitLoadResult current;
};

ExitLoads::ExitLoads() = default;

ExitLoads::~ExitLoads() {
    for (auto& [pid, p] : processes_)
        if (p->thread) CloseHandle(p->thread);
}

void ExitLoads::Problem(const std::string& what) {
    std::lock_guard<std::mutex> lock(mu_);
    problems_.push_back(what);
}

void ExitLoads::Attach(DWORD pid, HANDLE process) {
    if (loads_.empty()) return;
    auto p = std::make_unique<Process>();
    p->pid = pid;
    p->process = process;
    p->bufferAt = NameAt(loads_.size());
    const size_t bytes = p->bufferAt + kBufferChars * sizeof(wchar_t);
    void* memory = VirtualAllocEx(process, nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE);
    if (memory == nullptr) return Problem("process " + std::to_string(pid) + ": VirtualAllocEx" + Code(GetLastError()));
    p->memory = reinterpret_cast<uint64_t>(memory);
    bool written = WriteProcessMemory(process, memory, &kInt3, 1, nullptr);
    for (size_t i = 0; i < loads_.size(); ++i) {
        const std::wstring name = Widen(loads_[i].dll);
        if (name.size() >= kNameChars) return Problem("name too long: " + loads_[i].dll);
        written = written && WriteProcessMemory(process, static_cast<char*>(memory) + NameAt(i), name.c_str(),
                                                (name.size() + 1) * sizeof(wchar_t), nullptr);
    }
    auto* exit = reinterpret_cast<void*>(SystemAddress("ntdll.dll", "RtlExitUserProcess"));
    DWORD protection = 0;
    written = written && VirtualProtectEx(process, exit, 1, PAGE_EXECUTE_READWRITE, &protection) &&
              ReadProcessMemory(process, exit, &p->original, 1, nullptr) &&
              WriteProcessMemory(process, exit, &kInt3, 1, nullptr) &&
              VirtualProtectEx(process, exit, 1, protection, &protection) &&
              FlushInstructionCache(process, exit, 1);
    if (!written) return Problem("process " + std::to_string(pid) + ": setting the hook" + Code(GetLastError()));
    p->armed = true;
    processes_[pid] = std::move(p);
}

bool ExitLoads::OnBreakpoint(DWORD pid, DWORD tid, const void* address) {
    auto found = processes_.find(pid);
    if (found == processes_.end()) return false;
    Process& p = *found->second;
    const auto at = reinterpret_cast<uint64_t>(address);
    const uint64_t exit = SystemAddress("ntdll.dll", "RtlExitUserProcess");

    if (p.armed && at == exit) {
        p.armed = false;
        auto* code = reinterpret_cast<void*>(exit);
        DWORD protection = 0;
        VirtualProtectEx(p.process, code, 1, PAGE_EXECUTE_READWRITE, &protection);
        WriteProcessMemory(p.process, code, &p.original, 1, nullptr);
        VirtualProtectEx(p.process, code, 1, protection, &protection);
        FlushInstructionCache(p.process, code, 1);
        p.thread = OpenThread(THREAD_GET_CONTEXT | THREAD_SET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE, tid);
        p.tid = tid;
        p.saved.ContextFlags = CONTEXT_ALL;
        if (p.thread == nullptr || !GetThreadContext(p.thread, &p.saved)) {
            Problem("process " + std::to_string(pid) + ": the exiting thread's context" + Code(GetLastError()));
            if (p.thread) CloseHandle(p.thread);
            p.thread = nullptr;
            return true;  // the original byte is back: it exits as it would have
        }
        p.saved.Rip = exit;  // from the start of RtlExitUserProcess once the loads are done
        Next(p);
        return true;
    }
    if (p.thread != nullptr && tid == p.tid && at == p.memory) {
        alignas(16) CONTEXT c{};
        c.ContextFlags = CONTEXT_INTEGER;
        GetThreadContext(p.thread, &c);
        Returned(p, c.Rax);
        Next(p);
        return true;
    }
    return false;
}

void ExitLoads::Next(Process& p) {
    bool called = false;
    if (p.load < loads_.size()) {
        const uint64_t name = p.memory + NameAt(p.load);
        if (p.phase == 0)
            called = Call(p, SystemAddress("kernel32.dll", "GetModuleHandleW"), name, 0, 0);
        else if (p.phase == 1)
            called = Call(p, SystemAddress("kernel32.dll", "LoadLibraryExW"), name, 0, loads_[p.load].flags);
        else if (p.module != 0)
            called = Call(p, SystemAddress("kernel32.dll", "GetModuleFileNameW"), p.module, p.memory + p.bufferAt,
                          kBufferChars);
        else
            called = Call(p, SystemAddress("kernel32.dll", "GetLastError"), 0, 0, 0);
    }
    if (called) return;
    // Done, or a call could not be set up: the thread goes on exiting.
    if (!SetThreadContext(p.thread, &p.saved))
        Problem("process " + std::to_string(p.pid) + ": restoring the exiting thread" + Code(GetLastError()));
    CloseHandle(p.thread);
    p.thread = nullptr;
}

void ExitLoads::Returned(Process& p, uint64_t value) {
    switch (p.phase) {
    case 0:
        p.current = ExitLoadResult{};
        p.current.pid = p.pid;
        p.current.dll = loads_[p.load].dll;
        p.current.flags = loads_[p.load].flags;
        p.current.loadedBefore = value != 0;
        p.phase = 1;
        return;
    case 1:
        p.module = value;
        p.phase = 2;
        return;
    default:
        if (p.module != 0) {
            std::wstring path(static_cast<size_t>(value < kBufferChars ? value : kBufferChars), L'\0');
            ReadProcessMemory(p.process, reinterpret_cast<void*>(p.memory + p.bufferAt), path.data(),
                              path.size() * sizeof(wchar_t), nullptr);
            p.current.path = Narrow(path);
        } else {
            p.current.error = static_cast<DWORD>(value);
        }
        {
            std::lock_guard<std::mutex> lock(mu_);
            results_.push_back(p.current);
        }
        ++p.load;
        p.phase = 0;
        p.module = 0;
        return;
    }
}

// Points the stopped thread at function(a, b, c), returning to the hook's
// int3. The thread's own stack is used below where it stood, so that the
// call runs within the stack limits the system knows for that thread.
bool ExitLoads::Call(Process& p, uint64_t function, uint64_t a, uint64_t b, uint64_t c) {
    alignas(16) CONTEXT call = p.saved;
    call.ContextFlags = CONTEXT_CONTROL | CONTEXT_INTEGER;
    call.Rsp = ((p.saved.Rsp - kStackGap) & ~uint64_t{15}) - 8;  // as right after a call
    call.Rip = function;
    call.Rcx = a;
    call.Rdx = b;
    call.R8 = c;
    call.R9 = 0;
    if (WriteProcessMemory(p.process, reinterpret_cast<void*>(call.Rsp), &p.memory, sizeof p.memory, nullptr) &&
        SetThreadContext(p.thread, &call))
        return true;
    Problem("process " + std::to_string(p.pid) + ": calling into the exiting thread" + Code(GetLastError()));
    return false;
}

std::vector<ExitLoadResult> ExitLoads::Results() const {
    std::lock_guard<std::mutex> lock(mu_);
    return results_;
}

std::vector<std::string> ExitLoads::Problems() const {
    std::lock_guard<std::mutex> lock(mu_);
    return problems_;
}

}  // namespace e2e
