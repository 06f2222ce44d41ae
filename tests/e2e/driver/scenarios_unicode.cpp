// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "scenario_common.h"

namespace e2e {

namespace {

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
    app.WaitStatus(InDisplayLanguage(kReady), 5000);
    c.ExpectEq("maps folder field, from the moved application-data folder",
               app.Text(app.Control(kMapsPath)), defaultMaps);
    c.ExpectEq("archive field", app.Text(app.Control(kBigPath)), kUnicodeArchive);

    app.SetText(app.Control(kMapsPath), kUnicodeMaps);
    app.WaitStatus(InDisplayLanguage(kReady), 5000);
    c.ExpectEq("maps folder field, typed", app.Text(app.Control(kMapsPath)), kUnicodeMaps);
    app.Screenshot("unicode-paths-code-page-" + std::to_string(env.conditions.codePage));
    app.Click(app.Control(kExtractBtn));
    app.WaitStatus(InDisplayLanguage(kDone), kRunMs);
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

}  // namespace

void AddUnicodeScenarios(std::vector<Scenario>& v) {
    AddUnderLocales(v, kUnicodeCases, UnicodePaths);
}

}  // namespace e2e
