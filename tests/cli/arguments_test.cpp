// quarnel-extract as a program: its arguments, its messages and its exit
// status. What it extracts is the run's business and tested there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mkbig/big4_writer.h"
#include "support/fixture_data.h"
#include "support/process.h"

namespace quarnel::test {
namespace {

namespace fs = std::filesystem;

class CliTest : public ::testing::Test {
protected:
    CliTest() { fs::create_directories(dir_.Path() / "Maps"); }

    // Runs the tool in the test's folder.
    RunResult Run(const std::vector<std::string>& args) {
        return RunBuiltProgram("quarnel-extract", args, dir_.Path());
    }
    std::string Text(const std::string& name) {
        const std::vector<std::uint8_t> bytes = ReadBytes(dir_.Path() / name);
        return std::string(bytes.begin(), bytes.end());
    }

    TempDir dir_;
};

TEST_F(CliTest, VersionIsTheProjectsVersion) {
    const RunResult outcome = Run({"--version"});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.out, std::string("quarnel-extract ") + QUARNEL_VERSION + "\n");
}

TEST_F(CliTest, EveryWayOfNotFinishingExitsWithOneAndSaysWhy) {
    WriteBytes(dir_.Path() / "text.big", ToBytes("not an archive"));
    Bytes cut = WriteBig4({{"data\\maps\\official\\a.txt", ToBytes("abc")}});
    cut.resize(cut.size() - 1);
    WriteBytes(dir_.Path() / "cut.big", cut);
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"cut.big"}, "quarnel-extract: expected ARCHIVE and MAPS_FOLDER\n"},
        {{"--fast", "cut.big", "Maps"}, "quarnel-extract: unknown option --fast\n"},
        {{"--prefix"}, "quarnel-extract: --prefix needs a folder\n"},
        {{"--list", "cut.big", "Maps"}, "quarnel-extract: --list and --prefix take no ARCHIVE and MAPS_FOLDER\n"},
        {{"cut.big", "NoMaps"}, "quarnel-extract: maps folder not found: NoMaps\n"},
        {{"missing.big", "Maps"}, "quarnel-extract: archive not found: missing.big\n"},
        {{"text.big", "Maps"}, "quarnel-extract: text.big is not a BIG4 archive\n"},
        // The error box's text, full stop and all.
        {{"cut.big", "Maps"}, "Read beyond end of file.\n"},
    };
    for (const auto& c : cases) {
        const RunResult outcome = Run(c.args);
        EXPECT_EQ(outcome.exitCode, 1) << c.err;
        EXPECT_EQ(outcome.err.substr(0, c.err.size()), c.err);
        EXPECT_EQ(outcome.out, "") << c.err;
    }
    EXPECT_FALSE(fs::exists(dir_.Path() / "mod.str"));
}

TEST_F(CliTest, TraceGoesToStderrLineByLineAndTheSummaryCountsTheEntries) {
    WriteBytes(dir_.Path() / "MapsCampaign.big", WriteBig4({
                                             {"data\\maps\\official\\camp_x\\camp_x.map", ToBytes("map")},
                                             {"..\\outside.txt", ToBytes("no")},
                                         }));
    const RunResult outcome = Run({"--trace", "MapsCampaign.big", "Maps"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "quarnel-extract: 1 entries written, 1 skipped (outside the maps folder or not a "
                           "plain relative path), title list mod.str\n");
    const std::string first = "BIG4 -> Initializing Extraction...\nBIG4 -> Opening archive: MapsCampaign.big\n";
    const std::string last = "BIG4 -> Output File Name: ..\\outside.txt\nBIG4 -> Freeing memory.\n";
    EXPECT_EQ(outcome.err.substr(0, first.size()), first);
    ASSERT_GE(outcome.err.size(), last.size());
    EXPECT_EQ(outcome.err.substr(outcome.err.size() - last.size()), last);
    EXPECT_EQ(Text("Maps/MAP_MP_COOP_x/MAP_MP_COOP_x.map"), "map");
    EXPECT_FALSE(fs::exists(dir_.Path() / "outside.txt"));
    EXPECT_TRUE(fs::exists(dir_.Path() / "mod.str"));
}

}  // namespace
}  // namespace quarnel::test
