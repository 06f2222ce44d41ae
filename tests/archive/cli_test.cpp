// quarnel-extract as a program: its arguments, its messages and its exit
// status. What it extracts is the run's business and tested there.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mkbig/big4_writer.h"
#include "support/fixture_data.h"

namespace quarnel {
namespace {

namespace fs = std::filesystem;

// The tests start the built tool through a shell inside a fresh temporary folder and compare what
// it leaves behind: exit status, captured stdout and stderr, and files on disk. Run builds the
// command line, waits for it and returns an Outcome. A test puts its archives into dir_ before
// calling Run, because the arguments name them relative to that folder.
struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened reads as an empty string, so a missing file and an empty one look
// the same here.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const test::Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Single quotes keep every argument as it is; a quote inside one is closed,
// escaped and reopened.
std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    // For example, it's becomes 'it'\''s', which the shell joins back into one argument.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

class CliTest : public ::testing::Test {
protected:
    CliTest() {
        // Process id and test name keep tests running at the same time apart; the removal below
        // clears leftovers from an earlier process with the same id.
        dir_ = fs::temp_directory_path() / ("quarnel-extract-test-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "Maps");
    }
    ~CliTest() override { fs::remove_all(dir_); }

    // Runs the tool in the test's folder; stdout and stderr go through files.
    Outcome Run(const std::vector<std::string>& args) {
        std::string command = "cd " + ShellQuoted(dir_.string()) + " && " + ShellQuoted(QUARNEL_BINARY_DIR "/quarnel-extract");
        for (const std::string& arg : args) command += " " + ShellQuoted(arg);
        // The redirections come after the cd, so both files land in dir_. With /dev/null as stdin,
        // a read ends at once instead of waiting on a terminal.
        command += " >out.txt 2>err.txt </dev/null";
        const int status = std::system(command.c_str());
        Outcome outcome;
        // exitCode stays -1 if the shell could not be started or did not exit normally, which
        // matches neither 0 nor 1.
        if (status != -1 && WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
        outcome.out = ReadText(dir_ / "out.txt");
        outcome.err = ReadText(dir_ / "err.txt");
        return outcome;
    }

    fs::path dir_;
};

TEST_F(CliTest, VersionIsTheProjectsVersion) {
    const Outcome outcome = Run({"--version"});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.out, std::string("quarnel-extract ") + QUARNEL_VERSION + "\n");
}

TEST_F(CliTest, EveryWayOfNotFinishingExitsWithOneAndSaysWhy) {
    WriteFile(dir_ / "text.big", test::ToBytes("not an archive"));
    test::Bytes cut = WriteBig4({{"data\\maps\\official\\a.txt", test::ToBytes("abc")}});
    // Only the end is lost, so the magic is still accepted and the failure comes from a later
    // read.
    cut.resize(cut.size() - 1);
    WriteFile(dir_ / "cut.big", cut);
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
        const Outcome outcome = Run(c.args);
        EXPECT_EQ(outcome.exitCode, 1) << c.err;
        // Only the beginning is compared, so the tool may print more after the message.
        EXPECT_EQ(outcome.err.substr(0, c.err.size()), c.err);
        EXPECT_EQ(outcome.out, "") << c.err;
    }
    // All cases share dir_, so one check after the loop covers every failed run.
    EXPECT_FALSE(fs::exists(dir_ / "mod.str"));
}

TEST_F(CliTest, TraceGoesToStderrLineByLineAndTheSummaryCountsTheEntries) {
    WriteFile(dir_ / "MapsCampaign.big", WriteBig4({
                                             {"data\\maps\\official\\camp_x\\camp_x.map", test::ToBytes("map")},
                                             {"..\\outside.txt", test::ToBytes("no")},
                                         }));
    const Outcome outcome = Run({"--trace", "MapsCampaign.big", "Maps"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "quarnel-extract: 1 entries written, 1 skipped (not a plain relative path), "
                           "title list mod.str\n");
    const std::string first = "BIG4 -> Initializing Extraction...\nBIG4 -> Opening archive: MapsCampaign.big\n";
    const std::string last = "BIG4 -> Output File Name: ..\\outside.txt\nBIG4 -> Freeing memory.\n";
    EXPECT_EQ(outcome.err.substr(0, first.size()), first);
    // Without this stop, the unsigned subtraction below would wrap on a shorter text and substr
    // would throw.
    ASSERT_GE(outcome.err.size(), last.size());
    EXPECT_EQ(outcome.err.substr(outcome.err.size() - last.size()), last);
    // camp_x turns into MAP_MP_COOP_x in both the folder and the file name.
    EXPECT_EQ(ReadText(dir_ / "Maps" / "MAP_MP_COOP_x" / "MAP_MP_COOP_x.map"), "map");
    // One step up from Maps is dir_, so the skipped entry would have appeared here.
    EXPECT_FALSE(fs::exists(dir_ / "outside.txt"));
    EXPECT_TRUE(fs::exists(dir_ / "mod.str"));
}

}  // namespace
}  // namespace quarnel
