// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// quarnel-extract's arguments, parsed and as a program: its messages and its
// exit status. What it extracts is the run's business and tested there.
#include "cli/arguments.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "mkbig/big4_writer.h"
#include "support/fixture_data.h"
#include "support/process.h"

namespace quarnel::test {
namespace {

namespace fs = std::filesystem;

using Action = Request::Action;

TEST(ParseArguments, MakesOneRequestOrSaysWhyNot) {
    const struct {
        std::vector<std::string> args;
        Action action;
        std::optional<Request::Paths> paths = std::nullopt;
        std::optional<std::string> prefix = std::nullopt;
        bool dryRun = false;
        bool trace = false;
        std::string refusal = "";
    } cases[] = {
        {{}, Action::Extract},
        {{"a.big", "Maps"}, Action::Extract, Request::Paths{"a.big", "Maps"}},
        {{"--trace", "a.big", "Maps"}, Action::Extract, Request::Paths{"a.big", "Maps"}, {}, false, true},
        // Options may stand between the operands.
        {{"a.big", "--trace", "Maps"}, Action::Extract, Request::Paths{"a.big", "Maps"}, {}, false, true},
        {{"--prefix", "/p", "--trace"}, Action::Extract, {}, "/p", false, true},
        {{"--prefix=/p"}, Action::Extract, {}, "/p"},
        // Unambiguous abbreviations.
        {{"--pre=/p", "--tr"}, Action::Extract, {}, "/p", false, true},
        // A lone "-" is no option; after "--" nothing is one.
        {{"-", "Maps"}, Action::Extract, Request::Paths{"-", "Maps"}},
        {{"--trace", "--", "-a.big", "--list"}, Action::Extract, Request::Paths{"-a.big", "--list"}, {}, false, true},
        {{"--list"}, Action::List},
        {{"--list", "--prefix", "/p"}, Action::List, {}, "/p"},
        {{"--remove", "a.big", "Maps"}, Action::Remove, Request::Paths{"a.big", "Maps"}},
        {{"--dry-run", "--remove"}, Action::Remove, {}, {}, true},
        {{"--remove", "--prefix=/p", "--dry-run"}, Action::Remove, {}, "/p", true},
        // --help and --version answer at once; what follows them is not read.
        {{"--help", "--fast"}, Action::Help},
        {{"-h"}, Action::Help},
        {{"a.big", "--version", "--prefix"}, Action::Version},
        {{"-V"}, Action::Version},
        // Refusals are given in the order of the arguments, then of the rules.
        {{"--fast", "--help"}, Action::Refused, {}, {}, false, false, "unrecognized option '--fast'"},
        {{"--fast=1"}, Action::Refused, {}, {}, false, false, "unrecognized option '--fast'"},
        {{"-x", "-h"}, Action::Refused, {}, {}, false, false, "invalid option -- 'x'"},
        {{"--prefix"}, Action::Refused, {}, {}, false, false, "option '--prefix' needs a folder"},
        {{"--list=all"}, Action::Refused, {}, {}, false, false, "option '--list' takes no value"},
        {{"--help=all"}, Action::Refused, {}, {}, false, false, "option '--help' takes no value"},
        {{"--list", "--remove"}, Action::Refused, {}, {}, false, false, "--list and --remove do not go together"},
        {{"--dry-run", "a.big", "Maps"}, Action::Refused, {}, {}, true, false, "--dry-run goes with --remove"},
        {{"a.big"}, Action::Refused, {}, {}, false, false, "expected ARCHIVE and MAPS_FOLDER"},
        {{"a.big", "Maps", "x"}, Action::Refused, {}, {}, false, false, "expected ARCHIVE and MAPS_FOLDER"},
        {{"--list", "a.big", "Maps"}, Action::Refused, {}, {}, false, false,
         "--list and --prefix take no ARCHIVE and MAPS_FOLDER"},
        {{"--prefix=/p", "a.big", "Maps"}, Action::Refused, {}, "/p", false, false,
         "--list and --prefix take no ARCHIVE and MAPS_FOLDER"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const Request request = ParseArguments(c.args);
        EXPECT_EQ(request.action, c.action);
        EXPECT_EQ(request.refusal, c.refusal);
        if (c.action == Action::Refused) continue;
        ASSERT_EQ(request.paths.has_value(), c.paths.has_value());
        if (c.paths) {
            EXPECT_EQ(request.paths->archive, c.paths->archive);
            EXPECT_EQ(request.paths->maps, c.paths->maps);
        }
        if (c.action == Action::Help || c.action == Action::Version) continue;
        EXPECT_EQ(request.prefix, c.prefix);
        EXPECT_EQ(request.dryRun, c.dryRun);
        EXPECT_EQ(request.trace, c.trace);
    }
}

// getopt_long keeps its place and its reordering in globals: a parse that
// stopped in the middle must not shift the next one's operands.
TEST(ParseArguments, StartsAfreshAfterAParseThatStoppedHalfway) {
    EXPECT_EQ(ParseArguments({"a.big", "-x", "Maps"}).action, Action::Refused);
    EXPECT_EQ(ParseArguments({"a.big", "Maps", "--list", "--help"}).action, Action::Help);
    const Request request = ParseArguments({"b.big", "--trace", "Other"});
    ASSERT_TRUE(request.paths.has_value());
    EXPECT_EQ(request.paths->archive, "b.big");
    EXPECT_EQ(request.paths->maps, "Other");
    EXPECT_TRUE(request.trace);
}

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

TEST_F(CliTest, HelpAndVersionGoToStdoutAndExitWithZero) {
    for (const char* help : {"--help", "-h"}) {
        const RunResult outcome = Run({help});
        EXPECT_EQ(outcome.exitCode, 0) << help;
        EXPECT_EQ(outcome.out, kUsage) << help;
        EXPECT_EQ(outcome.err, "") << help;
    }
    for (const char* version : {"--version", "-V"}) {
        const RunResult outcome = Run({version});
        EXPECT_EQ(outcome.exitCode, 0) << version;
        EXPECT_EQ(outcome.out, std::string("quarnel-extract (Quarnel) ") + QUARNEL_VERSION + "\n" + kVersionNotice);
        EXPECT_EQ(outcome.err, "") << version;
    }
}

// Arguments it refuses exit with 2, a run that fails with 1; each says why,
// names the file concerned once and then what to do.
TEST_F(CliTest, EveryWayOfNotFinishingSaysWhyWithItsOwnExitStatus) {
    WriteBytes(dir_.Path() / "text.big", ToBytes("not an archive"));
    Bytes cut = WriteBig4({{"data\\maps\\official\\a.txt", ToBytes("abc")}});
    cut.resize(cut.size() - 1);
    WriteBytes(dir_.Path() / "cut.big", cut);
    const std::string tryHelp = kTryHelp;
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    } cases[] = {
        {{"cut.big"}, 2, "quarnel-extract: expected ARCHIVE and MAPS_FOLDER\n" + tryHelp},
        {{"--fast", "cut.big", "Maps"}, 2, "quarnel-extract: unrecognized option '--fast'\n" + tryHelp},
        {{"--prefix"}, 2, "quarnel-extract: option '--prefix' needs a folder\n" + tryHelp},
        {{"--list", "cut.big", "Maps"}, 2,
         "quarnel-extract: --list and --prefix take no ARCHIVE and MAPS_FOLDER\n" + tryHelp},
        {{"cut.big", "NoMaps"}, 1,
         "quarnel-extract: maps folder not found: NoMaps\nStart the game once, which makes it, or give the folder "
         "the game reads its maps from.\n"},
        {{"missing.big", "Maps"}, 1,
         "quarnel-extract: archive not found: missing.big\nGive the path of MapsCampaign.big, in the Data folder "
         "of the game.\n"},
        {{"text.big", "Maps"}, 1,
         "quarnel-extract: text.big is not a BIG4 archive\nGive the game's own Data/MapsCampaign.big. If it is that "
         "file, repair the game with its launcher (Steam: \"Verify integrity of game files\").\n"},
        // The error box's text, full stop and all, after the file it concerns.
        {{"cut.big", "Maps"}, 1,
         "quarnel-extract: cut.big: Read beyond end of file.\nThe archive is damaged or cut short. Repair the game "
         "with its launcher (Steam: \"Verify integrity of game files\"), then try again.\n"},
    };
    for (const auto& c : cases) {
        const RunResult outcome = Run(c.args);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.err;
        EXPECT_EQ(outcome.err, c.err);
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
    EXPECT_EQ(outcome.out,
              "quarnel-extract: 1 map folder (1 file) written in Maps\n"
              "The title list is mod.str.\n"
              "1 entry of the archive was skipped: a name outside data\\maps\\official\\, or not a plain relative "
              "path, would land outside the maps folder.\n"
              "In the game, the maps should be in the map list of skirmish and network games, under their titles.\n");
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
