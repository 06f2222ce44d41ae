// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The readiness check and the run's status modes, decided against the
// in-memory platform. A small spy records which questions the check asks, so
// the order of the tests (archive, then folder, then free space) is checked
// as well as the outcome.
#include "app/readiness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "i18n/catalog.h"
#include "i18n/language.h"
#include "platform/memory_platform.h"

namespace quarnel {
namespace {

constexpr std::int64_t kMiB = 1048576;
constexpr std::int64_t kEnough = 600 * kMiB;  // 629,145,600 bytes

class QuerySpy : public MemoryPlatform {
public:
    std::vector<std::string> queries;

    EntryKind KindOf(const std::string& path) override {
        queries.push_back("kind " + path);
        return MemoryPlatform::KindOf(path);
    }
    std::int64_t FreeBytes(const std::string& driveRoot) override {
        queries.push_back("free " + driveRoot);
        return MemoryPlatform::FreeBytes(driveRoot);
    }
};

// A machine with the game installed on C: and a spare D: drive.
void SetScene(QuerySpy& spy) {
    spy.AddFolder("C:\\Games\\RA3\\Data");
    spy.AddFile("C:\\Games\\RA3\\Data\\MapsCampaign.big", std::string("BIG4"));
    spy.AddFolder("C:\\Users\\me\\AppData\\Roaming\\Red Alert 3\\Maps");
    spy.AddFolder("D:\\maps");
    spy.AddFolder("C:\\work\\Maps");        // the default current folder is C:\work
    spy.AddFolder("C:\\work\\ñapas");
    spy.AddFolder("\\\\server\\share\\maps");
    spy.SetFreeBytes("C:\\", 5000 * kMiB);
    spy.SetFreeBytes("D:\\", kEnough);
}

const std::string kArchive = "C:\\Games\\RA3\\Data\\MapsCampaign.big";
const std::string kMaps = "C:\\Users\\me\\AppData\\Roaming\\Red Alert 3\\Maps\\";

// As StatusExtracting leaves them.
constexpr ControlStates kLocked{
    .extractEnabled = false, .mapsBrowseEnabled = false, .bigBrowseEnabled = false, .mapsPathReadOnly = true};
constexpr ControlStates kReadyState{
    .extractEnabled = true, .mapsBrowseEnabled = true, .bigBrowseEnabled = true, .mapsPathReadOnly = false};

struct CheckCase {
    const char* fault;  // what a wrong check would get wrong
    std::string bigPath;
    std::string mapsPath;
    std::int64_t dFreeBytes;
    std::string expectedText;
    bool expectedReady;
    std::vector<std::string> expectedQueries;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.fault; }

class ReadinessCheck : public testing::TestWithParam<CheckCase> {};

// Run from the locked state, so that a failing check visibly leaves the
// Browse buttons and the maps field alone and a passing one releases them.
TEST_P(ReadinessCheck, DecidesFromArchiveFolderAndFreeSpaceInThatOrder) {
    const CheckCase& c = GetParam();
    QuerySpy spy;
    SetScene(spy);
    spy.SetFreeBytes("D:\\", c.dFreeBytes);

    const StatusDecision d = DecideStatus(StatusCheck, c.bigPath, c.mapsPath, kLocked, spy);

    EXPECT_EQ(d.statusText, c.expectedText);
    EXPECT_EQ(d.controls, c.expectedReady ? kReadyState : kLocked);
    EXPECT_EQ(spy.queries, c.expectedQueries);
}

const std::string kAwaiting = "Status: Awaiting proper pathes...";
const std::string kReady = "Status: Ready to go!";
std::string NoSpace(const std::string& drive) {
    return "Status: Not enough free space on the " + drive + " partition! (600mb required)";
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ReadinessCheck,
    testing::Values(
        CheckCase{"empty archive field examines the maps folder anyway", "", kMaps, kEnough,
                  kAwaiting, false, {"kind "}},
        CheckCase{"archive that names a folder counts as present", "C:\\Games\\RA3\\Data", kMaps,
                  kEnough, kAwaiting, false, {"kind C:\\Games\\RA3\\Data"}},
        CheckCase{"missing archive counts as present", "C:\\Games\\RA3\\Data\\Nope.big", kMaps,
                  kEnough, kAwaiting, false, {"kind C:\\Games\\RA3\\Data\\Nope.big"}},
        CheckCase{"maps field that names a file counts as a folder", kArchive, kArchive, kEnough,
                  kAwaiting, false, {"kind " + kArchive, "kind " + kArchive}},
        CheckCase{"empty maps field reaches the free-space query", kArchive, "", kEnough,
                  kAwaiting, false, {"kind " + kArchive, "kind "}},
        CheckCase{"maps folder with trailing backslash is refused", kArchive, kMaps, kEnough,
                  kReady, true, {"kind " + kArchive, "kind " + kMaps, "free C:\\"}},
        CheckCase{"maps folder without trailing backslash is refused", kArchive,
                  kMaps.substr(0, kMaps.size() - 1), kEnough, kReady, true,
                  {"kind " + kArchive, "kind " + kMaps.substr(0, kMaps.size() - 1), "free C:\\"}},
        CheckCase{"exactly 600 MiB free is refused", kArchive, "D:\\maps", kEnough, kReady, true,
                  {"kind " + kArchive, "kind D:\\maps", "free D:\\"}},
        CheckCase{"one byte short of 600 MiB is accepted (rounding up)", kArchive, "D:\\maps",
                  kEnough - 1, NoSpace("D"), false,
                  {"kind " + kArchive, "kind D:\\maps", "free D:\\"}},
        CheckCase{"lower-case drive letter reaches text and query unconverted", kArchive,
                  "d:\\maps", kEnough - 1, NoSpace("D"), false,
                  {"kind " + kArchive, "kind d:\\maps", "free D:\\"}},
        CheckCase{"failed free-space query (-1) read as unsigned, i.e. plenty", kArchive,
                  "D:\\maps", -1, NoSpace("D"), false,
                  {"kind " + kArchive, "kind D:\\maps", "free D:\\"}},
        CheckCase{"network path passes or crashes on its backslash drive", kArchive,
                  "\\\\server\\share\\maps", kEnough, NoSpace("\\"), false,
                  {"kind " + kArchive, "kind \\\\server\\share\\maps", "free \\:\\"}},
        CheckCase{"relative maps folder judged by something other than its first character",
                  kArchive, "Maps", kEnough, NoSpace("M"), false,
                  {"kind " + kArchive, "kind Maps", "free M:\\"}},
        CheckCase{"first character beyond ASCII cut to its first byte, or upper-cased", kArchive, "ñapas",
                  kEnough, NoSpace("ñ"), false, {"kind " + kArchive, "kind ñapas", "free ñ:\\"}}));

// The hint below the field the check found wrong. The archive is tested
// first and alone: while it fails, nothing is said of the maps folder.
struct HintCase {
    const char* fault;
    std::string bigPath;
    std::string mapsPath;
    std::int64_t dFreeBytes;
    std::string mapsHint;
    std::string archiveHint;
};

void PrintTo(const HintCase& c, std::ostream* os) { *os << c.fault; }

class ReadinessHint : public testing::TestWithParam<HintCase> {};

TEST_P(ReadinessHint, NamesTheFieldThatFailsAndWhatToDo) {
    const HintCase& c = GetParam();
    QuerySpy spy;
    SetScene(spy);
    spy.SetFreeBytes("D:\\", c.dFreeBytes);
    const StatusDecision d = DecideStatus(StatusCheck, c.bigPath, c.mapsPath, kLocked, spy);
    EXPECT_EQ(d.mapsHint, c.mapsHint);
    EXPECT_EQ(d.archiveHint, c.archiveHint);
}

const std::string kNoFolder =
    "This folder does not exist yet. Start Red Alert 3 once to create it, or choose another folder with Browse.";
const std::string kNoArchive = "No MapsCampaign.big here. Choose the file in the game's Data folder.";
const std::string kSpaceUnknown = "The free space here cannot be read. Choose a folder on a drive of this computer.";

INSTANTIATE_TEST_SUITE_P(
    Outcomes, ReadinessHint,
    testing::Values(
        HintCase{"a hint where the check passes", kArchive, "D:\\maps", kEnough, "", ""},
        HintCase{"the maps folder blamed for a missing archive", "C:\\Games\\RA3\\Data\\Nope.big", "C:\\nowhere",
                 kEnough, "", kNoArchive},
        HintCase{"an archive field naming a folder taken for a file", "C:\\Games\\RA3\\Data", kMaps, kEnough, "",
                 kNoArchive},
        HintCase{"an empty archive field said to hold a wrong path", "", kMaps, kEnough, "",
                 "Choose MapsCampaign.big in the game's Data folder with Browse."},
        HintCase{"a missing maps folder not named", kArchive, "C:\\nowhere", kEnough, kNoFolder, ""},
        HintCase{"an empty maps field said to name a missing folder", kArchive, "", kEnough,
                 "Choose the custom maps folder with Browse.", ""},
        HintCase{"the drive or the megabytes free left out", kArchive, "d:\\maps", kEnough - 1,
                 "Drive D: has 599 MB free; Quarnel needs 600 MB. Make room there, or choose a folder on another drive.",
                 ""},
        HintCase{"a full drive read as an unknown one", kArchive, "D:\\maps", 0,
                 "Drive D: has 0 MB free; Quarnel needs 600 MB. Make room there, or choose a folder on another drive.",
                 ""},
        HintCase{"a failed free-space query read as a drive with 0 MB", kArchive, "D:\\maps", -1, kSpaceUnknown, ""},
        HintCase{"a network folder given a drive", kArchive, "\\\\server\\share\\maps", kEnough, kSpaceUnknown,
                 ""}));

// The run's modes are no check: they leave no hint behind.
TEST(Readiness, RunModesShowNoHint) {
    for (const std::int32_t mode : {StatusArchiveError, StatusExtracting, StatusDone}) {
        QuerySpy spy;
        const StatusDecision d = DecideStatus(mode, "", "", kLocked, spy);
        EXPECT_EQ(d.mapsHint + d.archiveHint, "") << "mode " << mode;
    }
}

TEST(Readiness, UnknownModeActsAsTheCheck) {
    for (std::int32_t mode : {7, -1, 4}) {
        QuerySpy spy;
        SetScene(spy);
        const StatusDecision d = DecideStatus(mode, kArchive, "D:\\maps", kLocked, spy);
        EXPECT_EQ(d.statusText, kReady) << "mode " << mode;
        EXPECT_EQ(d.controls, kReadyState) << "mode " << mode;
    }
}

struct ModeCase {
    std::int32_t mode;
    ControlStates before;
    ControlStates after;
    std::string text;
};

// The run's modes never ask the platform: StatusDone in particular enables
// the extract button even when the space has run out meanwhile.
TEST(Readiness, RunModesSetTheirControlsWithoutAskingThePlatform) {
    const std::string kArchiveError =
        "Status: Archive processing error! Check output debug strings for more detailed "
        "information.";
    const std::vector<ModeCase> cases = {
        // The archive error touches the extract button alone.
        {StatusArchiveError, kReadyState,
         {.extractEnabled = false, .mapsBrowseEnabled = true, .bigBrowseEnabled = true, .mapsPathReadOnly = false},
         kArchiveError},
        {StatusArchiveError, kLocked, kLocked, kArchiveError},
        {StatusExtracting, kReadyState, kLocked, "Status: Extracting Maps..."},
        {StatusExtracting,
         {.extractEnabled = false, .mapsBrowseEnabled = true, .bigBrowseEnabled = false, .mapsPathReadOnly = false},
         kLocked, "Status: Extracting Maps..."},
        {StatusDone, kLocked, kReadyState, "Status: All Done!"},
        {StatusDone,
         {.extractEnabled = false, .mapsBrowseEnabled = true, .bigBrowseEnabled = false, .mapsPathReadOnly = true},
         kReadyState, "Status: All Done!"},
    };
    for (const ModeCase& c : cases) {
        QuerySpy spy;  // no free space anywhere: a check would refuse
        const StatusDecision d = DecideStatus(c.mode, "", "", c.before, spy);
        EXPECT_EQ(d.controls, c.after) << "mode " << c.mode;
        EXPECT_EQ(d.statusText, c.text) << "mode " << c.mode;
        EXPECT_TRUE(spy.queries.empty()) << "mode " << c.mode;
    }
}

// A failing check touches the extract button alone, from whatever state.
TEST(Readiness, FailingCheckLeavesBrowseButtonsAndMapsFieldAsTheyWere) {
    for (const ControlStates before :
         {kReadyState, kLocked,
          ControlStates{.extractEnabled = true, .mapsBrowseEnabled = false, .bigBrowseEnabled = true,
                        .mapsPathReadOnly = true}}) {
        for (const std::string& maps : {std::string("C:\\nowhere"), std::string("D:\\maps")}) {
            QuerySpy spy;
            SetScene(spy);
            spy.SetFreeBytes("D:\\", 0);
            ControlStates expected = before;
            expected.extractEnabled = false;
            EXPECT_EQ(DecideStatus(StatusCheck, kArchive, maps, before, spy).controls, expected)
                << maps;
        }
    }
}

// The shield says that the run's last step will ask for an administrator's
// rights: the archive is there, this process is not elevated, and it may not
// create files in the archive's folder. The status and the other controls
// are the check's as ever.
class RightsSpy : public MemoryPlatform {
public:
    std::vector<std::string> probed;  // the folders MayCreateFilesIn was asked about

    bool MayCreateFilesIn(const std::string& folder) override {
        probed.push_back(folder);
        return MemoryPlatform::MayCreateFilesIn(folder);
    }
};

struct ShieldCase {
    const char* fault;  // what a wrong decision would do
    std::string bigPath;
    std::string mapsPath;
    bool protect;   // the game folder C:\Games\RA3 is an administrator's
    bool elevated;
    std::string expectedText;
    bool expectedShield;
    std::vector<std::string> expectedProbes;
};

void PrintTo(const ShieldCase& c, std::ostream* os) { *os << c.fault; }

class ShieldCheck : public testing::TestWithParam<ShieldCase> {};

TEST_P(ShieldCheck, ShowsWhenTheArchivesFolderNeedsAnAdministrator) {
    const ShieldCase& c = GetParam();
    RightsSpy spy;
    spy.AddFolder("C:\\Games\\RA3\\Data");
    spy.AddFile(kArchive, std::string("BIG4"));
    spy.AddFile("C:\\work\\MapsCampaign.big", std::string("BIG4"));
    spy.AddFolder(kMaps);
    spy.SetFreeBytes("C:\\", kEnough);
    if (c.protect) spy.ProtectFolder("C:\\Games\\RA3");
    spy.SetElevated(c.elevated);
    // From a state with the shield shown, so that a check that should clear
    // it and does not is seen.
    ControlStates before = kLocked;
    before.extractShield = true;

    const StatusDecision d = DecideStatus(StatusCheck, c.bigPath, c.mapsPath, before, spy);

    EXPECT_EQ(d.statusText, c.expectedText);
    EXPECT_EQ(d.controls.extractShield, c.expectedShield);
    EXPECT_EQ(d.controls.extractEnabled, c.expectedText == kReady);
    EXPECT_EQ(spy.probed, c.expectedProbes);
}

INSTANTIATE_TEST_SUITE_P(
    Rights, ShieldCheck,
    testing::Values(
        ShieldCase{"shield for a folder the user may write", kArchive, kMaps, false, false, kReady, false,
                   {"C:\\Games\\RA3\\Data\\"}},
        ShieldCase{"no shield for a protected folder", kArchive, kMaps, true, false, kReady, true,
                   {"C:\\Games\\RA3\\Data\\"}},
        ShieldCase{"shield, or a probe file, for an elevated process", kArchive, kMaps, true, true, kReady,
                   false, {}},
        ShieldCase{"shield kept, or the folder probed, without an archive", "C:\\Games\\RA3\\Data\\Nope.big",
                   kMaps, true, false, kAwaiting, false, {}},
        ShieldCase{"no shield while only the maps folder is missing", kArchive, "C:\\nowhere", true, false,
                   kAwaiting, true, {"C:\\Games\\RA3\\Data\\"}},
        ShieldCase{"a bare archive name judged by some folder other than the current one", "MapsCampaign.big",
                   kMaps, true, false, kReady, false, {""}}));

// The run's modes leave the shield as the last check set it, and ask nothing.
TEST(Readiness, RunModesKeepTheShield) {
    for (const bool shield : {false, true}) {
        for (const std::int32_t mode : {StatusArchiveError, StatusExtracting, StatusDone}) {
            RightsSpy spy;
            spy.SetElevated(false);
            ControlStates before = kReadyState;
            before.extractShield = shield;
            const StatusDecision d = DecideStatus(mode, kArchive, kMaps, before, spy);
            EXPECT_EQ(d.controls.extractShield, shield) << "mode " << mode;
            EXPECT_TRUE(spy.probed.empty()) << "mode " << mode;
        }
    }
}

// In each translation every status line is that language's own, and the
// line of too little space still names the drive (here the backslash that a
// network path gives).
TEST(Readiness, EveryStatusLineSpeaksTheWindowsLanguageAndKeepsTheDrive) {
    const std::vector<std::int32_t> runModes = {StatusArchiveError, StatusExtracting, StatusDone};
    for (const i18n::Catalog& catalog : i18n::EmbeddedCatalogs()) {
        const i18n::Language language(catalog);
        QuerySpy spy;
        SetScene(spy);
        for (const std::int32_t mode : runModes) {
            EXPECT_NE(DecideStatus(mode, "", "", kLocked, spy, language).statusText,
                      DecideStatus(mode, "", "", kLocked, spy).statusText)
                << catalog.code << " mode " << mode;
        }
        const struct {
            std::string maps;
            std::string english;
        } checks[] = {{"C:\\nowhere", kAwaiting}, {"D:\\maps", kReady}, {"\\\\server\\share\\maps", NoSpace("\\")}};
        for (const auto& check : checks) {
            const StatusDecision d = DecideStatus(StatusCheck, kArchive, check.maps, kLocked, spy, language);
            const StatusDecision english = DecideStatus(StatusCheck, kArchive, check.maps, kLocked, spy);
            EXPECT_NE(d.statusText, check.english) << catalog.code;
            EXPECT_EQ(d.mapsHint.empty(), english.mapsHint.empty()) << catalog.code;
            if (!english.mapsHint.empty()) {
                EXPECT_NE(d.mapsHint, english.mapsHint) << catalog.code;
            }
            if (check.maps.starts_with("\\\\")) {
                EXPECT_NE(d.statusText.find('\\'), std::string::npos) << catalog.code << ": " << d.statusText;
            }
        }
        // The drive and the megabytes free stay in the translated hint.
        spy.SetFreeBytes("D:\\", 123 * kMiB);
        const std::string hint = DecideStatus(StatusCheck, kArchive, "D:\\maps", kLocked, spy, language).mapsHint;
        EXPECT_NE(hint.find("D:"), std::string::npos) << catalog.code << ": " << hint;
        EXPECT_NE(hint.find("123"), std::string::npos) << catalog.code << ": " << hint;
    }
}

}  // namespace
}  // namespace quarnel
