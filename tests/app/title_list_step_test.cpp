// The title-list step and the program's elevated mode: which command lines
// select the mode, how the folder is quoted for it, what the mode writes and
// answers, and what the window's step makes of a denied creation.
#include "app/title_list_step.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "maplist/mod_strings.h"
#include "platform/error.h"
#include "platform/memory_platform.h"

namespace quarnel {
namespace {

using Mode = ProgramArguments::Mode;

struct ArgumentsCase {
    std::vector<std::string> args;
    Mode mode;
    std::string folder;
};

TEST(ProgramArguments, OnlyTheOptionWithOneAbsoluteFolderSelectsTheMode) {
    const std::string option(kSaveTitleListOption);
    const ArgumentsCase cases[] = {
        {{}, Mode::Window, ""},
        // The window takes no arguments and ignores what it does not know.
        {{"C:\\Data\\"}, Mode::Window, ""},
        {{"--other", option, "C:\\Data\\"}, Mode::Window, ""},
        {{"--SAVE-TITLE-LIST", "C:\\Data\\"}, Mode::Window, ""},
        {{option, "C:\\Program Files (x86)\\EA\\Data\\"}, Mode::SaveTitleList,
         "C:\\Program Files (x86)\\EA\\Data\\"},
        {{option, "d:/games/data"}, Mode::SaveTitleList, "d:/games/data"},
        {{option, "\\\\server\\share\\Data"}, Mode::SaveTitleList, "\\\\server\\share\\Data"},
        {{option, "C:\\Иван\\マップ表\\"}, Mode::SaveTitleList, "C:\\Иван\\マップ表\\"},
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

// Stands in for Windows' "runas": records what it was asked and answers
// with the elevated process's exit code, or the reason it did not run.
class FakeElevation : public ElevatedStarter {
public:
    explicit FakeElevation(int outcome) : outcome_(outcome) {}
    int RunElevated(const std::string& parameters) override {
        asked.push_back(parameters);
        return outcome_;
    }
    std::vector<std::string> asked;

private:
    int outcome_;
};

constexpr int kNotAsked = -1;

struct StepCase {
    const char* fault;       // what a wrong step would do
    std::string archivePath;  // the current folder is C:\work, the game in C:\Program Files\RA3
    bool elevated;
    int elevatedOutcome;     // kNotAsked: the step must not ask for elevation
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
    FakeElevation elevation(c.elevatedOutcome);

    std::string error;
    try {
        SaveTitleListStep(fs, c.archivePath, elevation);
    } catch (const Error& e) {
        error = e.Message();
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
                 kNotAsked, ""},
        StepCase{"reports an error although the elevated process wrote it", kGameArchive, false,
                 kTitleListWritten, ""},
        StepCase{"a relative archive path reaches the elevated process unresolved", "RA3\\Data\\MapsCampaign.big",
                 false, kTitleListWritten, ""},
        StepCase{"a declined prompt reads as success or as denied", kGameArchive, false, kCancelled,
                 kCannotCreate + "The operation was canceled by the user"},
        StepCase{"the elevated process's failure is not the one reported", kGameArchive, false,
                 kPathNotFound, kCannotCreate + "The system cannot find the path specified"},
        StepCase{"a short write in the elevated process passes for success", kGameArchive, false,
                 kTitleListStreamWriteError, "Stream write error"},
        StepCase{"refused arguments show an unknown code instead of the denial", kGameArchive, false,
                 kTitleListArgumentsRefused, kCannotCreate + "Access is denied"},
        StepCase{"an elevated process asks for elevation again", kGameArchive, true, kNotAsked,
                 kCannotCreate + "Access is denied"},
        StepCase{"elevation is asked for a file another program holds", "C:\\work\\Held\\MapsCampaign.big",
                 false, kNotAsked,
                 "Cannot create file \"C:\\work\\Held\\mod.str\". The process cannot access the file because it "
                 "is being used by another process"}));

}  // namespace
}  // namespace quarnel
