// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Runs that fail: a bad archive, a title list that cannot be written.
#include "scenario_common.h"

#include <algorithm>

namespace e2e {

namespace {

void ArchiveMissing(Checks& c, const Env& env) {
    std::vector<Entry> entries = MixedEntries();
    InstallGame(BuildBig4(entries));
    App app(c, env);
    app.Launch(kWorkDir);
    app.WaitStatus(kReady, 5000);
    DeleteFileW(Widen(kArchive).c_str());
    app.Click(app.Control(kExtractBtn));
    app.WaitStatus(kArchiveError, kRunMs);
    app.Settle();
    c.ExpectLines("trace", app.Trace(),
                  {"BIG4 -> Initializing Extraction...", "BIG4 -> Error, archive not found."});
    c.Check(!app.Enabled(app.Control(kExtractBtn)), "extract button disabled");
    c.Check(app.Enabled(app.Control(kMapsBrowseBtn)) && app.Enabled(app.Control(kBigBrowseBtn)),
            "both Browse buttons stay enabled");
    c.Check(!app.ReadOnly(app.Control(kMapsPath)), "maps folder field stays editable");
    ExpectProgress(app, c, 0, 100, 0);
    c.Check(!FileExists(kModStr), "no mod.str");
    ExpectNoErrorBox(app, c);
    app.Close();
}

void ZeroEntries(Checks& c, const Env& env) {
    std::vector<Entry> none;
    Bytes archive = BuildBig4(none);
    InstallGame(archive);
    std::string maps = MapsFolder();
    App app(c, env);
    app.Launch(kWorkDir);
    app.WaitStatus(kReady, 5000);
    app.Click(app.Control(kExtractBtn));
    HWND box = app.WaitErrorBox(kRunMs);
    c.ExpectEq("error box text", app.ErrorBoxText(box), "TProgressBar property out of range.");
    c.Check(!IsWindowEnabled(app.Main()), "the error box is modal to the main window");
    app.PressOk(box);
    app.Settle();
    std::vector<std::string> want = ExpectedRunTrace(kArchive, archive.size(), none, maps);
    c.ExpectLines("trace", app.Trace(), want);
    c.ExpectEq("status line", app.Status(), kReady);
    c.Check(app.Enabled(app.Control(kExtractBtn)), "extract button still enabled");
    c.Check(ListFiles(maps.substr(0, maps.size() - 1)).empty(), "no output file");
    c.Check(!FileExists(kModStr), "no mod.str");
    app.Close();
}

void WrongMagic(Checks& c, const Env& env) {
    std::vector<Entry> entries = MixedEntries();
    Bytes archive = BuildBig4(entries);
    archive[0] = 'b', archive[1] = 'i', archive[2] = 'g';  // "big4": letter case counts
    InstallGame(archive);
    std::string maps = MapsFolder();
    App app(c, env);
    app.Launch(kWorkDir);
    app.WaitStatus(kReady, 5000);
    app.Click(app.Control(kExtractBtn));
    // The run ends without a sign; the trace is all there is to wait for.
    app.WaitFor([&] { return app.Trace().size() >= 2; }, kRunMs);
    app.Settle(1000);
    c.ExpectLines("trace", app.Trace(),
                  {"BIG4 -> Initializing Extraction...", "BIG4 -> Opening archive: " + kArchive});
    c.ExpectEq("status line", app.Status(), kReady);
    ExpectUnlocked(app, c, "after the run");
    ExpectProgress(app, c, 0, 100, 0);
    c.Check(ListFiles(maps.substr(0, maps.size() - 1)).empty(), "no output file");
    c.Check(!FileExists(kModStr), "no mod.str");
    ExpectNoErrorBox(app, c);
    app.Close();
}

// Runs until the title list's box, which must give the system's text for
// "access denied", and closes it.
void RunToModStrAccessDenied(App& app, Checks& c) {
    std::string text;
    HWND box = RunUntilModStrBox(app, c, text);
    c.ExpectEq("error box text", text, ModStrBoxText(ERROR_ACCESS_DENIED, kMakeDataWritable));
    app.PressOk(box);
    app.Settle();
}

// The game with the mixed entries, and a title list that an earlier run left.
struct GameWithOldList {
    std::vector<Entry> entries;
    Bytes archive;
    std::string maps;
    Bytes old;
};

GameWithOldList InstallGameWithOldList() {
    GameWithOldList game;
    game.entries = MixedEntries();
    game.archive = BuildBig4(game.entries);
    InstallGame(game.archive);
    game.maps = MapsFolder();
    game.old = BytesOf("old list\r\n");
    WriteFileBytes(kModStr, game.old);
    return game;
}

void ModStrLocked(Checks& c, const Env& env) {
    const GameWithOldList game = InstallGameWithOldList();
    const std::vector<Entry>& entries = game.entries;
    const std::string& maps = game.maps;
    // Held without sharing, as another program may hold it (as root under
    // Wine a read-only flag would not stop the write).
    HANDLE held = CreateFileW(Widen(kModStr).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (held == INVALID_HANDLE_VALUE) throw Abort{"cannot hold mod.str open"};

    App app(c, env);
    std::string text;
    HWND box = RunUntilModStrBox(app, c, text);
    // The system's reason ends the message with one full stop, not two.
    c.ExpectEq("error box text", text, ModStrBoxText(ERROR_SHARING_VIOLATION, kHeldAdvice));
    c.Check(!IsWindowEnabled(app.Main()), "the error box is modal to the main window");
    app.Screenshot("error-box");
    app.PressOk(box);
    app.Settle();

    c.ExpectLines("trace", app.Trace(), ExpectedRunTrace(kArchive, game.archive.size(), entries, maps));
    // Once the box is closed, the check shows the real state: the run has
    // stopped, and the user may start another.
    c.ExpectEq("status line after the box", app.Status(), kReady);
    ExpectUnlocked(app, c, "after the box of the failed title list");
    c.Check(!app.Shield(app.Control(kExtractBtn)), "no shield: the game folder is the user's");
    ExpectFiles(c, entries, maps);
    CloseHandle(held);
    Bytes now;
    c.Check(ReadFileBytes(kModStr, now) && now == game.old, "the old mod.str is unchanged");

    // The failed run may have left the archive open; a new run must still
    // be able to open it and finish.
    app.Click(app.Control(kExtractBtn));
    app.WaitStatus(kDone, kRunMs);
    ExpectGoldenModStr(c, env, kModStr);
    app.Close();
}

// A read-only mod.str: the new list is written beside it and moved over it,
// a move that Wine would let through; the box must say what Windows says when
// the file cannot be created, and the old list must stay, with nothing beside
// it. As root, too: the program refuses the attribute itself.
void ModStrReadOnly(Checks& c, const Env& env) {
    const GameWithOldList game = InstallGameWithOldList();
    if (!SetFileAttributesW(Widen(kModStr).c_str(), FILE_ATTRIBUTE_READONLY))
        throw Abort{"cannot mark mod.str read-only"};

    App app(c, env);
    RunToModStrAccessDenied(app, c);

    ExpectFiles(c, game.entries, game.maps);
    ExpectMapsTree(c, game.entries, game.maps);
    SetFileAttributesW(Widen(kModStr).c_str(), FILE_ATTRIBUTE_NORMAL);
    Bytes now;
    c.Check(ReadFileBytes(kModStr, now) && now == game.old, "the old mod.str is unchanged");
    c.ExpectLines("files beside the archive", ListFiles(kGameDir + "Data"), {"MapsCampaign.big", "mod.str"});
    app.Close();
}

// A second run started inside the first fails at its title list. Only that
// run is over: once its box is closed, the window shows the first run again,
// which still writes (its status, its locked controls and its own progress
// bar, not the second run's). The first run then fails the same way, and
// after its box the check shows the real state.
void ErrorInNestedRun(Checks& c, const Env& env) {
    const int n = 1500;
    std::vector<Entry> entries = BulkEntries(n);
    Bytes archive = BuildBig4(entries);
    InstallGame(archive);
    std::vector<Entry> few(entries.begin(), entries.begin() + 3);
    Bytes small = BuildBig4(few);
    const std::string second = "C:\\game2\\Data\\MapsCampaign.big";
    const std::string secondModStr = "C:\\game2\\Data\\mod.str";
    MakeDirs("C:\\game2\\Data");
    WriteFileBytes(second, small);
    const Bytes old = BytesOf("old list\r\n");
    WriteFileBytes(secondModStr, old);
    HANDLE held = CreateFileW(Widen(secondModStr).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (held == INVALID_HANDLE_VALUE) throw Abort{"cannot hold mod.str open"};
    std::string maps = MapsFolder();
    const std::string boxText = ModStrBoxText(ERROR_SHARING_VIOLATION, kHeldAdvice, secondModStr);

    App app(c, env);
    ReleaseInTheMiddleOfARun(app, second, n);
    app.Click(app.Control(kExtractBtn));

    HWND inner = app.WaitErrorBox(kRunMs);
    c.ExpectEq("the second run's box", app.ErrorBoxText(inner), boxText);
    app.PressOk(inner);
    c.ExpectEq("status line after the second run's box", app.Status(), kExtracting);
    ExpectLocked(app, c, "after the second run's box");
    auto range = app.ProgressRange();
    c.ExpectEq("progress maximum after the second run's box, the first run's", range.second, n - 1);

    // The first run reads the archive field at its end too.
    HWND outer = app.WaitErrorBox(kRunMs);
    c.ExpectEq("the first run's box", app.ErrorBoxText(outer), boxText);
    app.PressOk(outer);
    app.Settle();
    c.ExpectEq("status line after the first run's box", app.Status(), kReady);
    ExpectUnlocked(app, c, "after the first run's box");

    std::vector<std::string> got = app.Trace();
    size_t runs = std::count(got.begin(), got.end(), "BIG4 -> Initializing Extraction...");
    c.ExpectEq("runs", static_cast<long long>(runs), 2);
    c.ExpectEq("trace lines of both runs", static_cast<long long>(got.size()),
               static_cast<long long>(ExpectedRunTrace(kArchive, archive.size(), entries, maps).size() +
                                      ExpectedRunTrace(second, small.size(), few, maps).size()));
    ExpectFiles(c, entries, maps);
    CloseHandle(held);
    Bytes now;
    c.Check(ReadFileBytes(secondModStr, now) && now == old, "the held mod.str is unchanged");
    c.Check(!FileExists(kModStr), "no mod.str beside the first archive");
    app.Close();
}

// A folder stands where a map goes: the box names the map's file, and says
// what to do.
void FolderAtAMap(Checks& c, const Env& env) {
    std::vector<Entry> entries = MixedEntries();
    InstallGame(BuildBig4(entries));
    const std::string maps = MapsFolder();
    const std::string map = OutputPath(entries[0], maps);
    MakeDirs(map);
    App app(c, env);
    app.Launch(kWorkDir);
    app.WaitStatus(kReady, 5000);
    app.Click(app.Control(kExtractBtn));
    HWND box = app.WaitErrorBox(kRunMs);
    c.ExpectEq("error box text", app.ErrorBoxText(box), "File access denied.\n" + map + "\n\n" + kHeldAdvice);
    app.Screenshot("error-box-folder-at-a-map");
    app.PressOk(box);
    app.Settle();
    c.ExpectEq("status line after the box", app.Status(), kReady);
    c.Check(!FileExists(kModStr), "no mod.str");
    app.Close();
}

// Another user made a map's folder in the maps folder a link to a folder of
// the victim's, which holds a file of the map's name. The run ends where it
// would create the map, with the box of a denied file, and nothing behind the
// link changes. Wine makes no links itself; the runner plants it.
void LinkAtAMapsFolder(Checks& c, const Env& env) {
    std::vector<Entry> entries = MixedEntries();
    InstallGame(BuildBig4(entries));
    const std::string maps = MapsFolder();
    const std::string victim = "C:\\victim\\";
    MakeDirs(victim);
    const Bytes precious = BytesOf("the victim's own file");
    WriteFileBytes(victim + "MAP_MP_COOP_s01_test.map", precious);
    PlantLink(env, maps + "MAP_MP_COOP_s01_test", victim);

    App app(c, env);
    app.Launch(kWorkDir);
    app.WaitStatus(kReady, 5000);
    app.Click(app.Control(kExtractBtn));
    HWND box = app.WaitErrorBox(kRunMs);
    const std::string text = app.ErrorBoxText(box);
    c.Check(text.rfind("File access denied.", 0) == 0, "the box says the file is denied: " + text);
    app.PressOk(box);
    app.Settle();
    const std::vector<std::string> trace = app.Trace();
    c.Check(!trace.empty() && trace.back() == "BIG4 -> Saving file.", "the run ends where the file is created");
    c.Check(std::count(trace.begin(), trace.end(), "BIG4 -> Saving file.") == 1, "at its first entry");
    Bytes now;
    c.Check(ReadFileBytes(victim + "MAP_MP_COOP_s01_test.map", now) && now == precious,
            "the file behind the link stays as it was");
    c.ExpectLines("the folder behind the link", ListNames(victim), {"MAP_MP_COOP_s01_test.map"});
    c.Check(!FileExists(kModStr), "no mod.str");
    app.Close();
}

}  // namespace

void AddErrorScenarios(std::vector<Scenario>& v) {
    v.push_back({"archive-missing", ArchiveMissing});
    v.push_back({"zero-entries", ZeroEntries});
    v.push_back({"wrong-magic", WrongMagic});
    v.push_back({"mod-str-locked", ModStrLocked});
    v.push_back({"mod-str-read-only", ModStrReadOnly});
    v.push_back({"error-in-nested-run", ErrorInNestedRun});
    v.push_back({"folder-at-a-map", FolderAtAMap});
    Conditions ordinary;
    ordinary.ordinaryUser = true;
    v.push_back({"link-at-a-maps-folder", LinkAtAMapsFolder, ordinary});
}

}  // namespace e2e
