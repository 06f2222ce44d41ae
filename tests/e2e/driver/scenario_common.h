// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// What the scenario files share: the window's controls and texts, the game's
// layout in the prefix, the fixture archives and the common expectations.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "app.h"
#include "fixture.h"
#include "scenarios.h"
#include "text.h"

namespace e2e {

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
constexpr int kLblMapsHint = 114;
constexpr int kLblBigHint = 115;

inline const std::string kReady = "Status: Ready to go!";
inline const std::string kAwaiting = "Status: Awaiting proper pathes...";
inline const std::string kExtracting = "Status: Extracting Maps...";
inline const std::string kDone = "Status: All Done!";
inline constexpr const char* kNoMapsFolderHint =
    "This folder does not exist yet. Start Red Alert 3 once to create it, or choose another folder with Browse.";
inline const std::string kArchiveError =
    "Status: Archive processing error! Check output debug strings for more detailed information.";

inline const std::string kGameDir = "C:\\game\\";
inline const std::string kDataDir = "C:\\game\\Data\\";
inline const std::string kArchive = "C:\\game\\Data\\MapsCampaign.big";
inline const std::string kModStr = "C:\\game\\Data\\mod.str";
inline const std::string kWorkDir = "C:\\work";

constexpr DWORD kRunMs = 60000;

// A status text as the window shows it in the display language that Wine
// takes from the scenario's locale: the English text itself but under a
// locale of one of the program's translations (scenarios_languages.cpp).
std::string InDisplayLanguage(const std::string& english);

std::string MapsFolder();

// The game installed at C:\game with the given archive and the custom maps
// folder in place: the ordinary start.
void InstallGame(const Bytes& archive);

// Expects the state in which a passing check or a finished run leaves the
// controls.
void ExpectUnlocked(App& app, Checks& c, const std::string& when);
void ExpectLocked(App& app, Checks& c, const std::string& when);
void ExpectProgress(App& app, Checks& c, int lo, int hi, int pos);
void ExpectNoErrorBox(App& app, Checks& c);
void ExpectFiles(Checks& c, const std::vector<Entry>& entries, const std::string& maps);
// The files under the maps folder, as the entries say they should be.
void ExpectMapsTree(Checks& c, const std::vector<Entry>& entries, const std::string& maps);
void ExpectGoldenModStr(Checks& c, const Env& env, const std::string& path);

// Entries that cover both probe signatures, plain data, a short stream and a
// stream that the probe must not take for compressed.
std::vector<Entry> MixedEntries();

// Entries of a few bytes each, under one camp_ folder: n of them keep a run
// going long enough for the driver to act in its middle.
std::vector<Entry> BulkEntries(int n);

// Starts the program and a run of its n entries, and in the middle of it puts
// the second archive into the archive field: the check passes and gives the
// controls back, so the next click starts a run inside the first. Returns the
// first run's position at that moment.
int ReleaseInTheMiddleOfARun(App& app, const std::string& second, int n);

inline const std::string kModStrBoxHead = "Cannot create file \"" + kModStr + "\". ";

// What the error box says to do (src/base/error_advice.cpp), below an empty
// line.
inline const std::string kHeldAdvice =
    "Another program may hold the file, or the folder may be protected. Close the game and its tools, or choose a "
    "folder you may write to, then try again.";
inline const std::string kDamagedAdvice =
    "The archive is damaged or cut short. Repair the game with its launcher (Steam: \"Verify integrity of game "
    "files\"), then try again.";
inline const std::string kTitleListMissing =
    "The maps are written, but the title list mod.str is missing: the game would list the maps under their file "
    "names.";
inline const std::string kMakeDataWritable =
    "Make the folder C:\\game\\Data writable for the user who plays the game, then try again.";

// The text a box shows for a Windows error code, as this Wine words it: the
// system's text without its line break (the program drops the full stop, and
// the box puts it back).
std::string SystemText(DWORD code);

struct ModStrBoxRun {
    bool launch = true;  // start the program first; false when it runs already
};

// Starts the program (unless it runs already) and a run whose title list
// cannot be created; returns the error box and its text, whose first words it
// checks.
HWND RunUntilModStrBox(App& app, Checks& c, std::string& text, const ModStrBoxRun& how = {});

// The whole box of a title list that could not be created at `modStr`: the
// system's text for `code` in the message, which names the file, then that
// the maps are written and the advice.
std::string ModStrBoxText(DWORD code, const std::string& advice, const std::string& modStr = kModStr);

// A scenario run under the ANSI code page that a locale gives. Each row's
// conditions are set up by run.sh and verified by the driver.
struct LocaleCase {
    const char* name;
    const char* locale;
    unsigned codePage;
};

template <size_t N>
void AddUnderLocales(std::vector<Scenario>& v, const LocaleCase (&cases)[N], void (*run)(Checks&, const Env&)) {
    for (const LocaleCase& lc : cases) {
        Conditions cond;
        cond.locale = lc.locale;
        cond.codePage = lc.codePage;
        v.push_back({lc.name, run, cond});
    }
}

// Each subject's file adds its scenarios.
void AddStartupScenarios(std::vector<Scenario>& v);
void AddRunScenarios(std::vector<Scenario>& v);
void AddErrorScenarios(std::vector<Scenario>& v);
void AddTitleListScenarios(std::vector<Scenario>& v);
void AddDllScenarios(std::vector<Scenario>& v);
void AddDialogScenarios(std::vector<Scenario>& v);
void AddUnicodeScenarios(std::vector<Scenario>& v);
void AddScreenScenarios(std::vector<Scenario>& v);
void AddRemovalScenarios(std::vector<Scenario>& v);
void AddLanguageScenarios(std::vector<Scenario>& v);

}  // namespace e2e
