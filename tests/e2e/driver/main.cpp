// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// quarnel-e2e: drives the real Quarnel.exe under Wine.
//   quarnel-e2e list      one scenario a line: its name, then the conditions it
//                         runs under as attributes ("user=ordinary dpi=144")
//   quarnel-e2e run NAME --exe QUARNEL_EXE --golden MOD_STR [--exe-not-elevated EXE]
//                        [--shots DIR] [--sample DIR] [--planted-dll DLL]
// --sample names a folder with mkbig's sample archive and the tree of files
// that extracting it must produce. --exe-not-elevated names the program the
// elevation scenarios run: Quarnel.exe with an elevation query that says no.
// --planted-dll names the DLL that the scenario planted-dll puts beside it.
// Exit status 0 when every check of the scenario held, 1 otherwise.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app.h"
#include "scenarios.h"

namespace {

// The driver reads the program's windows in the screen's own pixels, whatever
// awareness Quarnel.exe declares: an unaware reader may be given coordinates
// scaled down to 96 dpi.
void BecomeDpiAware() {
    using SetContext = BOOL(WINAPI*)(HANDLE);
    auto set = e2e::SystemFunction<SetContext>("user32.dll", "SetProcessDpiAwarenessContext");
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
    if (set && set(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4)))) return;
    SetProcessDPIAware();
}

int Usage() {
    std::fprintf(stderr,
                 "usage: quarnel-e2e list\n"
                 "       quarnel-e2e run NAME --exe QUARNEL_EXE --golden MOD_STR [--exe-not-elevated EXE]\n"
                 "                           [--shots DIR] [--sample DIR] [--planted-dll DLL]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // A crash of the driver must not wait for a click on a Wine crash dialog.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    setvbuf(stdout, nullptr, _IONBF, 0);

    auto scenarios = e2e::AllScenarios();
    if (argc == 2 && std::strcmp(argv[1], "list") == 0) {
        for (const auto& s : scenarios)
            std::printf("%s%s\n", s.name.c_str(), e2e::Attributes(s.conditions).c_str());
        return 0;
    }
    if (argc < 3 || std::strcmp(argv[1], "run") != 0) return Usage();

    BecomeDpiAware();
    std::string name = argv[2];
    e2e::Env env;
    for (int i = 3; i + 1 < argc; i += 2) {
        std::string opt = argv[i];
        if (opt == "--exe") env.exe = argv[i + 1];
        else if (opt == "--golden") env.golden = argv[i + 1];
        else if (opt == "--exe-not-elevated") env.exeNotElevated = argv[i + 1];
        else if (opt == "--shots") env.shotsDir = argv[i + 1];
        else if (opt == "--sample") env.sampleDir = argv[i + 1];
        else if (opt == "--planted-dll") env.plantedDll = argv[i + 1];
        else return Usage();
    }
    if (env.exe.empty() || env.golden.empty()) return Usage();

    for (const auto& s : scenarios) {
        if (s.name != name) continue;
        e2e::Checks checks;
        env.conditions = s.conditions;
        try {
            e2e::VerifyConditions(checks, s.conditions);
            // Under the wrong conditions the scenario would prove nothing.
            if (checks.Failures().empty()) s.run(checks, env);
        } catch (const e2e::Abort& a) {
            checks.Check(false, "aborted: " + a.why);
        }
        for (const auto& f : checks.Failures()) std::printf("  FAILED: %s\n", f.c_str());
        std::printf("%s %s\n", checks.Failures().empty() ? "PASS" : "FAIL", name.c_str());
        return checks.Failures().empty() ? 0 : 1;
    }
    std::fprintf(stderr, "no scenario named %s\n", name.c_str());
    return 2;
}
