// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The stack protector's own part, in place of libssp's ssp.o: its
// constructor calls CryptAcquireContextA before WinMain, which loads the
// CryptoAPI's DLLs while the program's folder is still searched
// (docs/security.md, "Before WinMain"). Every program of this folder links
// this file as an object of its own, so that the linker takes these
// definitions before it searches libssp; libssp's checked functions
// (__memcpy_chk and the like) still come from there.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>
#include <typeinfo>

extern "C" {

// What every frame that -fstack-protector guards compares its canary with;
// QuarnelStartup sets it.
void* __stack_chk_guard = nullptr;

// mingw-w64's entry of a GUI program, which runs the constructors and WinMain.
int WinMainCRTStartup();

// libstdc++'s own, which the link's --wrap gives these names.
[[noreturn]] void __real___cxa_throw(void* object, std::type_info* type, void (*destroy)(void*));
[[noreturn]] void __real___cxa_rethrow();

}  // extern "C"

namespace {

// splitmix64's finaliser: each bit of the input reaches every bit of the result.
std::uint64_t Mix(std::uint64_t x) {
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
    return x ^ (x >> 31);
}

// What MSVC's runtime seeds its cookie from (__security_init_cookie), none of
// which loads a DLL: the time, the ids, the performance counter, and where
// the stack and the image lie, which differs per process under ASLR.
__attribute__((no_stack_protector)) std::uint64_t Canary() {
    FILETIME time;
    GetSystemTimeAsFileTime(&time);
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    std::uint64_t canary = Mix((std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
    canary = Mix(canary ^ ((std::uint64_t{GetCurrentProcessId()} << 32) | GetCurrentThreadId()));
    canary = Mix(canary ^ static_cast<std::uint64_t>(counter.QuadPart));
    canary = Mix(canary ^ reinterpret_cast<std::uintptr_t>(&counter));
    canary = Mix(canary ^ reinterpret_cast<std::uintptr_t>(&__stack_chk_guard));
    // Its first byte in memory is zero, so that a string copy running over
    // it cannot write it back.
    canary &= ~std::uint64_t{0xFF};
    return canary != 0 ? canary : 0x2F8A'61C0'97E3'5D00u;
}

// https://learn.microsoft.com/cpp/intrinsics/fastfail
// Ends the process on the spot, with no handler, no exit code of the
// program's and nothing loaded; where Windows lacks __fastfail (before 8),
// TerminateProcess does the same.
[[noreturn]] void FailFast(unsigned code) {
    if (IsProcessorFeaturePresent(PF_FASTFAIL_AVAILABLE)) __asm__ volatile("int $0x29" : : "c"(code) : "memory");
    TerminateProcess(GetCurrentProcess(), STATUS_STACK_BUFFER_OVERRUN);
    __builtin_trap();
}

}  // namespace

extern "C" {

// The program's entry point (the link's --entry): sets the canary while no
// guarded frame is live, as MSVC's mainCRTStartup does, then starts the C
// runtime. Built without a canary of its own, since it sets the one it would check.
__attribute__((no_stack_protector)) int QuarnelStartup() {
    __stack_chk_guard = reinterpret_cast<void*>(Canary());
    return WinMainCRTStartup();
}

// A guarded frame whose canary changed.
[[noreturn]] void __stack_chk_fail() { FailFast(FAST_FAIL_STACK_COOKIE_CHECK_FAILURE); }

// A checked function (__memcpy_chk, ...) asked to write past its buffer.
[[noreturn]] void __chk_fail() { FailFast(FAST_FAIL_RANGE_CHECK_FAILURE); }

// Every throw and rethrow comes through here (the link's --wrap): a frame
// that saves rbp, which the empty asm claims, and catches nothing. Under a
// debugger Wine 8 hands the frames above its exception dispatcher a wrong
// rbp, which only a frame that saved it puts right (docs/window.md).
[[noreturn]] void __wrap___cxa_throw(void* object, std::type_info* type, void (*destroy)(void*)) {
    __asm__ volatile("" : : : "rbp");
    __real___cxa_throw(object, type, destroy);
}

[[noreturn]] void __wrap___cxa_rethrow() {
    __asm__ volatile("" : : : "rbp");
    __real___cxa_rethrow();
}

}  // extern "C"
