#include "scenarios.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "app.h"
#include "fixture.h"
#include "resources.h"
#include "text.h"
#include "platform_layer.h"

namespace e2e {

namespace {

// Control ids of the main window (src/win32_ui/control_ids.h).
constexpr int kExtractBtn = 100;
constexpr int kMapsPath = 101;
constexpr int kMapsBrowseBtn = 102;
constexpr int kBigBrowseBtn = 103;
constexpr int kBigPath = 104;
constexpr int kBigProgress = 105;
constexpr int kLblMaps = 110;
constexpr int kLblBig = 111;
constexpr int kLblAuthor = 112;
constexpr int kLblStatus = 113;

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

std::string MapsFolder() { return AppDataFolder() + "\\Red Alert 3\\Maps\\"; }

// The game installed at C:\game with the given archive and the custom maps
// folder in place: the ordinary start.
void InstallGame(const Bytes& archive) {
    MakeDirs(MapsFolder());
    MakeDirs(kDataDir);
    MakeDirs(kWorkDir);
    WriteFileBytes(kArchive, archive);
    SetInstallDir(InstallDir::kText, kGameDir);
}

// Expects the state in which a passing check or a finished run leaves the
// controls.
void ExpectUnlocked(App& app, Checks& c, const std::string& when) {
    c.Check(app.Enabled(app.Control(kExtractBtn)), when + ": extract button enabled");
    c.Check(app.Enabled(app.Control(kMapsBrowseBtn)), when + ": maps Browse enabled");
    c.Check(app.Enabled(app.Control(kBigBrowseBtn)), when + ": archive Browse enabled");
    c.Check(!app.ReadOnly(app.Control(kMapsPath)), when + ": maps folder field editable");
}

void ExpectLocked(App& app, Checks& c, const std::string& when) {
    c.Check(!app.Enabled(app.Control(kExtractBtn)), when + ": extract button disabled");
    c.Check(!app.Enabled(app.Control(kMapsBrowseBtn)), when + ": maps Browse disabled");
    c.Check(!app.Enabled(app.Control(kBigBrowseBtn)), when + ": archive Browse disabled");
    c.Check(app.ReadOnly(app.Control(kMapsPath)), when + ": maps folder field read-only");
    HWND big = app.Control(kBigPath);
    c.Check(app.Enabled(big) && !app.ReadOnly(big), when + ": archive field stays editable");
}

void ExpectProgress(App& app, Checks& c, int lo, int hi, int pos) {
    auto range = app.ProgressRange();
    c.ExpectEq("progress minimum", range.first, lo);
    c.ExpectEq("progress maximum", range.second, hi);
    c.ExpectEq("progress position", app.ProgressPos(), pos);
}

void ExpectNoErrorBox(App& app, Checks& c) {
    if (HWND box = app.ErrorBox()) {
        c.Check(false, "unexpected error box: " + app.ErrorBoxText(box));
        app.PressOk(box);
    }
}

void ExpectFiles(Checks& c, const std::vector<Entry>& entries, const std::string& maps) {
    for (const Entry& e : entries) {
        if (!e.written) continue;
        std::string path = OutputPath(e, maps);
        Bytes got;
        if (!ReadFileBytes(path, got))
            c.Check(false, "output file missing: " + path);
        else
            c.Check(got == e.expected, "output file differs from the entry's bytes: " + path);
    }
}

// The files under the maps folder, as the entries say they should be.
void ExpectMapsTree(Checks& c, const std::vector<Entry>& entries, const std::string& maps) {
    std::vector<std::string> want;
    for (const Entry& e : entries) {
        std::string p = OutputPath(e, maps);
        if (e.written && p.compare(0, maps.size(), maps) == 0) want.push_back(p.substr(maps.size()));
    }
    std::sort(want.begin(), want.end());
    c.ExpectLines("files under the maps folder", ListFiles(maps.substr(0, maps.size() - 1)), want);
}

void ExpectGoldenModStr(Checks& c, const Env& env, const std::string& path) {
    Bytes got, want;
    if (!ReadFileBytes(env.golden, want)) throw Abort{"cannot read the golden mod.str " + env.golden};
    if (!ReadFileBytes(path, got))
        c.Check(false, "mod.str missing: " + path);
    else
        c.Check(got == want, "mod.str differs from the golden list: " + path);
}

Bytes Repeat(const std::string& s, size_t times) {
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
    // The game key's UserDataLeafName (none when null), the user data folder
    // the window must take, and the trace lines it must send as it comes up.
    const char* leafName = nullptr;
    const char* userDataFolder = "Red Alert 3";
    const char* userDataLine = "BIG4 -> User data folder: \"Red Alert 3\" (no UserDataLeafName)";
    const char* useLocalUserMapsLine = "BIG4 -> UseLocalUserMaps: missing";
};

// The maps folder under a user data folder of the game's.
std::string MapsFolderIn(const std::string& userDataFolder) {
    return AppDataFolder() + "\\" + userDataFolder + "\\Maps\\";
}

const StartupCase kStartupCases[] = {
    {"startup-ready", InstallDir::kText, "C:\\game\\", true, false,
     "C:\\game\\Data\\MapsCampaign.big", &kReady, "startup"},
    {"startup-no-maps-folder", InstallDir::kText, "C:\\game\\", false, false,
     "C:\\game\\Data\\MapsCampaign.big", &kAwaiting},
    // Some editions write the folder without its final backslash: it is added.
    {"startup-install-dir-without-backslash", InstallDir::kText, "C:\\game", true, false,
     "C:\\game\\Data\\MapsCampaign.big", &kReady},
    {"startup-no-registry-key", InstallDir::kNoKey, "", true, false, "", &kAwaiting},
    {"startup-no-install-dir-value", InstallDir::kKeyOnly, "", true, false, "", &kAwaiting},
    {"startup-no-install-dir-value-relative-archive", InstallDir::kKeyOnly, "", true, true,
     "Data\\MapsCampaign.big", &kReady},
    // An install that names its own user data folder keeps its maps there;
    // a name that is no plain folder name leaves the usual one.
    {"startup-user-data-leaf-name", InstallDir::kText, "C:\\game\\", true, false,
     "C:\\game\\Data\\MapsCampaign.big", &kReady, nullptr, "Red Alert 3 Uprising", "Red Alert 3 Uprising",
     "BIG4 -> User data folder: \"Red Alert 3 Uprising\" (UserDataLeafName)",
     "BIG4 -> UseLocalUserMaps: 1; UseLocalUserMap (so spelt): 0"},
    {"startup-user-data-leaf-name-climbing", InstallDir::kText, "C:\\game\\", true, false,
     "C:\\game\\Data\\MapsCampaign.big", &kReady, nullptr, "..\\Windows", "Red Alert 3",
     "BIG4 -> User data folder: \"Red Alert 3\" (UserDataLeafName \"..\\Windows\" is not a plain folder name)",
     "BIG4 -> UseLocalUserMaps: 1; UseLocalUserMap (so spelt): 0"},
    {"startup-user-data-leaf-name-dots", InstallDir::kText, "C:\\game\\", true, false,
     "C:\\game\\Data\\MapsCampaign.big", &kReady, nullptr, "..", "Red Alert 3",
     "BIG4 -> User data folder: \"Red Alert 3\" (UserDataLeafName \"..\" is not a plain folder name)",
     "BIG4 -> UseLocalUserMaps: 1; UseLocalUserMap (so spelt): 0"},
};

void RunStartupCase(const StartupCase& sc, Checks& c, const Env& env) {
    std::vector<Entry> none;
    Bytes archive = BuildBig4(none);
    MakeDirs(kDataDir);
    MakeDirs(kWorkDir);
    WriteFileBytes(kArchive, archive);
    if (sc.mapsFolderExists) MakeDirs(MapsFolderIn(sc.userDataFolder));
    if (sc.archiveInWorkDir) {
        MakeDirs(kWorkDir + "\\Data");
        WriteFileBytes(kWorkDir + "\\Data\\MapsCampaign.big", archive);
    }
    SetInstallDir(sc.registry, sc.installDir);
    if (sc.leafName) {
        SetGameText("UserDataLeafName", sc.leafName);
        // Reported, and acted on by nothing.
        SetGameNumber("UseLocalUserMaps", 1);
        SetGameNumber("UseLocalUserMap", 0);
    }

    App app(c, env);
    app.Launch(kWorkDir);
    ExpectNoErrorBox(app, c);
    c.ExpectLines("trace lines at start-up", app.StartupTrace(), {sc.userDataLine, sc.useLocalUserMapsLine});
    c.ExpectEq("maps folder field", app.Text(app.Control(kMapsPath)), MapsFolderIn(sc.userDataFolder));
    c.ExpectEq("archive field", app.Text(app.Control(kBigPath)), sc.bigPath);
    c.ExpectEq("status line", app.Status(), *sc.status);
    // The label shows project(VERSION), as the version resource and the release's names do.
    c.ExpectEq("version label", app.Text(app.Control(kLblAuthor)), std::string("Quarnel ") + QUARNEL_VERSION);
    bool ready = sc.status == &kReady;
    c.Check(app.Enabled(app.Control(kExtractBtn)) == ready,
            std::string("extract button ") + (ready ? "enabled" : "disabled"));
    c.Check(app.Enabled(app.Control(kMapsBrowseBtn)) && app.Enabled(app.Control(kBigBrowseBtn)),
            "both Browse buttons enabled");
    c.Check(!app.ReadOnly(app.Control(kMapsPath)), "maps folder field editable");
    ExpectProgress(app, c, 0, 100, 0);
    // The first enabled control in tab order takes the focus.
    c.Check(app.Focus() == app.Control(ready ? kExtractBtn : kMapsPath),
            std::string("focus in ") + (ready ? "the extract button" : "the maps folder field"));
    c.Check(app.Trace().empty(), "no trace line after start-up before a run");
    if (sc.shot) app.Screenshot(sc.shot);
    app.Close();
}

// A text value of the wrong type makes FormCreate fail; the window still opens.
void StartupInstallDirWrongType(Checks& c, const Env& env) {
    std::vector<Entry> none;
    InstallGame(BuildBig4(none));
    SetInstallDir(InstallDir::kDword);
    App app(c, env);
    app.Launch(kWorkDir);
    HWND box = app.WaitErrorBox(10000);
    c.ExpectEq("error box text", app.ErrorBoxText(box), "Invalid data type for 'Install Dir'");
    app.PressOk(box);
    c.Check(app.WaitMainWindow(10000), "the window opens after the error box");
    c.ExpectEq("status line", app.Status(), kAwaiting);
    c.ExpectEq("archive field", app.Text(app.Control(kBigPath)), "");
    c.Check(!app.Enabled(app.Control(kExtractBtn)), "extract button disabled");
    app.Close();
}

// ---------------------------------------------------------------------------
// Runs.

// Entries that cover both probe signatures, plain data, a short stream and a
// stream that the probe must not take for compressed.
std::vector<Entry> MixedEntries() {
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
        e.expected = BytesOf("abracadabra abracadabra!!!!!!\r\n");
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
        e.expected = BytesOf("wxyzwxyzwxyz");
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
        e.stored = BytesOf("plain text\r\n");
        e.expected = e.stored;
        e.out = "<M>misc\\readme.txt";
        v.push_back(e);
    }
    return v;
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

const std::string kModStrBoxHead = "Cannot create file \"" + kModStr + "\". ";

// The text a box shows for a Windows error code, as this Wine words it: the
// system's text without its line break (the program drops the full stop, and
// the box puts it back).
std::string SystemText(DWORD code) {
    wchar_t text[512] = {};
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, 512,
                   nullptr);
    std::string s = Narrow(text);
    s.erase(s.find_last_not_of("\r\n ") + 1);
    return s;
}

struct ModStrBoxRun {
    bool launch = true;  // start the program first; false when it runs already
};

// Starts the program (unless it runs already) and a run whose title list
// cannot be created; returns the error box and its text, whose first words it
// checks.
HWND RunUntilModStrBox(App& app, Checks& c, std::string& text, const ModStrBoxRun& how = {}) {
    if (how.launch) {
        app.Launch(kWorkDir);
        app.WaitStatus(kReady, 5000);
    }
    app.Click(app.Control(kExtractBtn));
    HWND box = app.WaitErrorBox(kRunMs);
    text = app.ErrorBoxText(box);
    std::printf("  error box: %s\n", text.c_str());
    c.ExpectEq("error box text, start", text.substr(0, kModStrBoxHead.size()), kModStrBoxHead);
    return box;
}

// The rest of the box's text after its head: the system's text for `code`.
void ExpectModStrBoxReason(Checks& c, const std::string& text, DWORD code) {
    c.ExpectEq("error box text, reason", text.substr(std::min(kModStrBoxHead.size(), text.size())),
               SystemText(code));
}

// Runs until the title list's box, which must give the system's text for
// "access denied", and closes it.
void RunToModStrAccessDenied(App& app, Checks& c) {
    std::string text;
    HWND box = RunUntilModStrBox(app, c, text);
    ExpectModStrBoxReason(c, text, ERROR_ACCESS_DENIED);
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
    c.Check(text.size() > kModStrBoxHead.size(), "the error box carries the system's reason");
    c.Check(text.find_first_of("\r\n") == std::string::npos, "no line break in the error box");
    c.Check(text.size() < 2 || text.compare(text.size() - 2, 2, "..") != 0,
            "the error box does not end in two full stops");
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

// Entries of a few bytes each, under one camp_ folder: n of them keep a run
// going long enough for the driver to act in its middle.
std::vector<Entry> BulkEntries(int n) {
    std::vector<Entry> entries;
    for (int i = 0; i < n; ++i) {
        char num[8];
        std::snprintf(num, sizeof num, "%04d", i);
        Entry e;
        e.name = std::string("data\\maps\\official\\camp_s01_bulk\\f") + num + ".txt";
        e.stored = BytesOf(std::string("entry ") + num + "\r\n");
        e.expected = e.stored;
        e.out = std::string("<M>MAP_MP_COOP_s01_bulk\\f") + num + ".txt";
        entries.push_back(e);
    }
    return entries;
}

// Starts the program and a run of its n entries, and in the middle of it puts
// the second archive into the archive field: the check passes and gives the
// controls back, so the next click starts a run inside the first. Returns the
// first run's position at that moment.
int ReleaseInTheMiddleOfARun(App& app, const std::string& second, int n) {
    app.Launch(kWorkDir);
    app.WaitStatus(kReady, 5000);
    app.Click(app.Control(kExtractBtn));
    app.WaitStatus(kExtracting, kRunMs);
    app.SetText(app.Control(kBigPath), second);
    app.WaitStatus(kReady, 5000);
    int position = app.ProgressPos();
    if (position >= n - 1) throw Abort{"the first run ended before the edit; make it longer"};
    return position;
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
    const std::string boxText =
        "Cannot create file \"" + secondModStr + "\". " + SystemText(ERROR_SHARING_VIOLATION);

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
    ExpectGoldenModStr(c, env, kModStr);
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


// ---------------------------------------------------------------------------
// Real players' conditions: an ordinary user, another code page, another DPI,
// the keyboard.

// A game folder that only an administrator may write, as retail installs
// under Program Files leave it: the maps go to the user's own folder, and the
// title list cannot be created.
// Closes the box of a run whose title list the protected game folder
// refused, and checks what the run leaves: every map in the user's folder, no
// mod.str, and then the check's outcome on screen.
void CloseBoxOfProtectedFolder(App& app, Checks& c, HWND box, const Bytes& archive,
                               const std::vector<Entry>& entries) {
    app.PressOk(box);
    app.Settle();
    std::string maps = MapsFolder();
    c.ExpectLines("trace", app.Trace(), ExpectedRunTrace(kArchive, archive.size(), entries, maps));
    ExpectFiles(c, entries, maps);
    ExpectMapsTree(c, entries, maps);
    c.Check(!FileExists(kModStr), "no mod.str in the protected folder");
    c.ExpectEq("status line after the box", app.Status(), kReady);
    ExpectUnlocked(app, c, "after the box");
}

void ModStrProtectedFolder(Checks& c, const Env& env) {
    std::vector<Entry> entries = MixedEntries();
    Bytes archive = BuildBig4(entries);
    InstallGame(archive);
    ProtectFolder(env, kGameDir);

    App app(c, env);
    std::string text;
    HWND box = RunUntilModStrBox(app, c, text);
    ExpectModStrBoxReason(c, text, ERROR_ACCESS_DENIED);
    CloseBoxOfProtectedFolder(app, c, box, archive, entries);
    // Wine makes every process elevated: this one neither shows the shield
    // nor asks for elevation, since elevated it has all the rights it can get.
    c.Check(!app.Shield(app.Control(kExtractBtn)), "no shield on an elevated process's button");
    c.ExpectEq("processes the program started", static_cast<long long>(app.Debuggee().Children().size()), 0);
    app.Close();
}

// The program that believes it is not elevated (the one answer Wine never
// gives) in a game folder the user may not write: the shield comes with the
// protection, the run writes every map and then starts the program's
// elevated mode for the title list alone. Under Wine that process has the
// user's rights, so it is refused too, and its code is the box's reason.
void ElevateTitleList(Checks& c, const Env& env) {
    if (env.exeNotElevated.empty()) throw Abort{"no --exe-not-elevated program given"};
    std::vector<Entry> entries = MixedEntries();
    Bytes archive = BuildBig4(entries);
    InstallGame(archive);
    Env notElevated = env;
    notElevated.exe = env.exeNotElevated;

    App app(c, notElevated);
    app.Launch(kWorkDir);
    app.WaitStatus(kReady, 5000);
    HWND extract = app.Control(kExtractBtn);
    c.Check(!app.Shield(extract), "no shield while the game folder is the user's");

    ProtectFolder(env, kGameDir);
    app.SetText(app.Control(kBigPath), "");
    app.WaitStatus(kAwaiting, 5000);
    c.Check(!app.Shield(extract), "no shield without an archive");
    app.SetText(app.Control(kBigPath), kArchive);
    app.WaitStatus(kReady, 5000);
    c.Check(app.Shield(extract), "the shield once the game folder is an administrator's");

    std::string text;
    HWND box = RunUntilModStrBox(app, c, text, {.launch = false});
    std::vector<ChildProcess> children = app.Debuggee().Children();
    c.ExpectEq("processes the program started", static_cast<long long>(children.size()), 1);
    if (!children.empty()) {
        const ChildProcess& child = children[0];
        c.Check(lstrcmpiW(Widen(child.image).c_str(), Widen(env.exeNotElevated).c_str()) == 0,
                "the program started itself, not " + child.image);
        std::vector<std::string> args = SplitCommandLine(child.commandLine);
        if (!args.empty()) args.erase(args.begin());
        c.ExpectLines("its arguments", args, {"--save-title-list", kDataDir});
        c.Check(child.exited, "it ended before the box");
        c.ExpectEq("its exit code", child.exitCode, ERROR_ACCESS_DENIED);
    }
    c.ExpectEq("error box text", text, kModStrBoxHead + SystemText(ERROR_ACCESS_DENIED));
    CloseBoxOfProtectedFolder(app, c, box, archive, entries);
    c.Check(app.Shield(extract), "the shield stays: the folder is still an administrator's");
    app.Screenshot("elevated-step-refused");
    app.Close();
}

// The elevated mode started directly: one fixed option and one absolute
// folder, which it writes mod.str into; anything else is refused with a code
// of its own and nothing written. It shows no window, so it ends by itself.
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
// Wine cannot show the rest: it ignores DependentLoadFlags and loads the
// import table's DLLs, and those that their initialisers load, from the
// program's folder under such an override before WinMain runs; and it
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
    PreferNativeDlls("Quarnel.exe", {L"dwmapi", L"oleacc"});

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
    app.Close();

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
}

void TitleListMode(Checks& c, const Env& env) {
    const DWORD kRefused = 0x20000002;  // the mode's code for arguments it refuses
    const std::string folder = "C:\\out dir\\";
    MakeDirs(folder);
    MakeDirs(kWorkDir);
    struct Row {
        const char* what;
        std::string arguments;
        DWORD exitCode;
        bool written;
    };
    const Row rows[] = {
        {"the folder with its closing backslash", "--save-title-list \"C:\\out dir\\\\\"", 0, true},
        {"the folder without it", "--save-title-list \"C:\\out dir\"", 0, true},
        {"a folder that does not exist", "--save-title-list \"C:\\missing\\\\\"", ERROR_PATH_NOT_FOUND, false},
        {"no folder", "--save-title-list", kRefused, false},
        {"an extra argument", "--save-title-list \"C:\\out dir\\\\\" --force", kRefused, false},
        {"a folder cut at its space", "--save-title-list C:\\out dir\\", kRefused, false},
        // Relative to the current folder C:\ it would name the same folder.
        {"a relative folder", "--save-title-list \"out dir\"", kRefused, false},
        // Each of these names the same folder too, by a way round.
        {"a folder through ..", "--save-title-list \"C:\\x\\..\\out dir\\\\\"", kRefused, false},
        {"a device path", "--save-title-list \"\\\\?\\C:\\out dir\\\\\"", kRefused, false},
        {"a network path", "--save-title-list \"\\\\localhost\\C$\\out dir\\\\\"", kRefused, false},
    };
    for (const Row& r : rows) {
        DeleteFileW(Widen(folder + "mod.str").c_str());
        DWORD code = RunToEnd(env.exe, r.arguments, "C:\\", 20000);
        c.ExpectEq(std::string(r.what) + ": exit code", code, r.exitCode);
        if (r.written) {
            ExpectGoldenModStr(c, env, folder + "mod.str");
            c.ExpectLines(std::string(r.what) + ": the folder", ListNames(folder), {"mod.str"});
        } else {
            c.ExpectLines(std::string(r.what) + ": nothing written", ListNames(folder), {});
        }
    }
}
// Links that someone planted where the title list goes, each to a file
// outside the folder: at mod.str itself, at the fixed temporary name of
// earlier versions and at a name of the shape a draw gives; and a plain file
// that a killed run left. None is followed: the files they point to stay
// byte for byte, the list lands in the folder as a plain file of its own,
// and the leftover goes. Wine makes no links itself; the runner plants them.
void PlantAroundTheTitleList(const Env& env, const std::string& folder, const std::string& outside) {
    const std::string mark = "\xC7\x82";  // U+01C2, which begins every temporary name
    MakeDirs(folder);
    MakeDirs(outside);
    for (const char* name : {"at-mod-str", "at-old-name", "at-drawn-name"})
        WriteFileBytes(outside + name, BytesOf(std::string("precious: ") + name));
    PlantLink(env, folder + "mod.str", outside + "at-mod-str");
    PlantLink(env, folder + mark + "d.str", outside + "at-old-name");
    PlantLink(env, folder + mark + "abcdef", outside + "at-drawn-name");
    WriteFileBytes(folder + mark + "000000", BytesOf("half a title list"));
}

void ExpectNothingFollowed(Checks& c, const Env& env, const std::string& folder, const std::string& outside) {
    const std::string mark = "\xC7\x82";
    for (const char* name : {"at-mod-str", "at-old-name", "at-drawn-name"}) {
        Bytes now;
        c.Check(ReadFileBytes(outside + name, now) && now == BytesOf(std::string("precious: ") + name),
                std::string("the file a link points to stays as it was: ") + name);
    }
    // mod.str reads as the list while the file its link pointed to does not:
    // the link itself was replaced.
    ExpectGoldenModStr(c, env, folder + "mod.str");
    c.ExpectLines("the folder after the title list", ListNames(folder),
                  {"mod.str", mark + "abcdef", mark + "d.str"});
}

void LinksAtTheTitleList(Checks& c, const Env& env) {
    // The elevated mode on its own, as the window starts it.
    PlantAroundTheTitleList(env, "C:\\linked\\", "C:\\outside\\");
    const DWORD code = RunToEnd(env.exe, "--save-title-list \"C:\\linked\\\\\"", "C:\\", 20000);
    c.ExpectEq("the mode's exit code", code, DWORD{0});
    ExpectNothingFollowed(c, env, "C:\\linked\\", "C:\\outside\\");

    // The window's own run, in a game folder its user may write.
    std::vector<Entry> entries = MixedEntries();
    InstallGame(BuildBig4(entries));
    PlantAroundTheTitleList(env, kDataDir, "C:\\outside-game\\");
    App app(c, env);
    app.Launch(kWorkDir);
    app.WaitStatus(kReady, 5000);
    app.Click(app.Control(kExtractBtn));
    app.WaitStatus(kDone, kRunMs);
    app.Settle();
    ExpectNoErrorBox(app, c);
    app.Close();
    const std::vector<std::string> names = ListNames(kDataDir);
    c.ExpectLines("the game's folder after the run", names,
                  {"MapsCampaign.big", "mod.str", "\xC7\x82" "abcdef", "\xC7\x82" "d.str"});
    for (const char* name : {"at-mod-str", "at-old-name", "at-drawn-name"}) {
        Bytes now;
        c.Check(ReadFileBytes(std::string("C:\\outside-game\\") + name, now) &&
                    now == BytesOf(std::string("precious: ") + name),
                std::string("after the window's run, the file a link points to stays as it was: ") + name);
    }
    ExpectGoldenModStr(c, env, kModStr);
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

void StartupUnderLocale(Checks& c, const Env& env) {
    StartupCase ready = kStartupCases[0];
    ready.shot = nullptr;
    RunStartupCase(ready, c, env);
}

// Paths in any script, whatever the code page: the user Иван's moved
// application-data folder, the game in a Japanese folder, and a typed maps
// folder of Cyrillic and Japanese that ends in "表", whose last byte in code
// page 932 is 0x5C, the byte of the backslash.
const LocaleCase kUnicodeCases[] = {
    {"unicode-paths-code-page-1252", "en_US.UTF-8", 1252},
    {"unicode-paths-code-page-932", "ja_JP.UTF-8", 932},
};

const std::string kUnicodeAppData = "C:\\users\\Иван\\AppData\\Roaming";
const std::string kUnicodeGameDir = "C:\\ゲーム\\";
const std::string kUnicodeArchive = "C:\\ゲーム\\Data\\MapsCampaign.big";
const std::string kUnicodeModStr = "C:\\ゲーム\\Data\\mod.str";
const std::string kUnicodeMapsParent = "C:\\Карты";
const std::string kUnicodeMaps = "C:\\Карты\\マップ表";

void UnicodePaths(Checks& c, const Env& env) {
    std::vector<Entry> entries = MixedEntries();
    {
        Entry e;  // a name with bytes beyond ASCII, which are read in the ANSI code page
        e.name = "data\\maps\\official\\camp_s01_test\\\xD1\x83\x7D.txt";
        e.stored = BytesOf("named in the code page\r\n");
        e.expected = e.stored;
        e.out = "<M>MAP_MP_COOP_s01_test\\" + FromAnsi("\xD1\x83\x7D") + ".txt";
        entries.push_back(e);
    }
    Bytes archive = BuildBig4(entries);
    SetAppDataFolder(kUnicodeAppData);
    const std::string defaultMaps = kUnicodeAppData + "\\Red Alert 3\\Maps\\";
    MakeDirs(defaultMaps);
    MakeDirs(kUnicodeGameDir + "Data");
    MakeDirs(kWorkDir);
    WriteFileBytes(kUnicodeArchive, archive);
    SetInstallDir(InstallDir::kText, kUnicodeGameDir);
    MakeDirs(kUnicodeMaps);
    const std::vector<std::string> besideBefore = ListNames(kUnicodeMapsParent);

    App app(c, env);
    app.Launch(kWorkDir);
    app.WaitStatus(kReady, 5000);
    c.ExpectEq("maps folder field, from the moved application-data folder",
               app.Text(app.Control(kMapsPath)), defaultMaps);
    c.ExpectEq("archive field", app.Text(app.Control(kBigPath)), kUnicodeArchive);

    app.SetText(app.Control(kMapsPath), kUnicodeMaps);
    app.WaitStatus(kReady, 5000);
    c.ExpectEq("maps folder field, typed", app.Text(app.Control(kMapsPath)), kUnicodeMaps);
    app.Screenshot("unicode-paths-code-page-" + std::to_string(env.conditions.codePage));
    app.Click(app.Control(kExtractBtn));
    app.WaitStatus(kDone, kRunMs);
    app.Settle();

    // What the code page lacks reaches a debugger as "?".
    std::vector<std::string> want;
    for (const std::string& line : ExpectedRunTrace(kUnicodeArchive, archive.size(), entries, kUnicodeMaps))
        want.push_back(AsDebuggerReceives(line));
    c.ExpectLines("trace, as a debugger receives it", app.Trace(), want);
    ExpectFiles(c, entries, kUnicodeMaps);
    ExpectMapsTree(c, entries, kUnicodeMaps + "\\");
    c.ExpectLines("files and folders beside the maps folder", ListNames(kUnicodeMapsParent), besideBefore);
    ExpectGoldenModStr(c, env, kUnicodeModStr);
    ExpectUnlocked(app, c, "after the run");
    ExpectNoErrorBox(app, c);
    app.Close();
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

// The labels' places. Each takes the size of its text, whose line does not
// grow in step with the dpi (Wine's Tahoma: 12 pixels at 96 dpi, 17 at 144).
const LayoutRect kLabels[] = {
    {kLblMaps, "lblMaps", 24, 16, 0, 0},
    {kLblBig, "lblBig", 24, 64, 0, 0},
    {kLblAuthor, "lblAuthor", 24, 160, 0, 0},
    {kLblStatus, "lblStatus", 24, 110, 0, 0},
};

// Within one pixel of the exact scaled value, for rounding.
void ExpectScaled(Checks& c, const std::string& what, long actual, int at96, int dpi) {
    double exact = at96 * dpi / 96.0;
    c.Check(actual >= exact - 1 && actual <= exact + 1,
            what + ": " + std::to_string(actual) + ", expected " + std::to_string(at96) + " x " +
                std::to_string(dpi) + "/96");
}

// The client area that the window's frame leaves of an outer size, at a dpi.
SIZE ClientOf(HWND w, int outerWidth, int outerHeight, int dpi) {
    using Adjust = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    auto adjust = SystemFunction<Adjust>("user32.dll", "AdjustWindowRectExForDpi");
    if (!adjust) throw Abort{"no AdjustWindowRectExForDpi in user32"};
    RECT frame{0, 0, 0, 0};
    adjust(&frame, static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE)), FALSE,
           static_cast<DWORD>(GetWindowLongA(w, GWL_EXSTYLE)), static_cast<UINT>(dpi));
    return {outerWidth - (frame.right - frame.left), outerHeight - (frame.bottom - frame.top)};
}

// A control's rectangle in its window's client area.
RECT PlaceOf(App& app, int id) {
    RECT r{};
    GetWindowRect(app.Control(id), &r);
    MapWindowPoints(nullptr, app.Main(), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The size of a text in the window's font, Tahoma 8 pt, at a dpi: measured
// here, with a font of the driver's own, so that a label that kept the font of
// another dpi is caught. The height is that of a line.
SIZE TextSizeAt(const std::string& text, int dpi) {
    HDC dc = GetDC(nullptr);
    HFONT font = CreateFontW(-MulDiv(8, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
    HGDIOBJ old = SelectObject(dc, font);
    std::wstring w = Widen(text);
    SIZE size{};
    GetTextExtentPoint32W(dc, w.c_str(), static_cast<int>(w.size()), &size);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    size.cy = metrics.tmHeight;
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    return size;
}

// Every control at the dpi's multiple of its place and size in the layout,
// give or take a pixel; every label at its place, as wide and as high as its
// text needs in the font of that dpi, and inside the window.
void ExpectLayoutAt(App& app, Checks& c, int dpi) {
    RECT client{};
    GetClientRect(app.Main(), &client);
    for (const LayoutRect& l : kLayout) {
        RECT r = PlaceOf(app, l.id);
        std::string n = l.name;
        ExpectScaled(c, n + " left", r.left, l.left, dpi);
        ExpectScaled(c, n + " top", r.top, l.top, dpi);
        ExpectScaled(c, n + " width", r.right - r.left, l.width, dpi);
        ExpectScaled(c, n + " height", r.bottom - r.top, l.height, dpi);
        c.Check(r.right <= client.right && r.bottom <= client.bottom, n + " lies inside the client area");
    }
    for (const LayoutRect& l : kLabels) {
        HWND label = app.Control(l.id);
        RECT r = PlaceOf(app, l.id);
        std::string n = l.name;
        ExpectScaled(c, n + " left", r.left, l.left, dpi);
        ExpectScaled(c, n + " top", r.top, l.top, dpi);
        RECT inside{};
        GetClientRect(label, &inside);
        std::string text = app.Text(label);
        SIZE needed = TextSizeAt(text, dpi);
        c.Check(inside.right >= needed.cx && inside.bottom >= needed.cy,
                n + " \"" + text + "\": " + std::to_string(inside.right) + "x" + std::to_string(inside.bottom) +
                    " px, its text needs " + std::to_string(needed.cx) + "x" + std::to_string(needed.cy));
        c.Check(r.right <= client.right, n + " lies inside the client area");
    }
}

// The longest status text: the run's archive error, brought about by an
// archive that is gone when the button is pressed.
void ShowArchiveError(App& app) {
    DeleteFileW(Widen(kArchive).c_str());
    app.Click(app.Control(kExtractBtn));
    app.WaitStatus(kArchiveError, kRunMs);
}

// The window and every control scale with the prefix's dots per inch, the
// labels measure their texts in the scaled font, and the longest status text
// fits its label.
void StartupAtDpi(Checks& c, const Env& env) {
    const int dpi = env.conditions.dpi;
    std::vector<Entry> none;
    InstallGame(BuildBig4(none));
    App app(c, env);
    app.Launch(kWorkDir);
    app.WaitStatus(kReady, 5000);
    HWND main = app.Main();

    RECT outer{}, client{};
    GetWindowRect(main, &outer);
    GetClientRect(main, &client);
    ExpectScaled(c, "window width", outer.right - outer.left, kOuterWidth, dpi);
    ExpectScaled(c, "window height", outer.bottom - outer.top, kOuterHeight, dpi);
    // The outer size is what scales, and the frame need not grow by the same
    // factor; the client area must still hold the whole scaled layout.
    SIZE at96 = ClientOf(main, kOuterWidth, kOuterHeight, 96);
    std::printf("  client area %ldx%ld at %d dpi, %ldx%ld at 96 dpi\n", client.right,
                client.bottom, dpi, at96.cx, at96.cy);
    c.Check(client.right >= MulDiv(at96.cx, dpi, 96) - 1 &&
                client.bottom >= MulDiv(at96.cy, dpi, 96) - 1,
            "the client area is at least the 96-dpi one scaled");

    ExpectLayoutAt(app, c, dpi);
    app.Screenshot("startup-dpi-" + std::to_string(dpi));
    ShowArchiveError(app);
    ExpectLayoutAt(app, c, dpi);
    app.Screenshot("archive-error-dpi-" + std::to_string(dpi));
    app.Close();
}

// Windows tells a per-monitor aware window of a new DPI with WM_DPICHANGED when
// it moves to a screen of another scale or the user changes the scale. Wine
// never sends it (one screen), so the driver does: the window takes the
// suggested rectangle, and the controls, the font and the labels follow the
// new DPI; and back again.
void DpiChanged(Checks& c, const Env& env) {
    const int dpi = 120;
    std::vector<Entry> none;
    InstallGame(BuildBig4(none));
    App app(c, env);
    app.Launch(kWorkDir);
    app.WaitStatus(kReady, 5000);
    HWND main = app.Main();
    RECT before{};
    GetWindowRect(main, &before);

    auto expectWindowAt = [&](const RECT& want, const std::string& when) {
        RECT now{};
        GetWindowRect(main, &now);
        c.Check(EqualRect(&now, &want) != FALSE,
                when + ": the window takes the suggested rectangle " + std::to_string(want.left) + "," +
                    std::to_string(want.top) + " " + std::to_string(want.right - want.left) + "x" +
                    std::to_string(want.bottom - want.top) + ", it is at " + std::to_string(now.left) + "," +
                    std::to_string(now.top) + " " + std::to_string(now.right - now.left) + "x" +
                    std::to_string(now.bottom - now.top));
    };
    const RECT suggested{before.left, before.top, before.left + MulDiv(before.right - before.left, dpi, 96),
                         before.top + MulDiv(before.bottom - before.top, dpi, 96)};
    app.SendDpiChanged(dpi, suggested);
    expectWindowAt(suggested, "at " + std::to_string(dpi) + " dpi");
    ShowArchiveError(app);
    ExpectLayoutAt(app, c, dpi);
    app.Screenshot("dpi-changed-to-" + std::to_string(dpi));

    app.SendDpiChanged(96, before);
    expectWindowAt(before, "back at 96 dpi");
    ExpectLayoutAt(app, c, 96);
    app.Close();
}

// A screen reader names each path field after the label that precedes it in
// the z-order; the labels are no tab stops, so the tab order stays.
void AccessibleNames(Checks& c, const Env& env) {
    std::vector<Entry> none;
    InstallGame(BuildBig4(none));
    App app(c, env);
    app.Launch(kWorkDir);
    app.WaitStatus(kReady, 5000);
    struct Named {
        int field;
        int label;
        const char* name;
    };
    const Named fields[] = {
        {kMapsPath, kLblMaps, "Custom Maps Folder Path:"},
        {kBigPath, kLblBig, "\"MapsCampaign.big\"  File Path:"},
    };
    for (const Named& f : fields) {
        HWND field = app.Control(f.field);
        HWND before = GetWindow(field, GW_HWNDPREV);
        c.Check(before == app.Control(f.label), "the window before field " + std::to_string(f.field) +
                                                     " in the z-order is its label, not control " +
                                                     std::to_string(GetDlgCtrlID(before)));
        c.ExpectEq("the accessible name of field " + std::to_string(f.field), app.AccessibleName(field), f.name);
    }
    app.Close();
}

// The controls that Tab visits, in the layout's tab order.
const int kTabOrder[] = {kExtractBtn, kMapsPath, kMapsBrowseBtn, kBigBrowseBtn, kBigPath};

// Where Tab takes the focus from the control with the id from: the next
// enabled control in tab order, round to the first after the last.
int NextInTabOrder(App& app, int from) {
    const int n = static_cast<int>(std::size(kTabOrder));
    int at = static_cast<int>(std::find(kTabOrder, kTabOrder + n, from) - kTabOrder);
    if (at == n) throw Abort{"control " + std::to_string(from) + " is not in the tab order"};
    for (int step = 1; step <= n; ++step) {
        int id = kTabOrder[(at + step) % n];
        if (app.Enabled(app.Control(id))) return id;
    }
    return from;
}

int FirstEnabledInTabOrder(App& app) { return NextInTabOrder(app, kTabOrder[std::size(kTabOrder) - 1]); }

// Presses keys and expects the focus in the control with the id want.
void PressAndExpectFocus(App& app, Checks& c, const std::string& keys, int want) {
    app.PressKeys(keys);
    bool moved = app.WaitFocus(want);
    c.Check(moved, "after " + keys + ": focus in control " + std::to_string(want) + ", it is in control " +
                       std::to_string(GetDlgCtrlID(app.Focus())));
    if (!moved) throw Abort{"the keys did not move the focus"};
}

// Waits for the run that keys started to end with "Status: All Done!": the
// trace grows to runs whole runs (the status may read so already).
void WaitRuns(App& app, size_t runs, size_t linesPerRun) {
    if (!app.WaitFor([&] { return app.Trace().size() >= runs * linesPerRun; }, kRunMs))
        throw Abort{"run " + std::to_string(runs) + " did not finish"};
    app.WaitStatus(kDone, 5000);
    app.Settle();
}

// The keyboard alone: Tab and Shift+Tab walk the controls in the layout's tab
// order; Enter and Space press the focused extract button, Enter also before
// any Tab; after each run the focus is on the extract button again; Enter in a
// field presses no button.
void KeyboardTabOrder(Checks& c, const Env& env) {
    std::vector<Entry> entries = MixedEntries();
    Bytes archive = BuildBig4(entries);
    InstallGame(archive);
    const std::vector<std::string> run = ExpectedRunTrace(kArchive, archive.size(), entries, MapsFolder());
    App app(c, env);
    app.Launch(kWorkDir);
    app.WaitStatus(kReady, 5000);
    c.Check(app.Focus() == app.Control(kExtractBtn), "the extract button has the focus at start");

    app.PressKeys("Return");
    WaitRuns(app, 1, run.size());
    c.Check(app.WaitFocus(kExtractBtn), "the extract button has the focus after the run Enter started");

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
    for (const Step& st : steps) PressAndExpectFocus(app, c, st.keys, st.focus);

    // The walk has passed both Browse buttons; none of them became the default.
    PressAndExpectFocus(app, c, "shift+Tab", kBigPath);
    app.PressKeys("Return");
    Sleep(1000);
    c.Check(app.OtherWindow() == nullptr, "Enter in the archive field opens no dialog");
    c.ExpectEq("trace lines after Enter in the archive field", static_cast<long long>(app.Trace().size()),
               static_cast<long long>(run.size()));

    PressAndExpectFocus(app, c, "Tab", kExtractBtn);
    app.PressKeys("Return");
    WaitRuns(app, 2, run.size());
    c.Check(app.WaitFocus(kExtractBtn), "the extract button has the focus after the second run");
    app.PressKeys("space");
    WaitRuns(app, 3, run.size());
    c.Check(app.WaitFocus(kExtractBtn), "the extract button has the focus after the run Space started");

    std::vector<std::string> three;
    for (int i = 0; i < 3; ++i) three.insert(three.end(), run.begin(), run.end());
    c.ExpectLines("trace of three runs", app.Trace(), three);
    ExpectFiles(c, entries, MapsFolder());
    ExpectGoldenModStr(c, env, kModStr);
    app.Close();
}

// The keyboard through a run that ends in an error box: the extract button,
// disabled as the run starts, passes the focus on; Tab works while the run
// processes its messages; the box closes with Enter; then the focus is on the
// extract button when it is enabled, on the first enabled control otherwise,
// and Tab and Enter start the next run without a click.
void KeyboardErrorBox(Checks& c, const Env& env) {
    const int n = 1500;
    std::vector<Entry> entries = BulkEntries(n);
    InstallGame(BuildBig4(entries));
    // Held without sharing, the title list cannot be written: the run's last
    // step fails.
    WriteFileBytes(kModStr, BytesOf("old list\r\n"));
    HANDLE held = CreateFileW(Widen(kModStr).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (held == INVALID_HANDLE_VALUE) throw Abort{"cannot hold mod.str open"};

    App app(c, env);
    app.Launch(kWorkDir);
    app.WaitStatus(kReady, 5000);
    c.Check(app.Focus() == app.Control(kExtractBtn), "the extract button has the focus at start");
    app.PressKeys("Return");
    app.WaitStatus(kExtracting, kRunMs);
    c.Check(app.WaitFocus(kMapsPath), "the disabled extract button passed the focus to the maps folder field");
    // Only the run's message processing can handle these keys now; if the
    // run had ended, the error box would have them.
    PressAndExpectFocus(app, c, "Tab", kBigPath);
    PressAndExpectFocus(app, c, "shift+Tab", kMapsPath);
    c.Check(app.ProgressPos() < n - 1, "the keys were handled in the middle of the run");

    HWND box = app.WaitErrorBox(kRunMs);
    c.ExpectEq("error box text, start", app.ErrorBoxText(box).substr(0, kModStrBoxHead.size()), kModStrBoxHead);
    app.PressKeys("Return");
    if (!app.WaitFor([&] { return !IsWindow(box); }, 5000)) throw Abort{"Enter did not close the error box"};

    int want = app.Enabled(app.Control(kExtractBtn)) ? kExtractBtn : FirstEnabledInTabOrder(app);
    c.Check(app.WaitFocus(want), "after the error box the focus is in control " + std::to_string(want) +
                                     ", it is in control " + std::to_string(GetDlgCtrlID(app.Focus())));
    PressAndExpectFocus(app, c, "Tab", NextInTabOrder(app, want));

    // The title list may be written again, and a path that passes the check
    // gives the controls back; the keyboard takes it from there.
    CloseHandle(held);
    app.SetText(app.Control(kBigPath), "c:\\GAME\\data\\mapscampaign.big");
    app.WaitStatus(kReady, 5000);
    for (int i = 0; i < 5 && app.Focus() != app.Control(kExtractBtn); ++i) {
        int from = GetDlgCtrlID(app.Focus());
        PressAndExpectFocus(app, c, "Tab", NextInTabOrder(app, from));
    }
    app.PressKeys("Return");
    app.WaitStatus(kDone, kRunMs);
    c.Check(app.WaitFocus(kExtractBtn), "the extract button has the focus after the run");
    ExpectGoldenModStr(c, env, kModStr);
    app.Close();
}

// The icon that Explorer, the taskbar and Alt+Tab take from Quarnel.exe has an
// image of every size they ask for, each of its own size.
void IconSizes(Checks& c, const Env& env) {
    std::vector<IconImage> images = ReadIconGroup(env.exe, 1);
    std::vector<int> sizes;
    for (const IconImage& image : images) {
        sizes.push_back(image.declaredSize);
        const std::string n = std::to_string(image.declaredSize) + " px image";
        c.ExpectEq(n + ", its own width", image.width, image.declaredSize);
        c.ExpectEq(n + ", its own height", image.height, image.declaredSize);
        c.ExpectEq(n + ", bits per pixel", image.bitsPerPixel, 32);
        c.Check(image.loads, n + " loads as an icon");
    }
    std::sort(sizes.begin(), sizes.end());
    std::vector<std::string> got, want;
    for (int s : sizes) got.push_back(std::to_string(s));
    for (int s : {16, 20, 24, 32, 40, 48, 64, 256}) want.push_back(std::to_string(s));
    c.ExpectLines("icon sizes", got, want);
}

}  // namespace

std::vector<Scenario> AllScenarios() {
    std::vector<Scenario> v;
    for (const StartupCase& sc : kStartupCases)
        v.push_back({sc.name, [&sc](Checks& c, const Env& env) { RunStartupCase(sc, c, env); }});
    v.push_back({"startup-install-dir-wrong-type", StartupInstallDirWrongType});
    v.push_back({"full-run", FullRun});
    v.push_back({"archive-missing", ArchiveMissing});
    v.push_back({"zero-entries", ZeroEntries});
    v.push_back({"wrong-magic", WrongMagic});
    v.push_back({"mod-str-locked", ModStrLocked});
    v.push_back({"mod-str-read-only", ModStrReadOnly});
    v.push_back({"platform-layer", PlatformLayer});
    v.push_back({"edit-during-run", EditDuringRun});
    v.push_back({"error-in-nested-run", ErrorInNestedRun});
    v.push_back({"unsafe-names", UnsafeNames});
    v.push_back({"sample-archive", SampleArchive});

    Conditions ordinary;
    ordinary.ordinaryUser = true;
    v.push_back({"full-run-ordinary-user", FullRun, ordinary});
    v.push_back({"mod-str-protected-folder", ModStrProtectedFolder, ordinary});
    v.push_back({"elevate-title-list", ElevateTitleList, ordinary});
    v.push_back({"planted-dll", PlantedDll, ordinary});
    v.push_back({"title-list-mode", TitleListMode});
    v.push_back({"links-at-the-title-list", LinksAtTheTitleList, ordinary});
    const auto underLocales = [&v](const auto& cases, void (*run)(Checks&, const Env&)) {
        for (const LocaleCase& lc : cases) {
            Conditions cond;
            cond.locale = lc.locale;
            cond.codePage = lc.codePage;
            v.push_back({lc.name, run, cond});
        }
    };
    underLocales(kLocaleCases, StartupUnderLocale);
    underLocales(kUnicodeCases, UnicodePaths);
    Conditions highDpi;
    highDpi.dpi = 144;
    v.push_back({"startup-dpi-144", StartupAtDpi, highDpi});
    v.push_back({"dpi-changed", DpiChanged});
    v.push_back({"accessible-names", AccessibleNames});
    v.push_back({"keyboard-tab-order", KeyboardTabOrder});
    v.push_back({"keyboard-error-box", KeyboardErrorBox});
    v.push_back({"icon-sizes", IconSizes});
    return v;
}

}  // namespace e2e
