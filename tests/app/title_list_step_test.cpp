// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The window's title-list step: what it makes of a denied creation, and
// where the title list of a typed archive path goes.
#include "app/title_list_step.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/readiness.h"
#include "base/error.h"
#include "maplist/mod_strings.h"
#include "platform/memory_platform.h"

namespace quarnel {
namespace {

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

}  // namespace
}  // namespace quarnel
