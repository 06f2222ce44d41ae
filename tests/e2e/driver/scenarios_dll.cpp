// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// DLL loading: a DLL planted beside the program; what runs before WinMain.
#include "scenario_common.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <utility>

namespace e2e {

namespace {

const std::string kDownloads = "C:\\Downloads\\";

void CopyInto(const std::string& from, const std::string& to) {
    if (!CopyFileW(Widen(from).c_str(), Widen(to).c_str(), FALSE))
        throw Abort{"cannot copy " + from + " to " + to + " (" + std::to_string(GetLastError()) + ")"};
}

// Wine's own DLL comes before a native one of the same name unless told
// otherwise: "native,builtin" for the program (AppDefaults), read by each of
// its processes as it starts, makes Wine take the first DLL of that name that
// the search finds, as Windows does. (WINEDLLOVERRIDES does the same, but one
// set in the driver's environment does not reach the processes it starts.)
void PreferNativeDlls(const std::string& program, const std::vector<std::wstring>& dlls) {
    const std::wstring path = L"Software\\Wine\\AppDefaults\\" + Widen(program) + L"\\DllOverrides";
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        throw Abort{"cannot create HKCU\\" + Narrow(path)};
    const wchar_t order[] = L"native,builtin";
    for (const std::wstring& dll : dlls)
        RegSetValueExW(key, dll.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(order), sizeof order);
    RegCloseKey(key);
}

bool SamePath(const std::string& a, const std::string& b) {
    return lstrcmpiW(Widen(a).c_str(), Widen(b).c_str()) == 0;
}

// What the CryptoAPI and the system's random number generators load: libssp's
// canary setup (CryptAcquireContextA) before WinMain, RtlGenRandom's import
// (forwarded to cryptbase.dll) as the program starts, and BCryptGenRandom.
const std::vector<std::string> kCryptoDlls = {"crypt32.dll", "cryptsp.dll", "rsaenh.dll", "cryptbase.dll",
                                              "bcrypt.dll"};

// DLLs that Wine 8 builds to prefer a native copy, with no override: SHELL32
// loads shcore.dll, comdlg32 compstui.dll (through winspool.drv).
const std::vector<std::string> kPreferredByWine = {"shcore.dll", "compstui.dll"};

// The DLLs that process pid mapped from folder, but the one named `except`.
std::vector<std::string> DllsFrom(const std::vector<LoadedDll>& loaded, DWORD pid, const std::string& folder,
                                  const std::string& except) {
    std::vector<std::string> from;
    for (const LoadedDll& dll : loaded) {
        const size_t slash = dll.path.rfind('\\');
        if (dll.pid != pid || slash == std::string::npos) continue;
        if (SamePath(dll.path.substr(0, slash + 1), folder) && !SamePath(dll.path, folder + except))
            from.push_back(dll.path);
    }
    return from;
}

// A DLL left beside the program (a player runs it from the Downloads
// folder) under the name of one that code inside the program loads by name
// after it started (dwmapi.dll, which the theme and the shell load) must not
// load into the window, nor into the copy that writes the title list (as
// administrator, on Windows): WinMain restricts the DLL search to System32
// first thing.
//
// Nothing that runs inside Quarnel.exe under Wine loads a DLL by name after
// WinMain; on Windows, the folder dialog, the theme and the shell do. So the
// driver stops each process as it exits (in RtlExitUserProcess, after all of
// the program's own code) and makes it load dwmapi.dll by name there
// (exit_loads.h). Wine is told to prefer a DLL it finds on the search path
// to its own, as Windows takes the first it finds (PreferNativeDlls). The
// control, oleacc.dll, is planted the same way and loaded with the program's
// folder searched first: it must load from there and leave its marker, so a
// planted dwmapi.dll would have loaded had that folder been searched.
//
// The DLLs of the CryptoAPI and of the random number generators are planted
// too, with the same preference: none may be mapped into either process, nor
// into the title-list mode started on its own, which writes mod.str. The
// driver sees every DLL that a process maps (LOAD_DLL_DEBUG_EVENT), before
// WinMain and after, whether or not its DllMain ran.
//
// shcore.dll and compstui.dll are planted with no override: Wine 8 prefers
// a native copy of these two by itself. SHELL32 loads shcore.dll, and
// comdlg32 loads compstui.dll through winspool.drv, so both would load from
// the program's folder had the program imported these two DLLs at its start;
// it delay-loads them, after the restriction. The window opens the archive's
// Browse dialog, so that comdlg32 really loads.
//
// Wine cannot show the rest: it ignores DependentLoadFlags and loads the
// import table's DLLs, and those that their initialisers load, from the
// program's folder under such an override before WinMain runs (Common
// Controls loads uxtheme.dll so, which is therefore not planted); and it
// resolves the delay-loaded DLLs of its own DLLs without the restriction.
void PlantedDll(Checks& c, const Env& env) {
    if (env.exeNotElevated.empty()) throw Abort{"no --exe-not-elevated program given"};
    if (env.plantedDll.empty()) throw Abort{"no --planted-dll given"};
    std::vector<Entry> entries = MixedEntries();
    InstallGame(BuildBig4(entries));
    MakeDirs(kDownloads);
    const std::string program = kDownloads + "Quarnel.exe";
    CopyInto(env.exeNotElevated, program);
    CopyInto(env.plantedDll, kDownloads + "dwmapi.dll");
    CopyInto(env.plantedDll, kDownloads + "oleacc.dll");
    std::vector<std::wstring> preferred = {L"dwmapi", L"oleacc"};
    for (const std::string& dll : kCryptoDlls) {
        CopyInto(env.plantedDll, kDownloads + dll);
        preferred.push_back(Widen(dll.substr(0, dll.size() - 4)));
    }
    PreferNativeDlls("Quarnel.exe", preferred);
    for (const std::string& dll : kPreferredByWine) CopyInto(env.plantedDll, kDownloads + dll);

    Env downloaded = env;
    downloaded.exe = program;
    App app(c, downloaded);
    app.Debuggee().LoadAtExit({
        // The program's folder, then System32 for the DLL's own imports: the
        // search that a load without the restriction starts with.
        {.dll = "oleacc.dll", .flags = LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32},
        {.dll = "dwmapi.dll"},
    });
    app.Launch(kWorkDir);
    app.WaitStatus(kReady, 5000);
    ProtectFolder(env, kGameDir);
    app.SetText(app.Control(kBigPath), "");
    app.WaitStatus(kAwaiting, 5000);
    app.SetText(app.Control(kBigPath), kArchive);
    app.WaitStatus(kReady, 5000);
    std::string text;
    app.PressOk(RunUntilModStrBox(app, c, text, {.launch = false}));
    app.WaitStatus(kReady, 5000);
    app.Click(app.Control(kBigBrowseBtn));
    HWND dialog = nullptr;
    if (!app.WaitFor([&] { return (dialog = app.OtherWindow()) != nullptr; }, 10000))
        throw Abort{"the archive's Browse dialog did not open within 10 s"};
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    if (!app.WaitFor([&] { return !IsWindow(dialog); }, 10000)) throw Abort{"the Browse dialog stayed open"};
    app.Close();
    ExpectFiles(c, entries, MapsFolder());

    std::vector<ChildProcess> children = app.Debuggee().Children();
    c.ExpectEq("processes the program started", static_cast<long long>(children.size()), 1);
    if (children.size() != 1) return;
    c.Check(SamePath(children[0].image, program), "the program started itself, not " + children[0].image);
    c.Check(children[0].commandLine.find("--save-title-list") != std::string::npos,
            "it started the title-list mode: " + children[0].commandLine);
    for (const std::string& problem : app.Debuggee().ExitLoadProblems()) c.Check(false, "exit hook: " + problem);

    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    const std::string systemDwmapi = Narrow(system) + "\\dwmapi.dll";
    const std::vector<std::string> markers = ListNames(kDownloads);
    const auto marked = [&](const std::string& dll, DWORD pid) {
        return std::count(markers.begin(), markers.end(), dll + "." + std::to_string(pid) + ".loaded") == 1;
    };
    const std::vector<ExitLoadResult> results = app.Debuggee().ExitLoadResults();
    const std::pair<DWORD, std::string> processes[] = {{app.Debuggee().ProcessId(), "the window"},
                                                      {children[0].pid, "the title-list copy"}};
    for (const auto& [pid, who] : processes) {
        std::vector<ExitLoadResult> own;
        for (const ExitLoadResult& r : results)
            if (r.pid == pid) own.push_back(r);
        c.ExpectEq(who + ": loads made as it exited", static_cast<long long>(own.size()), 2);
        if (own.size() != 2) continue;
        const ExitLoadResult& control = own[0];
        const ExitLoadResult& planted = own[1];
        c.Check(!control.loadedBefore && !planted.loadedBefore,
                who + ": oleacc.dll and dwmapi.dll were not loaded before, so the loads prove something");
        c.Check(SamePath(control.path, kDownloads + "oleacc.dll") && marked("oleacc.dll", pid),
                who + ": oleacc.dll from the program's folder loads there and leaves its marker (the control), "
                "got \"" + control.path + "\", error " + std::to_string(control.error));
        c.Check(SamePath(planted.path, systemDwmapi),
                who + ": dwmapi.dll by name comes from " + systemDwmapi + ", got \"" + planted.path +
                "\", error " + std::to_string(planted.error));
        c.Check(!marked("dwmapi.dll", pid), who + ": the planted dwmapi.dll leaves no marker");
    }
    const std::vector<LoadedDll> loaded = app.Debuggee().LoadedDlls();
    c.Check(std::any_of(loaded.begin(), loaded.end(),
                        [&](const LoadedDll& dll) {
                            return dll.pid == app.Debuggee().ProcessId() &&
                                   SamePath(dll.path.substr(dll.path.rfind('\\') + 1), "compstui.dll");
                        }),
            "the window loaded compstui.dll, so its absence from " + kDownloads + " proves something");
    for (const auto& [pid, who] : processes) {
        for (const std::string& dll : kCryptoDlls)
            c.Check(!marked(dll, pid), who + ": the planted " + dll + " leaves no marker");
        for (const std::string& dll : kPreferredByWine)
            c.Check(!marked(dll, pid), who + ": the planted " + dll + " leaves no marker");
        c.ExpectLines(who + ": DLLs mapped from " + kDownloads + " but the control",
                      DllsFrom(loaded, pid, kDownloads, "oleacc.dll"), {});
    }

    // Both title-list modes on their own, as administrator on Windows: the
    // first writes mod.str, the second deletes it again.
    const std::string out = "C:\\out\\";
    MakeDirs(out);
    for (const std::string mode : {"--save-title-list", "--remove-title-list"}) {
        Debuggee titleList;
        if (!titleList.Start(program, kWorkDir, mode + " \"" + out + "\\\"")) throw Abort{titleList.Error()};
        if (!titleList.WaitExit(20000)) throw Abort{mode + " did not end within 20 s"};
        c.ExpectEq(mode + " on its own: exit code", static_cast<long long>(titleList.ExitCode()), 0);
        if (mode == "--save-title-list")
            ExpectGoldenModStr(c, env, out + "mod.str");
        else
            c.Check(!FileExists(out + "mod.str"), mode + " on its own deletes " + out + "mod.str");
        c.ExpectLines(mode + " on its own: DLLs mapped from " + kDownloads,
                      DllsFrom(titleList.LoadedDlls(), titleList.ProcessId(), kDownloads, ""), {});
    }
}

// Where the link placed a symbol, from the link map beside the program
// (Quarnel.map beside Quarnel.exe), whose lines give it as
// "   0x<address>   <name>"; the program's own image base is "__ImageBase".
uint64_t LinkAddress(const std::string& exe, const std::string& symbol) {
    const std::string map = exe.substr(0, exe.size() - 4) + ".map";
    Bytes bytes;
    if (!ReadFileBytes(map, bytes)) throw Abort{"cannot read the link map " + map};
    std::istringstream lines(std::string(bytes.begin(), bytes.end()));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string address, name, rest;
        if (words >> address >> name && address.rfind("0x", 0) == 0 && name == symbol &&
            (!(words >> rest) || rest == "="))
            return std::stoull(address, nullptr, 16);
    }
    throw Abort{map + " does not place " + symbol};
}

// The stack protector's canary is the program's own (src/win32_ui/startup.cpp):
// its entry point sets it before the C runtime starts, from sources that load
// no DLL. Read in two processes, it is set, its first byte is zero, and it
// differs. A smashed frame (__stack_chk_fail) and a checked call asked to
// overrun its buffer (__chk_fail), each called on a thread of its own in a
// running window, end the process at once with STATUS_STACK_BUFFER_OVERRUN,
// mapping no DLL on the way.
void StackGuard(Checks& c, const Env& env) {
    std::vector<Entry> entries = MixedEntries();
    InstallGame(BuildBig4(entries));
    MakeDirs(kWorkDir);
    const uint64_t linkedBase = LinkAddress(env.exe, "__ImageBase");
    const uint64_t guard = LinkAddress(env.exe, "__stack_chk_guard") - linkedBase;
    const std::pair<std::string, const char*> failures[] = {{"a smashed frame", "__stack_chk_fail"},
                                                            {"an overrun checked call", "__chk_fail"}};
    std::vector<uint64_t> canaries;
    for (const auto& [what, function] : failures) {
        App app(c, env);
        app.Launch(kWorkDir);
        uint64_t canary = 0;
        if (!app.Debuggee().Read(app.Debuggee().ImageBase() + guard, &canary, sizeof canary))
            throw Abort{"cannot read __stack_chk_guard"};
        char hex[24];
        std::snprintf(hex, sizeof hex, "0x%016llX", static_cast<unsigned long long>(canary));
        c.Check(canary != 0 && (canary & 0xFF) == 0, what + ": the canary is set and begins with a zero byte, got " + hex);
        canaries.push_back(canary);

        // The window maps DLLs as it draws itself (msimg32.dll under Wine): wait until it has stopped.
        app.WaitStatus(kReady, 5000);
        size_t mapped = 0;
        for (int quiet = 0, waited = 0; quiet < 10 && waited < 100; ++waited) {
            Sleep(100);
            const size_t now = app.Debuggee().LoadedDlls().size();
            quiet = now == mapped ? quiet + 1 : 0;
            mapped = now;
        }
        const uint64_t start = app.Debuggee().ImageBase() + LinkAddress(env.exe, function) - linkedBase;
        HANDLE process = OpenProcess(PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION | PROCESS_VM_OPERATION |
                                         PROCESS_VM_WRITE | PROCESS_VM_READ,
                                     FALSE, app.Debuggee().ProcessId());
        HANDLE thread = process ? CreateRemoteThread(process, nullptr, 0,
                                                     reinterpret_cast<LPTHREAD_START_ROUTINE>(start), nullptr, 0,
                                                     nullptr)
                                : nullptr;
        if (thread) CloseHandle(thread);
        if (process) CloseHandle(process);
        if (!thread) throw Abort{"cannot call " + std::string(function) + " in the program"};
        if (!app.Debuggee().WaitExit(10000)) throw Abort{what + ": the program still runs after " + function};
        c.ExpectEq(what + ": exit code", static_cast<long long>(app.Debuggee().ExitCode()),
                   static_cast<long long>(STATUS_STACK_BUFFER_OVERRUN));
        std::vector<std::string> after;
        const std::vector<LoadedDll> loaded = app.Debuggee().LoadedDlls();
        for (size_t i = mapped; i < loaded.size(); ++i) after.push_back(loaded[i].path);
        c.ExpectLines(what + ": DLLs mapped after " + function, after, {});
    }
    c.Check(canaries.size() == 2 && canaries[0] != canaries[1], "two processes have two canaries");
}

}  // namespace

void AddDllScenarios(std::vector<Scenario>& v) {
    Conditions ordinary;
    ordinary.ordinaryUser = true;
    v.push_back({"planted-dll", PlantedDll, ordinary});
    v.push_back({"stack-guard", StackGuard});
}

}  // namespace e2e
