// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The title-list step and the program's elevated mode: which command lines
// select the mode, how the folder is quoted for it, what the mode writes and
// answers, and what the window's step makes of a denied creation.
#include "app/title_list_step.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/readiness.h"
#include "base/error.h"
#include "maplist/mod_strings.h"
#include "platform/memory_platform.h"

namespace quarnel {
namespace {

using Mode = ProgramArguments::Mode;

struct ArgumentsCase {
    std::vector<std::string> args;
    Mode mode;
    std::string folder;
};

TEST(ProgramArguments, OnlyTheOptionWithOnePlainLocalFolderSelectsTheMode) {
    const std::string option(kSaveTitleListOption);
    const std::string remove(kRemoveTitleListOption);
    const ArgumentsCase cases[] = {
        {{}, Mode::Window, ""},
        // The window takes no arguments and ignores what it does not know.
        {{"C:\\Data\\"}, Mode::Window, ""},
        {{"--other", option, "C:\\Data\\"}, Mode::Window, ""},
        {{"--SAVE-TITLE-LIST", "C:\\Data\\"}, Mode::Window, ""},
        {{option, "C:\\Program Files (x86)\\EA\\Data\\"}, Mode::SaveTitleList,
         "C:\\Program Files (x86)\\EA\\Data\\"},
        {{option, "d:\\games\\data"}, Mode::SaveTitleList, "d:\\games\\data"},
        {{option, "C:\\"}, Mode::SaveTitleList, "C:\\"},
        {{option, "C:\\Иван\\マップ表\\"}, Mode::SaveTitleList, "C:\\Иван\\マップ表\\"},
        {{option, "C:\\a.b\\.config\\x..y\\"}, Mode::SaveTitleList, "C:\\a.b\\.config\\x..y\\"},
        // Missing, extra, or a folder that the elevated process would resolve
        // against a current folder not the window's.
        {{option}, Mode::Refused, ""},
        {{option, "C:\\Data\\", "C:\\Other\\"}, Mode::Refused, ""},
        {{option, "C:\\Data\\", "--force"}, Mode::Refused, ""},
        {{option, ""}, Mode::Refused, ""},
        {{option, "Data\\"}, Mode::Refused, ""},
        {{option, "C:Data"}, Mode::Refused, ""},
        {{option, "\\Data"}, Mode::Refused, ""},
        {{option, "1:\\Data"}, Mode::Refused, ""},
        // A folder other than the one it names: up, or nowhere.
        {{option, "C:\\x\\..\\Windows\\"}, Mode::Refused, ""},
        {{option, "C:\\Data\\.."}, Mode::Refused, ""},
        {{option, "C:\\.\\Data\\"}, Mode::Refused, ""},
        {{option, "C:\\x\\...\\Windows"}, Mode::Refused, ""},  // Windows drops the dots that end a name
        {{option, "C:\\x\\.. \\Windows"}, Mode::Refused, ""},  // and the spaces
        {{option, "C:\\Data.\\"}, Mode::Refused, ""},
        {{option, "C:\\Data\\\\mod"}, Mode::Refused, ""},
        {{option, "C:\\\\Data"}, Mode::Refused, ""},
        // "/" separates too, so it would slip past the checks of the names.
        {{option, "d:/games/data"}, Mode::Refused, ""},
        {{option, "C:\\x/../Windows"}, Mode::Refused, ""},
        // Network shares, devices, the object manager's names, streams.
        {{option, "\\\\server\\share\\Data"}, Mode::Refused, ""},
        {{option, "\\\\localhost\\C$\\Data\\"}, Mode::Refused, ""},
        {{option, "\\\\?\\C:\\Data\\"}, Mode::Refused, ""},
        {{option, "\\\\.\\C:\\Data\\"}, Mode::Refused, ""},
        {{option, "\\\\?\\GLOBALROOT\\??\\C:\\Data\\"}, Mode::Refused, ""},
        {{option, "\\??\\C:\\Data\\"}, Mode::Refused, ""},
        {{option, "C:\\Data:stream\\"}, Mode::Refused, ""},
        {{option, "C:\\Da*ta\\"}, Mode::Refused, ""},
        {{option, std::string("C:\\Da\x01ta\\")}, Mode::Refused, ""},
        // The removal's mode takes its folder by the same rule.
        {{remove, "C:\\Program Files (x86)\\EA\\Data\\"}, Mode::RemoveTitleList,
         "C:\\Program Files (x86)\\EA\\Data\\"},
        {{"--Remove-Title-List", "C:\\Data\\"}, Mode::Window, ""},
        {{remove}, Mode::Refused, ""},
        {{remove, "C:\\Data\\", "--force"}, Mode::Refused, ""},
        {{remove, "C:\\x\\..\\Windows\\"}, Mode::Refused, ""},
        {{remove, "\\\\localhost\\C$\\Data\\"}, Mode::Refused, ""},
        {{option, remove}, Mode::Refused, ""},
        {{remove, option}, Mode::Refused, ""},
    };
    for (const ArgumentsCase& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += "[" + a + "]";
        SCOPED_TRACE(shown);
        const ProgramArguments parsed = ParseProgramArguments(c.args);
        EXPECT_EQ(parsed.mode, c.mode);
        EXPECT_EQ(parsed.folder, c.folder);
    }
}

// CommandLineToArgvW's rules: backslashes count only before a quotation mark.
TEST(QuoteArgument, CommandLineToArgvWGivesTheArgumentBack) {
    struct Case {
        std::string argument;
        std::string quoted;
    };
    const Case cases[] = {
        {"C:\\Data", "\"C:\\Data\""},
        // The closing quote must not be escaped by the folder's last backslash.
        {"C:\\Data\\", "\"C:\\Data\\\\\""},
        {"C:\\", "\"C:\\\\\""},
        {"\\\\server\\share\\", "\"\\\\server\\share\\\\\""},
        {"C:\\Program Files (x86)\\EA", "\"C:\\Program Files (x86)\\EA\""},
        {"a\"b", "\"a\\\"b\""},
        {"a\\\"b", "\"a\\\\\\\"b\""},
        {"a\\\\", "\"a\\\\\\\\\""},
        {"", "\"\""},
    };
    for (const Case& c : cases) EXPECT_EQ(QuoteArgument(c.argument), c.quoted) << c.argument;
    EXPECT_EQ(SaveTitleListParameters("C:\\Program Files (x86)\\EA\\Data\\"),
              "--save-title-list \"C:\\Program Files (x86)\\EA\\Data\\\\\"");
    EXPECT_EQ(RemoveTitleListParameters("C:\\Program Files (x86)\\EA\\Data\\"),
              "--remove-title-list \"C:\\Program Files (x86)\\EA\\Data\\\\\"");
}

// The removal's mode deletes mod.str only when it is a plain file holding
// exactly the list, and sweeps what killed writes left either way.
TEST(RemoveTitleListFrom, DeletesOnlyTheExactListAndAnswersWithACode) {
    const std::string folder = "C:\\Games\\Data\\";
    const std::string list = ModStringsText();
    struct Case {
        const char* what;
        std::function<void(MemoryPlatform&)> scene;
        int expected;
        bool listStays;
    };
    const Case cases[] = {
        {"the list", [&](MemoryPlatform& fs) { fs.AddFile(folder + "mod.str", list); }, kTitleListRemoved, false},
        {"no mod.str", [](MemoryPlatform&) {}, kTitleListRemoved, false},
        {"an edited list", [&](MemoryPlatform& fs) { fs.AddFile(folder + "mod.str", "X" + list.substr(1)); },
         kTitleListKept, true},
        {"the list cut short", [&](MemoryPlatform& fs) { fs.AddFile(folder + "mod.str", list.substr(1)); },
         kTitleListKept, true},
        {"the list and more", [&](MemoryPlatform& fs) { fs.AddFile(folder + "mod.str", list + "\n"); },
         kTitleListKept, true},
        {"a link to the list elsewhere",
         [&](MemoryPlatform& fs) {
             fs.AddFile("C:\\Elsewhere\\mod.str", list);
             fs.AddLink(folder + "mod.str", "C:\\Elsewhere\\mod.str");
         },
         kTitleListKept, true},
        {"a folder", [&](MemoryPlatform& fs) { fs.AddFolder(folder + "mod.str"); }, kTitleListKept, true},
        {"a list another program holds",
         [&](MemoryPlatform& fs) {
             fs.AddFile(folder + "mod.str", list);
             fs.LockFile(folder + "mod.str");
         },
         kSharingViolation, true},
        {"a read-only list",
         [&](MemoryPlatform& fs) {
             fs.AddFile(folder + "mod.str", list);
             fs.SetReadOnly(folder + "mod.str");
         },
         kAccessDenied, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryPlatform fs;
        fs.AddFolder(folder);
        fs.AddFile(folder + "~abcdef", "half a list");
        fs.AddFile(folder + "other.str", "someone else's");
        c.scene(fs);

        EXPECT_EQ(RemoveTitleListFrom(fs, folder), c.expected);
        EXPECT_EQ(RemoveTitleListFrom(fs, "C:\\Games\\Data"), c.expected) << "without its separator";

        EXPECT_EQ(fs.HasFile(folder + "mod.str") || fs.HasLink(folder + "mod.str") || fs.HasFolder(folder + "mod.str"),
                  c.listStays);
        EXPECT_FALSE(fs.HasFile(folder + "~abcdef"));
        EXPECT_EQ(fs.FileText(folder + "other.str"), "someone else's");
        if (fs.HasFile("C:\\Elsewhere\\mod.str")) {
            EXPECT_EQ(fs.FileText("C:\\Elsewhere\\mod.str"), list);
        }
        EXPECT_EQ(fs.OpenFileCount(), 0u);
        EXPECT_EQ(fs.HeldFolderCount(), 0u);
    }
    MemoryPlatform empty;
    EXPECT_EQ(RemoveTitleListFrom(empty, folder), kPathNotFound);
}

// The mode writes mod.str into the folder it is given and nothing else, and
// its exit code says how that went.
TEST(SaveTitleListInto, WritesTheListIntoTheFolderAndAnswersWithACode) {
    struct Case {
        const char* what;
        std::string folder;
        int expected;
    };
    const Case cases[] = {
        {"with its separator", "C:\\Games\\RA3\\Data\\", kTitleListWritten},
        {"without it", "C:\\Games\\RA3\\Data", kTitleListWritten},
        {"an administrator's folder", "C:\\Program Files\\RA3\\Data\\", kAccessDenied},
        {"a folder that does not exist", "C:\\Games\\RA3\\Missing\\", kPathNotFound},
        {"a mod.str held by another program", "C:\\Games\\Held\\", kSharingViolation},
        {"a disk that fills up", "C:\\Games\\Full\\", kTitleListStreamWriteError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryPlatform fs;
        fs.AddFolder("C:\\Games\\RA3\\Data");
        fs.AddFile("C:\\Program Files\\RA3\\Data\\mod.str", "old list");
        fs.ProtectFolder("C:\\Program Files\\RA3");
        fs.AddFile("C:\\Games\\Held\\mod.str", "old list");
        fs.LockFile("C:\\Games\\Held\\mod.str");
        fs.AddFolder("C:\\Games\\Full");
        // The list goes to a temporary file beside mod.str first.
        fs.InjectFault({.op = Op::Write, .pathContains = "Full\\", .partial = 100});
        const std::vector<std::string> before = fs.FilePaths();

        EXPECT_EQ(SaveTitleListInto(fs, c.folder), c.expected);

        std::vector<std::string> after = fs.FilePaths();
        if (c.expected == kTitleListWritten) {
            EXPECT_EQ(fs.FileText("C:\\Games\\RA3\\Data\\mod.str"), ModStringsText());
            ASSERT_EQ(after.size(), before.size() + 1);
        } else {
            // Nothing half-written stays behind, not even the temporary file.
            EXPECT_EQ(after, before);
        }
        EXPECT_EQ(fs.FileText("C:\\Program Files\\RA3\\Data\\mod.str"), "old list");
        EXPECT_EQ(fs.FileText("C:\\Games\\Held\\mod.str"), "old list");
        EXPECT_EQ(fs.OpenFileCount(), 0u);
    }
}

// What the elevated process leaves in mod.str.
enum class Leaves { Nothing, TheList, AnotherFile };

// Stands in for Windows' "runas": records what it was asked, leaves mod.str
// as an elevated process would have, and answers with that process's exit
// code, or the reason it did not run.
class FakeElevation : public ElevatedStarter {
public:
    FakeElevation(MemoryPlatform& platform, int outcome, Leaves leaves)
        : platform_(platform), outcome_(outcome), leaves_(leaves) {}
    int RunElevated(const std::string& parameters) override {
        asked.push_back(parameters);
        // Past the protection, as an administrator.
        if (leaves_ == Leaves::TheList) platform_.AddFile(kGameList, ModStringsText());
        if (leaves_ == Leaves::AnotherFile) platform_.AddFile(kGameList, "an older list");
        return outcome_;
    }
    std::vector<std::string> asked;

private:
    static constexpr const char* kGameList = "C:\\Program Files\\RA3\\Data\\mod.str";
    MemoryPlatform& platform_;
    int outcome_;
    Leaves leaves_;
};

constexpr int kNotAsked = -1;

struct StepCase {
    const char* fault;       // what a wrong step would do
    std::string archivePath;  // the current folder is C:\work, the game in C:\Program Files\RA3
    bool elevated;
    int elevatedOutcome;     // kNotAsked: the step must not ask for elevation
    Leaves leaves;
    std::string expectedError;  // empty: the step succeeds
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.fault; }

class TitleListStep : public testing::TestWithParam<StepCase> {};

const std::string kGameArchive = "C:\\Program Files\\RA3\\Data\\MapsCampaign.big";
const std::string kCannotCreate = "Cannot create file \"C:\\Program Files\\RA3\\Data\\mod.str\". ";

TEST_P(TitleListStep, ElevatesOnlyAnAccessDeniedCreationAndTakesItsOutcome) {
    const StepCase& c = GetParam();
    MemoryPlatform fs;
    fs.AddFile(kGameArchive, "BIG4");
    fs.ProtectFolder("C:\\Program Files\\RA3");
    fs.AddFile("C:\\work\\Held\\mod.str", "old list");
    fs.LockFile("C:\\work\\Held\\mod.str");
    fs.AddFolder("C:\\work\\Mine");
    fs.SetElevated(c.elevated);
    fs.SetCurrentFolder("C:\\Program Files");
    FakeElevation elevation(fs, c.elevatedOutcome, c.leaves);

    std::string error;
    try {
        SaveTitleListStep(fs, c.archivePath, elevation);
    } catch (const Error& e) {
        error = e.Message();
        // What the box says to do goes by the code: the one whose reason the
        // message gives, or the short write's.
        const std::size_t reason = error.find("\". ");
        if (reason == std::string::npos) {
            EXPECT_EQ(e.IoCode(), kIoDiskFull) << error;
        } else {
            EXPECT_TRUE(fs.SystemErrorText(e.IoCode()).starts_with(error.substr(reason + 3))) << e.IoCode();
        }
    }

    EXPECT_EQ(error, c.expectedError);
    if (c.elevatedOutcome == kNotAsked) {
        EXPECT_TRUE(elevation.asked.empty());
        if (c.expectedError.empty()) {
            EXPECT_EQ(fs.FileText(ModStringsPath(c.archivePath)), ModStringsText());
        }
    } else {
        // The folder made absolute, since the elevated process starts elsewhere.
        EXPECT_EQ(elevation.asked, std::vector<std::string>{"--save-title-list \"C:\\Program Files\\RA3\\Data\\\\\""});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, TitleListStep,
    testing::Values(
        StepCase{"asks for elevation when it is written anyway", "C:\\work\\Mine\\MapsCampaign.big", false,
                 kNotAsked, Leaves::Nothing, ""},
        StepCase{"reports an error although the elevated process wrote it", kGameArchive, false,
                 kTitleListWritten, Leaves::TheList, ""},
        StepCase{"a relative archive path reaches the elevated process unresolved", "RA3\\Data\\MapsCampaign.big",
                 false, kTitleListWritten, Leaves::TheList, ""},
        StepCase{"takes an exit code of 0 for a list that is not there", kGameArchive, false, kTitleListWritten,
                 Leaves::Nothing, kCannotCreate + "Access is denied"},
        StepCase{"takes an exit code of 0 for a file that is not the list", kGameArchive, false, kTitleListWritten,
                 Leaves::AnotherFile, kCannotCreate + "Access is denied"},
        StepCase{"a declined prompt reads as success or as denied", kGameArchive, false, kCancelled,
                 Leaves::Nothing, kCannotCreate + "The operation was canceled by the user"},
        StepCase{"the elevated process's failure is not the one reported", kGameArchive, false,
                 kPathNotFound, Leaves::Nothing, kCannotCreate + "The system cannot find the path specified"},
        StepCase{"a short write in the elevated process passes for success", kGameArchive, false,
                 kTitleListStreamWriteError, Leaves::Nothing, "Stream write error"},
        StepCase{"refused arguments show an unknown code instead of the denial", kGameArchive, false,
                 kTitleListArgumentsRefused, Leaves::Nothing, kCannotCreate + "Access is denied"},
        StepCase{"a refused folder shows an unknown code instead of the denial", kGameArchive, false,
                 kTitleListFolderRefused, Leaves::Nothing, kCannotCreate + "Access is denied"},
        StepCase{"an elevated process asks for elevation again", kGameArchive, true, kNotAsked, Leaves::Nothing,
                 kCannotCreate + "Access is denied"},
        StepCase{"elevation is asked for a file another program holds", "C:\\work\\Held\\MapsCampaign.big",
                 false, kNotAsked, Leaves::Nothing,
                 "Cannot create file \"C:\\work\\Held\\mod.str\". The process cannot access the file because it "
                 "is being used by another process"}));

// Windows takes "/" as a separator, so the folder of an archive path the
// player typed ends at its last "\\", "/" or ":": the readiness check asks
// about that folder, the title list goes there, and so does the elevated
// step, never the current folder or the one above.
TEST(TypedArchivePath, ItsFolderEndsAtTheLastBackslashSlashOrColon) {
    class RightsSpy : public MemoryPlatform {
    public:
        std::vector<std::string> probed;
        bool MayCreateFilesIn(const std::string& folder) override {
            probed.push_back(Canonical(folder));
            return MemoryPlatform::MayCreateFilesIn(folder);
        }
    };
    const std::string data = "C:\\Program Files\\RA3\\Data";
    const std::string typed[] = {
        "C:/Program Files/RA3/Data/MapsCampaign.big",
        "C:\\Program Files\\RA3\\Data/MapsCampaign.big",
        "C:\\Program Files/RA3\\Data\\MapsCampaign.big",
    };
    for (const std::string& archive : typed) {
        SCOPED_TRACE(archive);
        for (const bool protect : {false, true}) {
            RightsSpy fs;
            fs.AddFile(kGameArchive, "BIG4");
            fs.AddFolder("C:\\Maps");
            if (protect) fs.ProtectFolder("C:\\Program Files\\RA3");
            DecideStatus(StatusCheck, archive, "C:\\Maps", ControlStates{}, fs);
            EXPECT_EQ(fs.probed, std::vector<std::string>{data});
            EXPECT_EQ(fs.Canonical(ModStringsPath(archive)), data + "\\mod.str");

            FakeElevation elevation(fs, kTitleListWritten, Leaves::TheList);
            SaveTitleListStep(fs, archive, elevation);
            EXPECT_EQ(fs.FileText(data + "\\mod.str"), ModStringsText());
            EXPECT_EQ(elevation.asked, protect ? std::vector<std::string>{"--save-title-list \"" + data + "\\\\\""}
                                               : std::vector<std::string>{});
            EXPECT_FALSE(fs.HasFile("C:\\work\\mod.str"));
            EXPECT_FALSE(fs.HasFile("C:\\Program Files\\RA3\\mod.str"));
        }
    }
}

// The mode's exit code and the parent's reading of it are one mapping: every
// write survives the trip through the code, and a refusal stands for none.
TEST(TitleListExitCode, EveryWriteComesBackFromItsExitCode) {
    using Outcome = ModStringsWrite::Outcome;
    const ModStringsWrite writes[] = {
        {.outcome = Outcome::Written, .code = 0},
        {.outcome = Outcome::NotWritten, .code = 0},
        {.outcome = Outcome::NotCreated, .code = kAccessDenied},
        {.outcome = Outcome::NotCreated, .code = kSharingViolation},
        {.outcome = Outcome::NotCreated, .code = kNotEnoughMemory},
    };
    const ModStringsWrite refused{.outcome = Outcome::NotCreated, .code = kCancelled};
    for (const ModStringsWrite& write : writes) {
        const int code = TitleListExitCode(write);
        EXPECT_EQ(code == 0, write.outcome == Outcome::Written);
        const ModStringsWrite back = TitleListWriteOf(code, refused);
        EXPECT_EQ(back.outcome, write.outcome) << code;
        EXPECT_EQ(back.code, write.code) << code;
    }
    // A creation that failed without a code must not pass for success.
    EXPECT_NE(TitleListExitCode({.outcome = Outcome::NotCreated, .code = 0}), 0);
    for (const int refusal : {kTitleListArgumentsRefused, kTitleListFolderRefused})
        EXPECT_EQ(TitleListWriteOf(refusal, refused).code, kCancelled) << refusal;
}

}  // namespace
}  // namespace quarnel
