#include "scenarios.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "app.h"
#include "fixture.h"
#include "platform_layer.h"

namespace e2e {

namespace {

// Control ids of the main window (src/ui/control_ids.h).
constexpr int kExtractBtn = 100;
constexpr int kMapsPath = 101;
constexpr int kMapsBrowseBtn = 102;
constexpr int kBigBrowseBtn = 103;
constexpr int kBigPath = 104;
constexpr int kBigProgress = 105;

const std::string kReady = "Status: Ready to go!";
const std::string kAwaiting = "Status: Awaiting proper pathes...";
const std::string kExtracting = "Status: Extracting Maps...";
const std::string kDone = "Status: All Done!";
const std::string kArchiveError =
    "Status: Archive processing error! Check output debug strings for more detailed information.";

const std::string kGameDir = "C:\\game\\";
const std::string kDataDir = "C:\\game\\Data\\";
const std::string kArchive = "C:\\game\\Data\\MapsCampaign.big";
const std::string kModStr = "C:\\game\\Data\\mod.str";
const std::string kWorkDir = "C:\\work";

constexpr DWORD kRunMs = 60000;

std::string mapsFolder() { return appDataFolder() + "\\Red Alert 3\\Maps\\"; }

// The game installed at C:\game with the given archive and the custom maps
// folder in place: the ordinary start.
void installGame(const Bytes& archive) {
    makeDirs(mapsFolder());
    makeDirs(kDataDir);
    makeDirs(kWorkDir);
    writeFile(kArchive, archive);
    setInstallDir(InstallDir::kText, kGameDir);
}

// Expects the state in which a passing check or a finished run leaves the
// controls.
void expectUnlocked(App& app, Checks& c, const std::string& when) {
    c.check(app.enabled(app.control(kExtractBtn)), when + ": extract button enabled");
    c.check(app.enabled(app.control(kMapsBrowseBtn)), when + ": maps Browse enabled");
    c.check(app.enabled(app.control(kBigBrowseBtn)), when + ": archive Browse enabled");
    c.check(!app.readOnly(app.control(kMapsPath)), when + ": maps folder field editable");
}

void expectLocked(App& app, Checks& c, const std::string& when) {
    c.check(!app.enabled(app.control(kExtractBtn)), when + ": extract button disabled");
    c.check(!app.enabled(app.control(kMapsBrowseBtn)), when + ": maps Browse disabled");
    c.check(!app.enabled(app.control(kBigBrowseBtn)), when + ": archive Browse disabled");
    c.check(app.readOnly(app.control(kMapsPath)), when + ": maps folder field read-only");
    HWND big = app.control(kBigPath);
    c.check(app.enabled(big) && !app.readOnly(big), when + ": archive field stays editable");
}

void expectProgress(App& app, Checks& c, int lo, int hi, int pos) {
    auto range = app.progressRange();
    c.expectEq("progress minimum", range.first, lo);
    c.expectEq("progress maximum", range.second, hi);
    c.expectEq("progress position", app.progressPos(), pos);
}

void expectNoErrorBox(App& app, Checks& c) {
    if (HWND box = app.errorBox()) {
        c.check(false, "unexpected error box: " + app.errorBoxText(box));
        app.pressOk(box);
    }
}

void expectFiles(Checks& c, const std::vector<Entry>& entries, const std::string& maps) {
    for (const Entry& e : entries) {
        if (!e.written) continue;
        std::string path = outputPath(e, maps);
        Bytes got;
        if (!readFile(path, got))
            c.check(false, "output file missing: " + path);
        else
            c.check(got == e.expected, "output file differs from the entry's bytes: " + path);
    }
}

// The files under the maps folder, as the entries say they should be.
void expectMapsTree(Checks& c, const std::vector<Entry>& entries, const std::string& maps) {
    std::vector<std::string> want;
    for (const Entry& e : entries) {
        std::string p = outputPath(e, maps);
        if (e.written && p.compare(0, maps.size(), maps) == 0) want.push_back(p.substr(maps.size()));
    }
    std::sort(want.begin(), want.end());
    c.expectLines("files under the maps folder", listFiles(maps.substr(0, maps.size() - 1)), want);
}

void expectGoldenModStr(Checks& c, const Env& env, const std::string& path) {
    Bytes got, want;
    if (!readFile(env.golden, want)) throw Abort{"cannot read the golden mod.str " + env.golden};
    if (!readFile(path, got))
        c.check(false, "mod.str missing: " + path);
    else
        c.check(got == want, "mod.str differs from the golden list: " + path);
}

Bytes repeat(const std::string& s, size_t times) {
    Bytes b;
    for (size_t i = 0; i < times; ++i) b.insert(b.end(), s.begin(), s.end());
    return b;
}

// ---------------------------------------------------------------------------
// Start-up: the defaults that FormCreate fills in and the first check.

struct StartupCase {
    const char* name;
    InstallDir registry;
    const char* installDir;
    bool mapsFolderExists;
    bool archiveInWorkDir;     // Data\MapsCampaign.big under the working folder
    const char* bigPath;       // expected archive field
    const std::string* status;
    const char* shot = nullptr;  // screenshot of the window, if any
};

const StartupCase kStartupCases[] = {
    {"startup-ready", InstallDir::kText, "C:\\game\\", true, false,
     "C:\\game\\Data\\MapsCampaign.big", &kReady, "startup"},
    {"startup-no-maps-folder", InstallDir::kText, "C:\\game\\", false, false,
     "C:\\game\\Data\\MapsCampaign.big", &kAwaiting},
    // "C:\game" + "Data\MapsCampaign.big" names C:\gameData\..., which is absent.
    {"startup-install-dir-without-backslash", InstallDir::kText, "C:\\game", true, false, "",
     &kAwaiting},
    {"startup-no-registry-key", InstallDir::kNoKey, "", true, false, "", &kAwaiting},
    {"startup-no-install-dir-value", InstallDir::kKeyOnly, "", true, false, "", &kAwaiting},
    {"startup-no-install-dir-value-relative-archive", InstallDir::kKeyOnly, "", true, true,
     "Data\\MapsCampaign.big", &kReady},
};

void runStartupCase(const StartupCase& sc, Checks& c, const Env& env) {
    std::vector<Entry> none;
    Bytes archive = buildBig4(none);
    makeDirs(kDataDir);
    makeDirs(kWorkDir);
    writeFile(kArchive, archive);
    if (sc.mapsFolderExists) makeDirs(mapsFolder());
    if (sc.archiveInWorkDir) {
        makeDirs(kWorkDir + "\\Data");
        writeFile(kWorkDir + "\\Data\\MapsCampaign.big", archive);
    }
    setInstallDir(sc.registry, sc.installDir);

    App app(c, env);
    app.launch(kWorkDir);
    expectNoErrorBox(app, c);
    c.expectEq("maps folder field", app.text(app.control(kMapsPath)), mapsFolder());
    c.expectEq("archive field", app.text(app.control(kBigPath)), sc.bigPath);
    c.expectEq("status line", app.status(), *sc.status);
    bool ready = sc.status == &kReady;
    c.check(app.enabled(app.control(kExtractBtn)) == ready,
            std::string("extract button ") + (ready ? "enabled" : "disabled"));
    c.check(app.enabled(app.control(kMapsBrowseBtn)) && app.enabled(app.control(kBigBrowseBtn)),
            "both Browse buttons enabled");
    c.check(!app.readOnly(app.control(kMapsPath)), "maps folder field editable");
    expectProgress(app, c, 0, 100, 0);
    // The first enabled control in tab order takes the focus.
    c.check(app.focus() == app.control(ready ? kExtractBtn : kMapsPath),
            std::string("focus in ") + (ready ? "the extract button" : "the maps folder field"));
    c.check(app.trace().empty(), "no trace line before a run");
    if (sc.shot) app.screenshot(sc.shot);
    app.close();
}

// A text value of the wrong type makes FormCreate fail; the window still opens.
void startupInstallDirWrongType(Checks& c, const Env& env) {
    std::vector<Entry> none;
    installGame(buildBig4(none));
    setInstallDir(InstallDir::kDword);
    App app(c, env);
    app.launch(kWorkDir);
    HWND box = app.waitErrorBox(10000);
    c.expectEq("error box text", app.errorBoxText(box), "Invalid data type for 'Install Dir'");
    app.pressOk(box);
    c.check(app.waitMainWindow(10000), "the window opens after the error box");
    c.expectEq("status line", app.status(), kAwaiting);
    c.expectEq("archive field", app.text(app.control(kBigPath)), "");
    c.check(!app.enabled(app.control(kExtractBtn)), "extract button disabled");
    app.close();
}

// ---------------------------------------------------------------------------
// Runs.

// Entries that cover both probe signatures, plain data, a short stream and a
// stream that the probe must not take for compressed.
std::vector<Entry> mixedEntries() {
    std::vector<Entry> v;
    {
        Entry e;  // the worked RefPack example: 27 bytes in, 31 out
        e.name = "data\\maps\\official\\camp_s01_test\\camp_s01_test.map";
        e.stored = {0x10, 0xFB, 0x00, 0x00, 0x1F,              // 3-byte sizes, unpacked 31
                    0xE0, 'a', 'b', 'r', 'a',                  // 4 literals
                    0x07, 0x06, 'c', 'a', 'd',                 // 3 literals, copy 4 from 7 back
                    0x87, 0x40, 0x0B, ' ',                     // 1 literal, copy 11 from 12 back
                    0xC1, 0x00, 0x00, 0x00, '!',               // 1 literal, copy 5 from 1 back
                    0xFE, '\r', '\n'};                         // stop with 2 literals
        e.expected = bytesOf("abracadabra abracadabra!!!!!!\r\n");
        e.out = "<M>MAP_MP_COOP_s01_test\\MAP_MP_COOP_s01_test.map";
        e.usize = e.decoded = 31;
        v.push_back(e);
    }
    {
        Entry e;  // plain binary, NUL and high bytes included
        e.name = "data\\maps\\official\\camp_s01_test\\camp_s01_test.tga";
        e.stored = {0x00, 0x02, 0xFB, 0x10, 0xFF, 0x1A, 0x00, 0x80, 0x0D, 0x0A};
        e.expected = e.stored;
        e.out = "<M>MAP_MP_COOP_s01_test\\MAP_MP_COOP_s01_test.tga";
        v.push_back(e);
    }
    {
        Entry e;  // 4-byte sizes; mixed letter case in the name
        e.name = "Data\\Maps\\Official\\Camp_a02_Mixed\\Notes.TXT";
        e.stored = {0x90, 0xFB, 0x00, 0x00, 0x00, 0x0C,        // 4-byte sizes, unpacked 12
                    0xE0, 'w', 'x', 'y', 'z',                  // 4 literals
                    0x14, 0x03,                                // copy 8 from 4 back
                    0xFC};                                     // stop
        e.expected = bytesOf("wxyzwxyzwxyz");
        e.out = "<M>MAP_MP_COOP_a02_Mixed\\Notes.TXT";
        e.usize = e.decoded = 12;
        v.push_back(e);
    }
    {
        Entry e;  // declares 10 bytes, produces 4: the file still gets 10
        e.name = "data\\maps\\official\\camp_s01_test\\short.bin";
        e.stored = {0x10, 0xFB, 0x00, 0x00, 0x0A,              // unpacked 10
                    0xE0, 'a', 'b', 'c', 'd',                  // 4 literals
                    0xFC};                                     // stop
        e.expected = {'a', 'b', 'c', 'd', 0, 0, 0, 0, 0, 0};
        e.out = "<M>MAP_MP_COOP_s01_test\\short.bin";
        e.usize = 10;
        e.decoded = 4;
        v.push_back(e);
    }
    {
        Entry e;  // a compressed-size field: not a signature the probe accepts
        e.name = "data\\maps\\official\\camp_s01_test\\flagged.bin";
        e.stored = {0x11, 0xFB, 0x00, 0x00, 0x0B,              // flags 11: compressed size 11
                    0x00, 0x00, 0x04,                          // unpacked 4
                    0xE0, 'q', 'r', 's', 't', 0xFC};
        e.expected = e.stored;
        e.out = "<M>MAP_MP_COOP_s01_test\\flagged.bin";
        v.push_back(e);
    }
    {
        Entry e;  // outside any camp_ folder: the path stays
        e.name = "data\\maps\\official\\misc\\readme.txt";
        e.stored = bytesOf("plain text\r\n");
        e.expected = e.stored;
        e.out = "<M>misc\\readme.txt";
        v.push_back(e);
    }
    return v;
}

void fullRun(Checks& c, const Env& env) {
    std::vector<Entry> entries = mixedEntries();
    Bytes archive = buildBig4(entries);
    installGame(archive);
    std::string maps = mapsFolder();
    // Old content longer than the new must not survive.
    makeDirs(maps + "MAP_MP_COOP_s01_test");
    writeFile(outputPath(entries[1], maps), repeat("stale ", 1000));
    writeFile(kModStr, repeat("stale list\r\n", 500));

    App app(c, env);
    app.launch(kWorkDir);
    app.waitStatus(kReady, 5000);
    c.expectEq("maps folder field", app.text(app.control(kMapsPath)), maps);
    app.click(app.control(kExtractBtn));
    app.waitStatus(kDone, kRunMs);
    app.settle();

    int n = static_cast<int>(entries.size());
    c.expectLines("trace", app.trace(), expectedRunTrace(kArchive, archive.size(), entries, maps));
    expectFiles(c, entries, maps);
    expectMapsTree(c, entries, maps);
    expectGoldenModStr(c, env, kModStr);
    expectProgress(app, c, 0, n - 1, n - 1);
    expectUnlocked(app, c, "after the run");
    expectNoErrorBox(app, c);
    app.screenshot("done");

    // A second run starts from nothing and leaves the same files.
    std::vector<std::string> once = app.trace();
    app.click(app.control(kExtractBtn));
    if (!app.waitFor([&] { return app.trace().size() >= 2 * once.size(); }, kRunMs))
        throw Abort{"the second run did not finish"};
    app.waitStatus(kDone, 5000);
    app.settle();
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    c.expectLines("trace of two runs", app.trace(), twice);
    expectFiles(c, entries, maps);
    expectGoldenModStr(c, env, kModStr);
    app.close();
}

void archiveMissing(Checks& c, const Env& env) {
    std::vector<Entry> entries = mixedEntries();
    installGame(buildBig4(entries));
    App app(c, env);
    app.launch(kWorkDir);
    app.waitStatus(kReady, 5000);
    DeleteFileA(kArchive.c_str());
    app.click(app.control(kExtractBtn));
    app.waitStatus(kArchiveError, kRunMs);
    app.settle();
    c.expectLines("trace", app.trace(),
                  {"BIG4 -> Initializing Extraction...", "BIG4 -> Error, archive not found."});
    c.check(!app.enabled(app.control(kExtractBtn)), "extract button disabled");
    c.check(app.enabled(app.control(kMapsBrowseBtn)) && app.enabled(app.control(kBigBrowseBtn)),
            "both Browse buttons stay enabled");
    c.check(!app.readOnly(app.control(kMapsPath)), "maps folder field stays editable");
    expectProgress(app, c, 0, 100, 0);
    c.check(!fileExists(kModStr), "no mod.str");
    expectNoErrorBox(app, c);
    app.close();
}

void zeroEntries(Checks& c, const Env& env) {
    std::vector<Entry> none;
    Bytes archive = buildBig4(none);
    installGame(archive);
    std::string maps = mapsFolder();
    App app(c, env);
    app.launch(kWorkDir);
    app.waitStatus(kReady, 5000);
    app.click(app.control(kExtractBtn));
    HWND box = app.waitErrorBox(kRunMs);
    c.expectEq("error box text", app.errorBoxText(box), "TProgressBar property out of range.");
    c.check(!IsWindowEnabled(app.main()), "the error box is modal to the main window");
    app.pressOk(box);
    app.settle();
    std::vector<std::string> want = expectedRunTrace(kArchive, archive.size(), none, maps);
    c.expectLines("trace", app.trace(), want);
    c.expectEq("status line", app.status(), kReady);
    c.check(app.enabled(app.control(kExtractBtn)), "extract button still enabled");
    c.check(listFiles(maps.substr(0, maps.size() - 1)).empty(), "no output file");
    c.check(!fileExists(kModStr), "no mod.str");
    app.close();
}

void wrongMagic(Checks& c, const Env& env) {
    std::vector<Entry> entries = mixedEntries();
    Bytes archive = buildBig4(entries);
    archive[0] = 'b', archive[1] = 'i', archive[2] = 'g';  // "big4": letter case counts
    installGame(archive);
    std::string maps = mapsFolder();
    App app(c, env);
    app.launch(kWorkDir);
    app.waitStatus(kReady, 5000);
    app.click(app.control(kExtractBtn));
    // The run ends without a sign; the trace is all there is to wait for.
    app.waitFor([&] { return app.trace().size() >= 2; }, kRunMs);
    app.settle(1000);
    c.expectLines("trace", app.trace(),
                  {"BIG4 -> Initializing Extraction...", "BIG4 -> Opening archive: " + kArchive});
    c.expectEq("status line", app.status(), kReady);
    expectUnlocked(app, c, "after the run");
    expectProgress(app, c, 0, 100, 0);
    c.check(listFiles(maps.substr(0, maps.size() - 1)).empty(), "no output file");
    c.check(!fileExists(kModStr), "no mod.str");
    expectNoErrorBox(app, c);
    app.close();
}

const std::string kModStrBoxHead = "Cannot create file \"" + kModStr + "\". ";

// Starts the program and a run whose title list cannot be created; returns
// the error box and its text, whose first words it checks.
HWND runUntilModStrBox(App& app, Checks& c, std::string& text) {
    app.launch(kWorkDir);
    app.waitStatus(kReady, 5000);
    app.click(app.control(kExtractBtn));
    HWND box = app.waitErrorBox(kRunMs);
    text = app.errorBoxText(box);
    std::printf("  error box: %s\n", text.c_str());
    c.expectEq("error box text, start", text.substr(0, kModStrBoxHead.size()), kModStrBoxHead);
    return box;
}

// The rest of the box's text after its head: the system's text for `code`.
void expectModStrBoxReason(Checks& c, const std::string& text, DWORD code) {
    char reason[256] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, reason,
                   sizeof reason, nullptr);
    std::string expected = reason;
    expected.erase(expected.find_last_not_of("\r\n") + 1);
    c.expectEq("error box text, reason", text.substr(std::min(kModStrBoxHead.size(), text.size())), expected);
}

// Runs until the title list's box, which must give the system's text for
// "access denied", and closes it.
void runToModStrAccessDenied(App& app, Checks& c) {
    std::string text;
    HWND box = runUntilModStrBox(app, c, text);
    expectModStrBoxReason(c, text, ERROR_ACCESS_DENIED);
    app.pressOk(box);
    app.settle();
}

// The game with the mixed entries, and a title list that an earlier run left.
struct GameWithOldList {
    std::vector<Entry> entries;
    Bytes archive;
    std::string maps;
    Bytes old;
};

GameWithOldList installGameWithOldList() {
    GameWithOldList game;
    game.entries = mixedEntries();
    game.archive = buildBig4(game.entries);
    installGame(game.archive);
    game.maps = mapsFolder();
    game.old = bytesOf("old list\r\n");
    writeFile(kModStr, game.old);
    return game;
}

void modStrLocked(Checks& c, const Env& env) {
    const GameWithOldList game = installGameWithOldList();
    const std::vector<Entry>& entries = game.entries;
    const std::string& maps = game.maps;
    // Held without sharing, as another program may hold it.
    HANDLE held = CreateFileA(kModStr.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (held == INVALID_HANDLE_VALUE) throw Abort{"cannot hold mod.str open"};

    App app(c, env);
    std::string text;
    HWND box = runUntilModStrBox(app, c, text);
    c.check(text.size() > kModStrBoxHead.size(), "the error box carries the system's reason");
    c.check(text.find_first_of("\r\n") == std::string::npos, "no line break in the error box");
    c.check(text.size() < 2 || text.compare(text.size() - 2, 2, "..") != 0,
            "the error box does not end in two full stops");
    c.check(!IsWindowEnabled(app.main()), "the error box is modal to the main window");
    app.screenshot("error-box");
    app.pressOk(box);
    app.settle();

    c.expectLines("trace", app.trace(), expectedRunTrace(kArchive, game.archive.size(), entries, maps));
    c.expectEq("status line", app.status(), kExtracting);
    expectLocked(app, c, "after the failed title list");
    expectFiles(c, entries, maps);
    CloseHandle(held);
    Bytes now;
    c.check(readFile(kModStr, now) && now == game.old, "the old mod.str is unchanged");

    // A passing check gives the controls back: the same archive, other spelling.
    const std::string respelled = "c:\\GAME\\data\\mapscampaign.big";
    app.setText(app.control(kBigPath), respelled);
    app.waitStatus(kReady, 5000);
    expectUnlocked(app, c, "after the archive field passed the check");

    // The failed run may have left the archive open; a new run must still
    // be able to open it and finish.
    app.click(app.control(kExtractBtn));
    app.waitStatus(kDone, kRunMs);
    expectGoldenModStr(c, env, kModStr);
    app.close();
}

// A read-only mod.str: the new list is written beside it and moved over it,
// a move that Wine would let through; the box must say what Windows says when
// the file cannot be created, and the old list must stay, with nothing beside
// it. As root, too: the program refuses the attribute itself.
void modStrReadOnly(Checks& c, const Env& env) {
    const GameWithOldList game = installGameWithOldList();
    if (!SetFileAttributesA(kModStr.c_str(), FILE_ATTRIBUTE_READONLY)) throw Abort{"cannot mark mod.str read-only"};

    App app(c, env);
    runToModStrAccessDenied(app, c);

    expectFiles(c, game.entries, game.maps);
    expectMapsTree(c, game.entries, game.maps);
    SetFileAttributesA(kModStr.c_str(), FILE_ATTRIBUTE_NORMAL);
    Bytes now;
    c.check(readFile(kModStr, now) && now == game.old, "the old mod.str is unchanged");
    c.expectLines("files beside the archive", listFiles(kGameDir + "Data"), {"MapsCampaign.big", "mod.str"});
    app.close();
}

// Hundreds of entries keep the first run going while the driver edits the
// archive field and starts a second run from inside it.
void editDuringRun(Checks& c, const Env& env) {
    const int n = 1500;
    std::vector<Entry> entries;
    for (int i = 0; i < n; ++i) {
        char num[8];
        std::snprintf(num, sizeof num, "%04d", i);
        Entry e;
        e.name = std::string("data\\maps\\official\\camp_s01_bulk\\f") + num + ".txt";
        e.stored = bytesOf(std::string("entry ") + num + "\r\n");
        e.expected = e.stored;
        e.out = std::string("<M>MAP_MP_COOP_s01_bulk\\f") + num + ".txt";
        entries.push_back(e);
    }
    Bytes archive = buildBig4(entries);
    installGame(archive);
    const std::string second = "C:\\game2\\Data\\MapsCampaign.big";
    makeDirs("C:\\game2\\Data");
    writeFile(second, archive);
    std::string maps = mapsFolder();

    App app(c, env);
    app.launch(kWorkDir);
    app.waitStatus(kReady, 5000);
    app.click(app.control(kExtractBtn));
    app.waitStatus(kExtracting, kRunMs);
    app.setText(app.control(kBigPath), second);
    app.waitStatus(kReady, 5000);
    int posAtRelease = app.progressPos();
    if (posAtRelease >= n - 1) throw Abort{"the first run ended before the edit; make it longer"};
    std::printf("  controls released at entry %d of %d\n", posAtRelease, n);
    expectUnlocked(app, c, "after the edit in the middle of the run");
    app.click(app.control(kExtractBtn));

    std::vector<std::string> first = expectedRunTrace(kArchive, archive.size(), entries, maps);
    std::vector<std::string> inner = expectedRunTrace(second, archive.size(), entries, maps);
    bool ended = app.waitFor(
        [&] { return app.trace().size() >= first.size() + inner.size(); }, 4 * kRunMs);
    if (!ended) throw Abort{"the two runs did not finish"};
    app.waitStatus(kDone, 5000);
    app.settle();

    // The second run sits whole between two entries of the first.
    std::vector<std::string> got = app.trace();
    auto nested = std::find(got.begin() + 1, got.end(), "BIG4 -> Initializing Extraction...");
    size_t at = static_cast<size_t>(nested - got.begin());
    c.check(at < got.size(), "a second run started");
    c.check(at < first.size() && got[at - 1] == "BIG4 -> Freeing memory.",
            "the second run starts after an entry of the first is done");
    std::vector<std::string> want(first.begin(), first.begin() + std::min(at, first.size()));
    want.insert(want.end(), inner.begin(), inner.end());
    want.insert(want.end(), first.begin() + std::min(at, first.size()), first.end());
    c.expectLines("nested trace", got, want);

    expectFiles(c, entries, maps);
    expectMapsTree(c, entries, maps);
    // Both runs read the field at their end, after the edit.
    expectGoldenModStr(c, env, "C:\\game2\\Data\\mod.str");
    c.check(!fileExists(kModStr), "no mod.str beside the first archive");
    expectProgress(app, c, 0, n - 1, n - 1);
    expectUnlocked(app, c, "after both runs");
    expectNoErrorBox(app, c);
    app.close();
}

void unsafeNames(Checks& c, const Env& env) {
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
    };
    std::vector<Entry> entries;
    for (const Row& r : rows) {
        Entry e;
        e.name = r.name;
        e.stored = bytesOf(std::string("content of ") + r.name);
        e.expected = e.stored;
        e.out = r.out;
        e.written = r.written;
        entries.push_back(e);
    }
    Bytes archive = buildBig4(entries);
    installGame(archive);
    std::string maps = mapsFolder();

    App app(c, env);
    app.launch(kWorkDir);
    app.waitStatus(kReady, 5000);
    app.click(app.control(kExtractBtn));
    app.waitStatus(kDone, kRunMs);
    app.settle();
    c.expectLines("trace", app.trace(), expectedRunTrace(kArchive, archive.size(), entries, maps));
    expectFiles(c, entries, maps);
    expectMapsTree(c, entries, maps);
    for (const char* escaped : {"Red Alert 3\\escape.txt", "Red Alert 3\\up.txt"})
        c.check(!fileExists(appDataFolder() + "\\" + escaped), std::string("not written: ") + escaped);
    for (const char* rooted : {"C:\\rooted.txt", "C:\\slashed.txt", "C:\\drive.txt"})
        c.check(!fileExists(rooted), std::string("not written: ") + rooted);
    expectGoldenModStr(c, env, kModStr);
    expectNoErrorBox(app, c);
    app.close();
}

// The fixture maker's sample: real-sized compressed maps next to plain files.
void sampleArchive(Checks& c, const Env& env) {
    if (env.sampleDir.empty()) throw Abort{"no sample archive given (mkbig sample, --sample DIR)"};
    Bytes archive;
    if (!readFile(env.sampleDir + "\\MapsCampaign.big", archive))
        throw Abort{"cannot read the sample archive in " + env.sampleDir};
    installGame(archive);
    std::string maps = mapsFolder();
    std::string tree = env.sampleDir + "\\tree";
    std::vector<std::string> want = listFiles(tree);
    if (want.empty()) throw Abort{"the sample tree is empty: " + tree};

    App app(c, env);
    app.launch(kWorkDir);
    app.waitStatus(kReady, 5000);
    app.click(app.control(kExtractBtn));
    app.waitStatus(kDone, 4 * kRunMs);
    app.settle();

    c.expectLines("files under the maps folder", listFiles(maps.substr(0, maps.size() - 1)), want);
    for (const std::string& rel : want) {
        Bytes got, expected;
        readFile(tree + "\\" + rel, expected);
        c.check(readFile(maps + rel, got) && got == expected, "output file differs: " + rel);
    }
    expectGoldenModStr(c, env, kModStr);
    std::vector<std::string> trace = app.trace();
    long long saved = std::count(trace.begin(), trace.end(), "BIG4 -> Saving file.");
    c.expectEq("files saved by the run", saved, static_cast<long long>(want.size()));
    for (const std::string& line : trace)
        c.check(line.find("Warning") == std::string::npos, "unexpected trace line: " + line);
    int n = static_cast<int>(want.size());
    expectProgress(app, c, 0, n - 1, n - 1);
    expectUnlocked(app, c, "after the run");
    app.close();
}


// ---------------------------------------------------------------------------
// Real players' conditions: an ordinary user, another code page, another DPI,
// the keyboard.

// A game folder that only an administrator may write, as retail installs
// under Program Files leave it: the maps go to the user's own folder, and the
// title list cannot be created.
void modStrProtectedFolder(Checks& c, const Env& env) {
    std::vector<Entry> entries = mixedEntries();
    Bytes archive = buildBig4(entries);
    installGame(archive);
    protectFolder(env, kGameDir);
    std::string maps = mapsFolder();

    App app(c, env);
    runToModStrAccessDenied(app, c);

    c.expectLines("trace", app.trace(), expectedRunTrace(kArchive, archive.size(), entries, maps));
    expectFiles(c, entries, maps);
    expectMapsTree(c, entries, maps);
    c.check(!fileExists(kModStr), "no mod.str in the protected folder");
    app.close();
}
// Each row's conditions are set up by run.sh and verified by the driver.

// The ordinary start under the ANSI code page that a locale gives.
struct LocaleCase {
    const char* name;
    const char* locale;
    unsigned codePage;
};

const LocaleCase kLocaleCases[] = {
    {"startup-code-page-1252", "en_US.UTF-8", 1252},
    {"startup-code-page-932", "ja_JP.UTF-8", 932},
};

void startupUnderLocale(Checks& c, const Env& env) {
    StartupCase ready = kStartupCases[0];
    ready.shot = nullptr;
    runStartupCase(ready, c, env);
}

// Where the layout puts each visible control at 96 dpi, in the client area.
struct LayoutRect {
    int id;
    const char* name;
    int left, top, width, height;
};

const LayoutRect kLayout[] = {
    {kExtractBtn, "extractBtn", 200, 148, 209, 25},
    {kMapsPath, "mapsPath", 24, 35, 481, 21},
    {kMapsBrowseBtn, "mapsBrowseBtn", 511, 33, 75, 25},
    {kBigBrowseBtn, "bigBrowseBtn", 511, 81, 75, 25},
    {kBigPath, "bigPath", 24, 83, 481, 21},
    {kBigProgress, "bigProgress", 24, 126, 562, 11},
};
constexpr int kOuterWidth = 617;
constexpr int kOuterHeight = 215;

// Within one pixel of the exact scaled value, for rounding.
void expectScaled(Checks& c, const std::string& what, long actual, int at96, int dpi) {
    double exact = at96 * dpi / 96.0;
    c.check(actual >= exact - 1 && actual <= exact + 1,
            what + ": " + std::to_string(actual) + ", expected " + std::to_string(at96) + " x " +
                std::to_string(dpi) + "/96");
}

// The client area that the window's frame leaves of an outer size, at a dpi.
SIZE clientOf(HWND w, int outerWidth, int outerHeight, int dpi) {
    using Adjust = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    auto adjust = systemFunction<Adjust>("user32.dll", "AdjustWindowRectExForDpi");
    if (!adjust) throw Abort{"no AdjustWindowRectExForDpi in user32"};
    RECT frame{0, 0, 0, 0};
    adjust(&frame, static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE)), FALSE,
           static_cast<DWORD>(GetWindowLongA(w, GWL_EXSTYLE)), static_cast<UINT>(dpi));
    return {outerWidth - (frame.right - frame.left), outerHeight - (frame.bottom - frame.top)};
}

// The window and every control scale with the prefix's dots per inch.
void startupAtDpi(Checks& c, const Env& env) {
    const int dpi = env.conditions.dpi;
    std::vector<Entry> none;
    installGame(buildBig4(none));
    App app(c, env);
    app.launch(kWorkDir);
    app.waitStatus(kReady, 5000);
    HWND main = app.main();

    RECT outer{}, client{};
    GetWindowRect(main, &outer);
    GetClientRect(main, &client);
    expectScaled(c, "window width", outer.right - outer.left, kOuterWidth, dpi);
    expectScaled(c, "window height", outer.bottom - outer.top, kOuterHeight, dpi);
    // The outer size is what scales, and the frame need not grow by the same
    // factor; the client area must still hold the whole scaled layout.
    SIZE at96 = clientOf(main, kOuterWidth, kOuterHeight, 96);
    std::printf("  client area %ldx%ld at %d dpi, %ldx%ld at 96 dpi\n", client.right,
                client.bottom, dpi, at96.cx, at96.cy);
    c.check(client.right >= MulDiv(at96.cx, dpi, 96) - 1 &&
                client.bottom >= MulDiv(at96.cy, dpi, 96) - 1,
            "the client area is at least the 96-dpi one scaled");

    for (const LayoutRect& l : kLayout) {
        RECT r{};
        GetWindowRect(app.control(l.id), &r);
        MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&r), 2);
        std::string n = l.name;
        expectScaled(c, n + " left", r.left, l.left, dpi);
        expectScaled(c, n + " top", r.top, l.top, dpi);
        expectScaled(c, n + " width", r.right - r.left, l.width, dpi);
        expectScaled(c, n + " height", r.bottom - r.top, l.height, dpi);
        c.check(r.right <= client.right && r.bottom <= client.bottom,
                n + " lies inside the client area");
    }
    app.screenshot("startup-dpi-" + std::to_string(dpi));
    app.close();
}

// Tab and Shift+Tab walk the controls in the layout's tab order, and Space
// presses the focused extract button.
void keyboardTabOrder(Checks& c, const Env& env) {
    std::vector<Entry> entries = mixedEntries();
    Bytes archive = buildBig4(entries);
    installGame(archive);
    App app(c, env);
    app.launch(kWorkDir);
    app.waitStatus(kReady, 5000);
    c.check(app.focus() == app.control(kExtractBtn), "the extract button has the focus at start");

    struct Step {
        const char* keys;
        int focus;
    };
    const Step steps[] = {
        {"Tab", kMapsPath},
        {"Tab", kMapsBrowseBtn},
        {"Tab Tab", kBigPath},
        {"Tab", kExtractBtn},  // round to the first again
        {"shift+Tab", kBigPath},
        {"shift+Tab shift+Tab shift+Tab shift+Tab", kExtractBtn},
    };
    for (const Step& st : steps) {
        app.pressKeys(st.keys);
        HWND want = app.control(st.focus);
        bool moved = app.waitFor([&] { return app.focus() == want; }, 5000);
        c.check(moved, std::string("after ") + st.keys + ": focus in control " +
                           std::to_string(st.focus) + ", it is in control " +
                           std::to_string(GetDlgCtrlID(app.focus())));
        if (!moved) throw Abort{"the keys did not move the focus"};
    }

    app.pressKeys("space");
    app.waitStatus(kDone, kRunMs);
    app.settle();
    c.expectLines("trace", app.trace(),
                  expectedRunTrace(kArchive, archive.size(), entries, mapsFolder()));
    app.close();
}

}  // namespace

std::vector<Scenario> allScenarios() {
    std::vector<Scenario> v;
    for (const StartupCase& sc : kStartupCases)
        v.push_back({sc.name, [&sc](Checks& c, const Env& env) { runStartupCase(sc, c, env); }});
    v.push_back({"startup-install-dir-wrong-type", startupInstallDirWrongType});
    v.push_back({"full-run", fullRun});
    v.push_back({"archive-missing", archiveMissing});
    v.push_back({"zero-entries", zeroEntries});
    v.push_back({"wrong-magic", wrongMagic});
    v.push_back({"mod-str-locked", modStrLocked});
    v.push_back({"mod-str-read-only", modStrReadOnly});
    v.push_back({"platform-layer", platformLayer});
    v.push_back({"edit-during-run", editDuringRun});
    v.push_back({"unsafe-names", unsafeNames});
    v.push_back({"sample-archive", sampleArchive});

    Conditions ordinary;
    ordinary.ordinaryUser = true;
    v.push_back({"full-run-ordinary-user", fullRun, ordinary});
    v.push_back({"mod-str-protected-folder", modStrProtectedFolder, ordinary});
    for (const LocaleCase& lc : kLocaleCases) {
        Conditions cond;
        cond.locale = lc.locale;
        cond.codePage = lc.codePage;
        v.push_back({lc.name, startupUnderLocale, cond});
    }
    Conditions highDpi;
    highDpi.dpi = 144;
    v.push_back({"startup-dpi-144", startupAtDpi, highDpi});
    v.push_back({"keyboard-tab-order", keyboardTabOrder});
    return v;
}

}  // namespace e2e
