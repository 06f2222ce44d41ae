// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// quarnel-extract --remove over real folders: after a run it leaves the maps
// folder as it was before the run, keeps what the player changed or owns,
// follows no link, and --dry-run changes nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/process.h"

namespace quarnel::test {
namespace {

namespace fs = std::filesystem;

// Every file, folder and link under root, with what a file holds and where a
// link leads: a scene to compare before and after.
std::set<std::string> Scene(const fs::path& root) {
    std::set<std::string> scene;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string rel = fs::relative(it->path(), root).generic_string();
        if (it->is_symlink()) {
            scene.insert(rel + " -> " + fs::read_symlink(it->path()).string());
            it.disable_recursion_pending();
        } else if (it->is_directory()) {
            scene.insert(rel + "/");
        } else {
            const std::vector<std::uint8_t> bytes = ReadBytes(it->path());
            scene.insert(rel + " = " + std::string(bytes.begin(), bytes.end()));
        }
    }
    return scene;
}

void Put(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class Remove : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(tmp_.Path() / "game");
        ASSERT_EQ(RunBuiltProgram("mkbig", {"sample", Archive(), "--scale", "0.02"}, tmp_.Path()).exitCode, 0);
        fs::create_directories(Maps());
        // The player's own: a map folder of theirs and a file beside it.
        Put(Maps() / "MAP_MP_mine" / "MAP_MP_mine.map", "the player's own map");
        Put(Maps() / "notes.txt", "the player's notes");
        Put(tmp_.Path() / "elsewhere" / "precious.map", "a file outside the maps folder");
        before_ = Scene(tmp_.Path());
    }

    std::string Archive() const { return (tmp_.Path() / "game" / "MapsCampaign.big").string(); }
    fs::path Maps() const { return tmp_.Path() / "maps"; }

    RunResult Extract() { return RunBuiltProgram("quarnel-extract", {Archive(), Maps().string()}, tmp_.Path()); }
    RunResult Run(std::vector<std::string> args) {
        args.push_back(Archive());
        args.push_back(Maps().string());
        return RunBuiltProgram("quarnel-extract", args, tmp_.Path());
    }

    // An output file of the run.
    fs::path SomeMap() const {
        for (const auto& entry : fs::recursive_directory_iterator(Maps())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("MAP_MP_COOP_", 0) == 0 && entry.path().extension() == ".map") return entry.path();
        }
        return {};
    }

    TempDir tmp_;
    std::set<std::string> before_;
};

TEST_F(Remove, AfterARunTheMapsFolderIsAsItWasBeforeIt) {
    ASSERT_EQ(Extract().exitCode, 0);
    ASSERT_NE(Scene(tmp_.Path()), before_);

    const RunResult removed = Run({"--remove"});
    EXPECT_EQ(removed.exitCode, 0) << removed.err;
    EXPECT_EQ(removed.out.rfind("quarnel-extract: removed ", 0), 0u) << removed.out;
    EXPECT_NE(removed.out.find("; kept 0 items\n"), std::string::npos) << removed.out;
    EXPECT_EQ(Scene(tmp_.Path()), before_);
}

TEST_F(Remove, AnEditedMapIsKeptWithItsFolderAndListed) {
    ASSERT_EQ(Extract().exitCode, 0);
    const fs::path edited = SomeMap();
    ASSERT_FALSE(edited.empty());
    Put(edited, "the player changed this map");

    const RunResult removed = Run({"--remove"});
    EXPECT_EQ(removed.exitCode, 0) << removed.err;
    EXPECT_NE(removed.out.find("kept          " + edited.string() + "  (differs from what Quarnel writes)\n"),
              std::string::npos)
        << removed.out;
    std::set<std::string> expected = before_;
    const std::string rel = fs::relative(edited, tmp_.Path()).generic_string();
    expected.insert(rel + " = the player changed this map");
    expected.insert(fs::relative(edited.parent_path(), tmp_.Path()).generic_string() + "/");
    EXPECT_EQ(Scene(tmp_.Path()), expected);
}

// A first run killed in the middle of a map leaves the map's folder with
// only the temporary file in it, and another beside the title list: both go,
// and the folder with them.
TEST_F(Remove, AKilledFirstRunsLeftoversGoWhereNoMapIsYet) {
    ASSERT_EQ(Extract().exitCode, 0);
    const fs::path map = SomeMap();
    ASSERT_FALSE(map.empty());
    ASSERT_EQ(Run({"--remove"}).exitCode, 0);
    ASSERT_EQ(Scene(tmp_.Path()), before_);
    const std::string name = map.filename().string();
    Put(map.parent_path() / ("~abcdefgh" + name.substr(9)), "half a map");
    Put(tmp_.Path() / "game" / "~abcdef", "half a list");

    const RunResult removed = Run({"--remove"});
    EXPECT_EQ(removed.exitCode, 0) << removed.err;
    EXPECT_NE(removed.out.find("; kept 0 items\n"), std::string::npos) << removed.out;
    EXPECT_EQ(Scene(tmp_.Path()), before_);
}

// Links in the maps folder, each to something outside it: at an output
// file, at a temporary name of one, and at a folder of the run. Nothing they
// lead to is read as the run's, deleted or changed, and the links stay.
TEST_F(Remove, NoLinkIsFollowed) {
    ASSERT_EQ(Extract().exitCode, 0);
    const fs::path map = SomeMap();
    ASSERT_FALSE(map.empty());
    const fs::path elsewhere = tmp_.Path() / "elsewhere";
    // What the link at the map leads to holds the very bytes the run wrote:
    // were it followed, it would pass for the run's file.
    fs::copy_file(map, elsewhere / "copy.map");
    fs::remove(map);
    fs::create_symlink(elsewhere / "copy.map", map);
    // A name of a killed run's temporary file: the mark, eight drawn
    // characters, the rest of the map's name.
    const fs::path temporary = map.parent_path() / ("~01234567" + map.filename().string().substr(9));
    fs::create_symlink(elsewhere / "precious.map", temporary);
    // A whole folder of the run moved elsewhere and linked back.
    fs::path folder;
    for (const auto& entry : fs::directory_iterator(Maps())) {
        if (entry.path() != map.parent_path() && entry.path().filename().string().rfind("MAP_MP_COOP_", 0) == 0)
            folder = entry.path();
    }
    ASSERT_FALSE(folder.empty());
    fs::rename(folder, elsewhere / "moved");
    fs::create_directory_symlink(elsewhere / "moved", folder);
    const std::set<std::string> elsewhereBefore = Scene(elsewhere);

    const RunResult removed = Run({"--remove"});
    EXPECT_EQ(removed.exitCode, 0) << removed.err;
    EXPECT_NE(removed.out.find("kept          " + map.string() + "  (a link, or reached through one; not followed)\n"),
              std::string::npos)
        << removed.out;
    EXPECT_NE(removed.out.find("kept          " + folder.string() + "/  (a link, or reached through one; not followed)\n"),
              std::string::npos)
        << removed.out;
    EXPECT_TRUE(fs::is_symlink(map));
    EXPECT_TRUE(fs::is_symlink(temporary));
    EXPECT_TRUE(fs::is_symlink(folder));
    EXPECT_EQ(Scene(elsewhere), elsewhereBefore);
}

// The game folder and the maps folder each reached through a link above
// them, as a Steam library or a linked home folder is: those links are the
// player's own setup, and everything the run wrote goes, mod.str included.
TEST_F(Remove, LinksAboveTheGameAndTheMapsFolderAreThePlayersOwnAndFollowed) {
    fs::create_directory_symlink(tmp_.Path(), tmp_.Path() / "library");
    fs::create_directory_symlink(tmp_.Path(), tmp_.Path() / "home");
    const std::string archive = (tmp_.Path() / "library" / "game" / "MapsCampaign.big").string();
    const std::string maps = (tmp_.Path() / "home" / "maps").string();
    ASSERT_EQ(RunBuiltProgram("quarnel-extract", {archive, maps}, tmp_.Path()).exitCode, 0);
    ASSERT_TRUE(fs::is_regular_file(tmp_.Path() / "game" / "mod.str"));

    const RunResult removed = RunBuiltProgram("quarnel-extract", {"--remove", archive, maps}, tmp_.Path());
    EXPECT_EQ(removed.exitCode, 0) << removed.err;
    EXPECT_NE(removed.out.find("; kept 0 items\n"), std::string::npos) << removed.out;
    EXPECT_NE(removed.out.find("removed       " + (tmp_.Path() / "library" / "game" / "mod.str").string() + "\n"),
              std::string::npos)
        << removed.out;
    fs::remove(tmp_.Path() / "library");
    fs::remove(tmp_.Path() / "home");
    EXPECT_EQ(Scene(tmp_.Path()), before_);
}

// A map that another program holds locked stays, and so does its folder.
TEST_F(Remove, AFileInUseIsKeptAndSaysSo) {
    ASSERT_EQ(Extract().exitCode, 0);
    const fs::path map = SomeMap();
    ASSERT_FALSE(map.empty());
    const int holder = ::open(map.c_str(), O_RDONLY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_SH), 0);
    const RunResult removed = Run({"--remove"});
    ::close(holder);
    EXPECT_EQ(removed.exitCode, 0) << removed.err;
    EXPECT_NE(removed.out.find("kept          " + map.string() + "  (in use by another program)\n"), std::string::npos) << removed.out;
    EXPECT_NE(removed.out.find("kept          " + map.parent_path().string() + "/  (could not be deleted)\n"),
              std::string::npos)
        << removed.out;
    EXPECT_TRUE(fs::is_regular_file(map));
}

TEST_F(Remove, ADryRunChangesNothingAndSaysWhatItWouldDo) {
    ASSERT_EQ(Extract().exitCode, 0);
    const std::set<std::string> extracted = Scene(tmp_.Path());
    const RunResult dry = Run({"--remove", "--dry-run"});
    EXPECT_EQ(dry.exitCode, 0) << dry.err;
    EXPECT_NE(dry.out.find("(--dry-run: nothing was deleted)"), std::string::npos) << dry.out;
    EXPECT_NE(dry.out.find("  would remove  " + SomeMap().string() + "\n"), std::string::npos) << dry.out;
    EXPECT_EQ(Scene(tmp_.Path()), extracted);
}

// An archive that cannot be read whole stops the removal before anything
// goes; the options that make no sense together are refused.
TEST_F(Remove, ABrokenArchiveOrAMisusedOptionChangesNothing) {
    ASSERT_EQ(Extract().exitCode, 0);
    std::vector<std::uint8_t> archive = ReadBytes(Archive());
    archive.resize(archive.size() - 10);
    WriteBytes(Archive(), archive);
    const std::set<std::string> extracted = Scene(tmp_.Path());

    const RunResult broken = Run({"--remove"});
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_EQ(broken.err, "quarnel-extract: " + Archive() +
                              ": Read beyond end of file.\nThe archive is damaged or cut short. Repair the game with "
                              "its launcher (Steam: \"Verify integrity of game files\"), then try again.\n");
    EXPECT_EQ(broken.out, "");
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--dry-run"}, {"--remove", "--list"}, {"--remove", "--prefix", tmp_.Path().string()}}) {
        EXPECT_EQ(Run(args).exitCode, 2) << args[0];
    }
    EXPECT_EQ(Scene(tmp_.Path()), extracted);
}

}  // namespace
}  // namespace quarnel::test
