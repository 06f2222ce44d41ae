// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Taking a run back on a real POSIX file system, where another user may
// rename and relink folders while the removal works, and where two names
// that differ in case alone are two files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/removal.h"
#include "archive/extraction_run.h"
#include "mkbig/big4_writer.h"
#include "platform/posix_platform.h"
#include "support/fixture_data.h"
#include "support/process.h"
#include "support/recording_host.h"

namespace quarnel {
namespace {

namespace fs = std::filesystem;
using test::ToBytes;
using State = RemovalItem::State;

class PosixRemoval : public ::testing::Test {
protected:
    PosixRemoval() {
        fs::create_directories(root_ / "game" / "Data");
        fs::create_directories(root_ / "maps");
        fs::create_directories(root_ / "outside");
    }

    void WriteArchive(const std::vector<Big4Entry>& entries) {
        const std::vector<std::uint8_t> bytes = WriteBig4(entries);
        std::ofstream(Archive(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          static_cast<std::streamsize>(bytes.size()));
    }
    static void Put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    static std::string Text(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Every file under a folder with what it holds.
    static std::map<std::string, std::string> Files(const fs::path& folder) {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file() && !entry.is_symlink())
                files[fs::relative(entry.path(), folder).generic_string()] = Text(entry.path());
        }
        return files;
    }
    // The path as the core writes it.
    static std::string Core(const fs::path& path) {
        std::string text = path.string();
        for (char& c : text) c = c == '/' ? '\\' : c;
        return text;
    }
    fs::path Archive() const { return root_ / "game" / "Data" / "MapsCampaign.big"; }
    fs::path Maps() const { return root_ / "maps"; }

    void Extract() {
        test::RecordingHost host(platform_, Core(Archive()), Core(Maps()));
        ASSERT_EQ(ExtractionRun(platform_, host).Run(), RunOutcome::Done);
    }
    State StateOf(const Removal& removal, const fs::path& path) const {
        for (const RemovalItem& item : removal.Items())
            if (item.path == Core(path)) return item.state;
        ADD_FAILURE() << "no item for " << path;
        return State::Removed;
    }

    test::TempDir temp_;
    const fs::path root_ = temp_.Path();
    PosixPlatform platform_;
};

// Between the comparison and the deletion, the folder of the compared map
// is renamed away and a link to another folder put in its place, which
// holds files of the same names and bytes. What was compared goes; what the
// link leads to stays, and the folder item says it is a link.
TEST_F(PosixRemoval, AFolderSwappedForALinkBeforeTheDeletionDeletesNothingBehindIt) {
    WriteArchive({{"data\\maps\\official\\camp_x01\\camp_x01.map", ToBytes("the map")},
                  {"data\\maps\\official\\camp_x01\\notes.txt", ToBytes("notes")}});
    Extract();
    const fs::path folder = Maps() / "MAP_MP_COOP_x01";
    const fs::path theirs = root_ / "outside" / "theirs";
    fs::copy(folder, theirs);
    const std::map<std::string, std::string> before = Files(theirs);
    ASSERT_EQ(before.size(), 2u);

    Removal removal(platform_, Core(Archive()), Core(Maps()));
    for (const RemovalItem& item : removal.Items()) ASSERT_EQ(item.state, State::Removable) << item.path;
    fs::rename(folder, root_ / "moved");
    fs::create_directory_symlink(theirs, folder);
    removal.CarryOut();

    EXPECT_EQ(Files(theirs), before);
    EXPECT_TRUE(fs::is_symlink(folder));
    EXPECT_TRUE(fs::is_empty(root_ / "moved")) << "the compared files are the ones deleted";
    EXPECT_EQ(StateOf(removal, folder / "MAP_MP_COOP_x01.map"), State::Removed);
    EXPECT_EQ(StateOf(removal, folder / ""), State::Link);
    EXPECT_FALSE(fs::exists(root_ / "game" / "Data" / "mod.str"));
}

// A map saved in place while the question is open, as an editor that
// rewrites its file does (the same inode, other bytes), stays and is listed
// as differing; its folder stays with it. The zeros that the stream did not
// produce are read again too.
TEST_F(PosixRemoval, AMapEditedInPlaceSinceTheQuestionStays) {
    WriteArchive({{"data\\maps\\official\\camp_x01\\camp_x01.map", test::AbracadabraStream(100000)}});
    const fs::path map = Maps() / "MAP_MP_COOP_x01" / "MAP_MP_COOP_x01.map";
    for (const std::streamoff at : {std::streamoff{3}, std::streamoff{99999}}) {
        Extract();
        Removal removal(platform_, Core(Archive()), Core(Maps()));
        ASSERT_EQ(StateOf(removal, map), State::Removable);
        {
            std::fstream edit(map, std::ios::in | std::ios::out | std::ios::binary);
            edit.seekp(at);
            edit.put('#');
        }
        removal.CarryOut();
        EXPECT_EQ(StateOf(removal, map), State::Differs) << "at " << at;
        ASSERT_TRUE(fs::exists(map)) << "at " << at;
        EXPECT_EQ(Text(map)[static_cast<std::size_t>(at)], '#');
        EXPECT_EQ(StateOf(removal, map.parent_path() / ""), State::DeleteFailed) << "at " << at;
        fs::remove(map);
    }
}

// Two entries whose names differ in case alone: where they reach one file,
// a run leaves the last one's bytes there; where a disk holds both names,
// each file is its own entry's.
TEST_F(PosixRemoval, EachFileIsComparedWithTheEntryThatLeadsToIt) {
    WriteArchive({{"data\\maps\\official\\A.map", ToBytes("first")},
                  {"data\\maps\\official\\a.map", ToBytes("last")}});
    const struct {
        const char* what;
        std::map<std::string, std::string> before;
        std::map<std::string, std::string> after;
    } cases[] = {
        {"one file, as a run leaves it", {{"A.map", "last"}}, {}},
        {"one file with the first entry's bytes", {{"A.map", "first"}}, {{"A.map", "first"}}},
        {"an edited A.map beside an identical a.map", {{"A.map", "edited"}, {"a.map", "last"}}, {{"A.map", "edited"}}},
        {"two files, each its own entry's", {{"A.map", "first"}, {"a.map", "last"}}, {}},
    };
    for (const auto& c : cases) {
        fs::remove_all(Maps());
        fs::create_directory(Maps());
        for (const auto& [name, text] : c.before) Put(Maps() / name, text);
        Removal removal(platform_, Core(Archive()), Core(Maps()));
        removal.CarryOut();
        EXPECT_EQ(Files(Maps()), c.after) << c.what;
        EXPECT_EQ(removal.Items().size(), c.before.size()) << c.what << ": one item for each file";
    }
}

// On POSIX two folders whose names differ in case alone are two: each is
// emptied of its own file, and one that also holds the player's stays.
TEST_F(PosixRemoval, FoldersThatDifferInCaseAloneAreToldApart) {
    WriteArchive({{"data\\maps\\official\\camp_s00\\a.map", ToBytes("a")},
                  {"data\\maps\\official\\camp_S00\\b.map", ToBytes("b")}});
    fs::create_directory(Maps() / "MAP_MP_COOP_s00");
    fs::create_directory(Maps() / "MAP_MP_COOP_S00");
    Put(Maps() / "MAP_MP_COOP_S00" / "mine.txt", "the player's");
    Extract();
    ASSERT_EQ(Text(Maps() / "MAP_MP_COOP_S00" / "b.map"), "b");

    Removal removal(platform_, Core(Archive()), Core(Maps()));
    EXPECT_EQ(StateOf(removal, Maps() / "MAP_MP_COOP_s00" / ""), State::Removable);
    EXPECT_EQ(StateOf(removal, Maps() / "MAP_MP_COOP_S00" / ""), State::HoldsOthers);
    removal.CarryOut();
    EXPECT_EQ(Files(Maps()), (std::map<std::string, std::string>{{"MAP_MP_COOP_S00/mine.txt", "the player's"}}));
    EXPECT_FALSE(fs::exists(Maps() / "MAP_MP_COOP_s00"));
}

}  // namespace
}  // namespace quarnel
