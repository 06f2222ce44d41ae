// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: the defaults that FormCreate fills in and the first check.
#include "scenario_common.h"

namespace e2e {

namespace {

struct StartupCase {
    const char* name;
    InstallDir registry;
    const char* installDir;
    bool mapsFolderExists;
    bool archiveInWorkDir;     // Data\MapsCampaign.big under the working folder
    const char* bigPath;       // expected archive field
    const std::string* status;
    // The hints below the maps folder's field and below the archive's.
    const char* mapsHint = "";
    const char* bigHint = "";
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

constexpr const char* kChooseArchiveHint = "Choose MapsCampaign.big in the game's Data folder with Browse.";

const StartupCase kStartupCases[] = {
    {"startup-ready", InstallDir::kText, "C:\\game\\", true, false,
     "C:\\game\\Data\\MapsCampaign.big", &kReady, "", "", "startup"},
    {"startup-no-maps-folder", InstallDir::kText, "C:\\game\\", false, false,
     "C:\\game\\Data\\MapsCampaign.big", &kAwaiting, kNoMapsFolderHint, "", "startup-hint"},
    // Some editions write the folder without its final backslash: it is added.
    {"startup-install-dir-without-backslash", InstallDir::kText, "C:\\game", true, false,
     "C:\\game\\Data\\MapsCampaign.big", &kReady},
    {"startup-no-registry-key", InstallDir::kNoKey, "", true, false, "", &kAwaiting, "", kChooseArchiveHint},
    {"startup-no-install-dir-value", InstallDir::kKeyOnly, "", true, false, "", &kAwaiting, "", kChooseArchiveHint},
    {"startup-no-install-dir-value-relative-archive", InstallDir::kKeyOnly, "", true, true,
     "Data\\MapsCampaign.big", &kReady},
    // An install that names its own user data folder keeps its maps there;
    // a name that is no plain folder name leaves the usual one.
    {"startup-user-data-leaf-name", InstallDir::kText, "C:\\game\\", true, false,
     "C:\\game\\Data\\MapsCampaign.big", &kReady, "", "", nullptr, "Red Alert 3 Uprising", "Red Alert 3 Uprising",
     "BIG4 -> User data folder: \"Red Alert 3 Uprising\" (UserDataLeafName)",
     "BIG4 -> UseLocalUserMaps: 1; UseLocalUserMap (so spelt): 0"},
    {"startup-user-data-leaf-name-climbing", InstallDir::kText, "C:\\game\\", true, false,
     "C:\\game\\Data\\MapsCampaign.big", &kReady, "", "", nullptr, "..\\Windows", "Red Alert 3",
     "BIG4 -> User data folder: \"Red Alert 3\" (UserDataLeafName \"..\\Windows\" is not a plain folder name)",
     "BIG4 -> UseLocalUserMaps: 1; UseLocalUserMap (so spelt): 0"},
    {"startup-user-data-leaf-name-dots", InstallDir::kText, "C:\\game\\", true, false,
     "C:\\game\\Data\\MapsCampaign.big", &kReady, "", "", nullptr, "..", "Red Alert 3",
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
    c.ExpectEq("status line", app.Status(), InDisplayLanguage(*sc.status));
    const auto shown = [](const char* hint) { return *hint == '\0' ? std::string() : InDisplayLanguage(hint); };
    c.ExpectEq("the maps folder's hint", app.Text(app.Control(kLblMapsHint)), shown(sc.mapsHint));
    c.ExpectEq("the archive's hint", app.Text(app.Control(kLblBigHint)), shown(sc.bigHint));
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

// The game's first start makes the maps folder while the window waits for
// it: coming back to the window runs the check again, without an edit. Not
// while a dialog of the program is open, and not after a run that ended in
// an error, whose check stands until a path changes.
void CheckOnReturn(Checks& c, const Env& env) {
    std::vector<Entry> entries = BulkEntries(1500);
    InstallGame(BuildBig4(entries));
    const std::string maps = MapsFolder();
    RemoveDirectoryW(Widen(maps).c_str());
    App app(c, env);
    app.Launch(kWorkDir);
    app.WaitStatus(kAwaiting, 5000);
    c.ExpectEq("the maps folder's hint", app.Text(app.Control(kLblMapsHint)), kNoMapsFolderHint);
    MakeDirs(maps);
    app.SwitchAwayAndBack();
    app.WaitStatus(kReady, 5000);
    c.ExpectEq("the hint once the folder is there", app.Text(app.Control(kLblMapsHint)), "");
    ExpectUnlocked(app, c, "after coming back");

    // While the About box is up, coming back changes nothing; once it is
    // closed, it does.
    RemoveDirectoryW(Widen(maps).c_str());
    app.SetText(app.Control(kMapsPath), maps.substr(0, maps.size() - 1));
    app.WaitStatus(kAwaiting, 5000);
    MakeDirs(maps);
    PostMessageW(app.Main(), WM_SYSCOMMAND, 0x0020, 0);
    HWND about = nullptr;
    if (!app.WaitFor([&] { return (about = app.OtherWindow()) != nullptr; }, 10000)) throw Abort{"no About box"};
    app.SwitchAwayAndBack();
    app.Settle();
    c.ExpectEq("the status while the About box is up", app.Status(), kAwaiting);
    PostMessageW(about, WM_COMMAND, IDOK, 0);
    if (!app.WaitFor([&] { return !IsWindow(about); }, 10000)) throw Abort{"the About box stayed"};
    app.SwitchAwayAndBack();
    app.WaitStatus(kReady, 5000);

    // A run whose title list cannot be written, its archive field moved to a
    // folder that is not there in its middle: after its box the check shows
    // the missing archive, and stays when the archive appears.
    app.Click(app.Control(kExtractBtn));
    app.WaitStatus(kExtracting, kRunMs);
    const std::string later = "C:\\later\\MapsCampaign.big";
    app.SetText(app.Control(kBigPath), later);
    HWND box = app.WaitErrorBox(kRunMs);
    app.PressOk(box);
    app.WaitStatus(kAwaiting, 5000);
    MakeDirs("C:\\later");
    WriteFileBytes(later, BuildBig4(entries));
    app.SwitchAwayAndBack();
    app.Settle();
    c.ExpectEq("the status after the failed run, once back", app.Status(), kAwaiting);
    app.SetText(app.Control(kBigPath), kArchive);
    app.WaitStatus(kReady, 5000);
    app.Close();
}

// The ordinary start under the ANSI code page that a locale gives.
const LocaleCase kLocaleCases[] = {
    {"startup-code-page-1252", "en_US.UTF-8", 1252},
    {"startup-code-page-932", "ja_JP.UTF-8", 932},
};

void StartupUnderLocale(Checks& c, const Env& env) {
    StartupCase ready = kStartupCases[0];
    ready.shot = nullptr;
    RunStartupCase(ready, c, env);
}

}  // namespace

void AddStartupScenarios(std::vector<Scenario>& v) {
    for (const StartupCase& sc : kStartupCases)
        v.push_back({sc.name, [&sc](Checks& c, const Env& env) { RunStartupCase(sc, c, env); }});
    v.push_back({"startup-install-dir-wrong-type", StartupInstallDirWrongType});
    v.push_back({"check-on-return", CheckOnReturn});
    AddUnderLocales(v, kLocaleCases, StartupUnderLocale);
}

}  // namespace e2e
