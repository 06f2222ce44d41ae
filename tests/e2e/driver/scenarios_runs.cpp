// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Runs that end well: the files, the title list, the trace, the controls.
#include "scenario_common.h"

#include <psapi.h>

#include <algorithm>
#include <cstdio>

namespace e2e {

namespace {

Bytes Repeat(const std::string& s, size_t times) {
    Bytes b;
    for (size_t i = 0; i < times; ++i) b.insert(b.end(), s.begin(), s.end());
    return b;
}

void FullRun(Checks& c, const Env& env) {
    std::vector<Entry> entries = MixedEntries();
    Bytes archive = BuildBig4(entries);
    InstallGame(archive);
    std::string maps = MapsFolder();
    // Old content longer than the new must not survive.
    MakeDirs(maps + "MAP_MP_COOP_s01_test");
    WriteFileBytes(OutputPath(entries[1], maps), Repeat("stale ", 1000));
    WriteFileBytes(kModStr, Repeat("stale list\r\n", 500));

    App app(c, env);
    app.Launch(kWorkDir);
    app.WaitStatus(kReady, 5000);
    c.ExpectEq("maps folder field", app.Text(app.Control(kMapsPath)), maps);
    app.Click(app.Control(kExtractBtn));
    app.WaitStatus(kDone, kRunMs);
    app.Settle();

    int n = static_cast<int>(entries.size());
    c.ExpectLines("trace", app.Trace(), ExpectedRunTrace(kArchive, archive.size(), entries, maps));
    ExpectFiles(c, entries, maps);
    ExpectMapsTree(c, entries, maps);
    ExpectGoldenModStr(c, env, kModStr);
    ExpectProgress(app, c, 0, n - 1, n - 1);
    ExpectUnlocked(app, c, "after the run");
    ExpectNoErrorBox(app, c);
    app.Screenshot("done");

    // A second run starts from nothing and leaves the same files.
    std::vector<std::string> once = app.Trace();
    app.Click(app.Control(kExtractBtn));
    if (!app.WaitFor([&] { return app.Trace().size() >= 2 * once.size(); }, kRunMs))
        throw Abort{"the second run did not finish"};
    app.WaitStatus(kDone, 5000);
    app.Settle();
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    c.ExpectLines("trace of two runs", app.Trace(), twice);
    ExpectFiles(c, entries, maps);
    ExpectGoldenModStr(c, env, kModStr);
    app.Close();
}

// Hundreds of entries keep the first run going while the driver edits the
// archive field and starts a second run from inside it.
void EditDuringRun(Checks& c, const Env& env) {
    const int n = 1500;
    std::vector<Entry> entries = BulkEntries(n);
    Bytes archive = BuildBig4(entries);
    InstallGame(archive);
    const std::string second = "C:\\game2\\Data\\MapsCampaign.big";
    MakeDirs("C:\\game2\\Data");
    WriteFileBytes(second, archive);
    std::string maps = MapsFolder();

    App app(c, env);
    int posAtRelease = ReleaseInTheMiddleOfARun(app, second, n);
    std::printf("  controls released at entry %d of %d\n", posAtRelease, n);
    ExpectUnlocked(app, c, "after the edit in the middle of the run");
    app.Click(app.Control(kExtractBtn));

    std::vector<std::string> first = ExpectedRunTrace(kArchive, archive.size(), entries, maps);
    std::vector<std::string> inner = ExpectedRunTrace(second, archive.size(), entries, maps);
    bool ended = app.WaitFor(
        [&] { return app.Trace().size() >= first.size() + inner.size(); }, 4 * kRunMs);
    if (!ended) throw Abort{"the two runs did not finish"};
    app.WaitStatus(kDone, 5000);
    app.Settle();

    // The second run sits whole between two entries of the first.
    std::vector<std::string> got = app.Trace();
    auto nested = std::find(got.begin() + 1, got.end(), "BIG4 -> Initializing Extraction...");
    size_t at = static_cast<size_t>(nested - got.begin());
    c.Check(at < got.size(), "a second run started");
    c.Check(at < first.size() && got[at - 1] == "BIG4 -> Freeing memory.",
            "the second run starts after an entry of the first is done");
    std::vector<std::string> want(first.begin(), first.begin() + std::min(at, first.size()));
    want.insert(want.end(), inner.begin(), inner.end());
    want.insert(want.end(), first.begin() + std::min(at, first.size()), first.end());
    c.ExpectLines("nested trace", got, want);

    ExpectFiles(c, entries, maps);
    ExpectMapsTree(c, entries, maps);
    // Both runs read the field at their end, after the edit.
    ExpectGoldenModStr(c, env, "C:\\game2\\Data\\mod.str");
    c.Check(!FileExists(kModStr), "no mod.str beside the first archive");
    ExpectProgress(app, c, 0, n - 1, n - 1);
    ExpectUnlocked(app, c, "after both runs");
    ExpectNoErrorBox(app, c);
    app.Close();
}

void UnsafeNames(Checks& c, const Env& env) {
    struct Row {
        const char* name;
        const char* out;
        bool written;
    };
    const Row rows[] = {
        {"data\\maps\\official\\..\\escape.txt", "<M>..\\escape.txt", false},
        {"\\rooted.txt", "\\rooted.txt", false},
        {"/slashed.txt", "/slashed.txt", false},
        {"C:\\drive.txt", "C:\\drive.txt", false},
        {"data\\maps\\official\\camp_s02_ok\\a/../../../up.txt",
         "<M>MAP_MP_COOP_s02_ok\\a/../../../up.txt", false},
        {"data\\maps\\official\\camp_s02_ok\\camp_s02_ok.map",
         "<M>MAP_MP_COOP_s02_ok\\MAP_MP_COOP_s02_ok.map", true},
        // ".." inside a name is not a ".." component.
        {"data\\maps\\official\\camp_s02_ok\\..name.txt", "<M>MAP_MP_COOP_s02_ok\\..name.txt",
         true},
        // Relative to the current folder, beside the program: never written.
        {"dwmapi.dll", "dwmapi.dll", false},
        {"sub\\planted.dll", "sub\\planted.dll", false},
        {"data\\other\\camp_s02_ok.ini", "data\\other\\MAP_MP_COOP_s02_ok.ini", false},
        // A device, and a name Windows would write without its dot.
        {"data\\maps\\official\\camp_s02_ok\\NUL.map", "<M>MAP_MP_COOP_s02_ok\\NUL.map", false},
        {"data\\maps\\official\\camp_s02_ok\\dotted.\\x.txt", "<M>MAP_MP_COOP_s02_ok\\dotted.\\x.txt", false},
    };
    std::vector<Entry> entries;
    for (const Row& r : rows) {
        Entry e;
        e.name = r.name;
        e.stored = BytesOf(std::string("content of ") + r.name);
        e.expected = e.stored;
        e.out = r.out;
        e.written = r.written;
        entries.push_back(e);
    }
    Bytes archive = BuildBig4(entries);
    InstallGame(archive);
    std::string maps = MapsFolder();

    App app(c, env);
    app.Launch(kWorkDir);
    app.WaitStatus(kReady, 5000);
    app.Click(app.Control(kExtractBtn));
    app.WaitStatus(kDone, kRunMs);
    app.Settle();
    c.ExpectLines("trace", app.Trace(), ExpectedRunTrace(kArchive, archive.size(), entries, maps));
    ExpectFiles(c, entries, maps);
    ExpectMapsTree(c, entries, maps);
    for (const char* escaped : {"Red Alert 3\\escape.txt", "Red Alert 3\\up.txt"})
        c.Check(!FileExists(AppDataFolder() + "\\" + escaped), std::string("not written: ") + escaped);
    for (const char* rooted : {"C:\\rooted.txt", "C:\\slashed.txt", "C:\\drive.txt"})
        c.Check(!FileExists(rooted), std::string("not written: ") + rooted);
    c.ExpectLines("the current folder", ListNames(kWorkDir), {});
    ExpectGoldenModStr(c, env, kModStr);
    ExpectNoErrorBox(app, c);
    app.Close();
}

// Seven stored bytes that declare 4 GiB and stop at once: the file gets its
// 4 GiB as zeros, which neither the program's memory holds nor, where the
// file system keeps sparse files, the disk; the entry after it is written.
void DeclaresFourGiB(Checks& c, const Env& env) {
    std::vector<Entry> entries(2);
    Entry& huge = entries[0];
    huge.name = "data\\maps\\official\\camp_s01_huge\\huge.map";
    huge.stored = {0x90, 0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFC};  // 4-byte sizes, 0xFFFFFFFF; stop
    huge.out = "<M>MAP_MP_COOP_s01_huge\\huge.map";
    huge.usize = 0xFFFFFFFFu;
    huge.decoded = 0;
    Entry& after = entries[1];
    after.name = "data\\maps\\official\\camp_s01_huge\\after.txt";
    after.stored = after.expected = BytesOf("written after it");
    after.out = "<M>MAP_MP_COOP_s01_huge\\after.txt";
    Bytes archive = BuildBig4(entries);
    InstallGame(archive);
    const std::string maps = MapsFolder();

    App app(c, env);
    app.Launch(kWorkDir);
    app.WaitStatus(kReady, 5000);
    app.Click(app.Control(kExtractBtn));
    app.WaitStatus(kDone, kRunMs);
    app.Settle();
    c.ExpectLines("trace", app.Trace(), ExpectedRunTrace(kArchive, archive.size(), entries, maps));
    ExpectFiles(c, {after}, maps);

    const std::wstring path = Widen(OutputPath(huge, maps));
    WIN32_FILE_ATTRIBUTE_DATA data{};
    c.Check(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) != 0, "the file is there");
    c.ExpectEq("its size", (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow, 0xFFFFFFFFll);
    // The room it takes: Windows tells it for a sparse file by the compressed
    // size, Wine (whose compressed size is the file's size) by the allocation.
    DWORD high = 0;
    const DWORD low = GetCompressedFileSizeW(path.c_str(), &high);
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    FILE_STANDARD_INFO standard{};
    GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard);
    const long long room = std::min((static_cast<long long>(high) << 32) | low, standard.AllocationSize.QuadPart);
    c.Check(room < (1 << 20), "its zeros take no room on the disk: " + std::to_string(room) + " bytes");
    unsigned char last = 0xEE;
    DWORD got = 0;
    LARGE_INTEGER at{};
    at.QuadPart = 0xFFFFFFFEll;
    c.Check(file != INVALID_HANDLE_VALUE && SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
                ReadFile(file, &last, 1, &got, nullptr) && got == 1 && last == 0,
            "its last byte reads zero");
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);

    // Wine reads the counters of another process from its /proc status.
    PROCESS_MEMORY_COUNTERS memory{};
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, app.Debuggee().ProcessId());
    c.Check(process != nullptr && GetProcessMemoryInfo(process, &memory, sizeof memory) != 0,
            "the program's memory counters");
    if (process != nullptr) CloseHandle(process);
    const auto peakMiB = static_cast<long long>(memory.PeakWorkingSetSize >> 20);
    c.Check(memory.PeakWorkingSetSize > 0 && peakMiB < 256,
            "the program's peak working set stays small: " + std::to_string(peakMiB) + " MiB");
    ExpectNoErrorBox(app, c);
    app.Close();
}

// The fixture maker's sample: real-sized compressed maps next to plain files.
void SampleArchive(Checks& c, const Env& env) {
    if (env.sampleDir.empty()) throw Abort{"no sample archive given (mkbig sample, --sample DIR)"};
    Bytes archive;
    if (!ReadFileBytes(env.sampleDir + "\\MapsCampaign.big", archive))
        throw Abort{"cannot read the sample archive in " + env.sampleDir};
    InstallGame(archive);
    std::string maps = MapsFolder();
    std::string tree = env.sampleDir + "\\tree";
    std::vector<std::string> want = ListFiles(tree);
    if (want.empty()) throw Abort{"the sample tree is empty: " + tree};

    App app(c, env);
    app.Launch(kWorkDir);
    app.WaitStatus(kReady, 5000);
    app.Click(app.Control(kExtractBtn));
    app.WaitStatus(kDone, 4 * kRunMs);
    app.Settle();

    c.ExpectLines("files under the maps folder", ListFiles(maps.substr(0, maps.size() - 1)), want);
    for (const std::string& rel : want) {
        Bytes got, expected;
        ReadFileBytes(tree + "\\" + rel, expected);
        c.Check(ReadFileBytes(maps + rel, got) && got == expected, "output file differs: " + rel);
    }
    ExpectGoldenModStr(c, env, kModStr);
    std::vector<std::string> trace = app.Trace();
    long long saved = std::count(trace.begin(), trace.end(), "BIG4 -> Saving file.");
    c.ExpectEq("files saved by the run", saved, static_cast<long long>(want.size()));
    for (const std::string& line : trace)
        c.Check(line.find("Warning") == std::string::npos, "unexpected trace line: " + line);
    int n = static_cast<int>(want.size());
    ExpectProgress(app, c, 0, n - 1, n - 1);
    ExpectUnlocked(app, c, "after the run");
    app.Close();
}

}  // namespace

void AddRunScenarios(std::vector<Scenario>& v) {
    v.push_back({"full-run", FullRun});
    v.push_back({"edit-during-run", EditDuringRun});
    v.push_back({"unsafe-names", UnsafeNames});
    v.push_back({"sample-archive", SampleArchive});
    v.push_back({"declares-4gib", DeclaresFourGiB});
    Conditions ordinary;
    ordinary.ordinaryUser = true;
    v.push_back({"full-run-ordinary-user", FullRun, ordinary});
    // Wine under a C locale creates no file whose name is outside ASCII: the
    // temporary names must not need one.
    Conditions plainC;
    plainC.locale = "C";
    plainC.codePage = 1252;
    plainC.unicodeFileNames = false;
    v.push_back({"full-run-locale-c", FullRun, plainC});
}

}  // namespace e2e
