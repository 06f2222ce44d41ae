// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Taking a run back: after a run, the maps folder is as it was before it,
// whatever else the player keeps there; what differs from what the run wrote
// stays; and an archive that cannot be read changes nothing.
#include "app/removal.h"
#include "app/elevated_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "archive/extraction_run.h"
#include "base/error.h"
#include "maplist/mod_strings.h"
#include "mkbig/big4_writer.h"
#include "platform/memory_platform.h"
#include "platform/whole_file.h"
#include "support/fixture_data.h"
#include "support/recording_host.h"

namespace quarnel {
namespace {

using test::AbracadabraStream;
using test::RecordingHost;
using test::ToBytes;
using Kind = RemovalItem::Kind;
using State = RemovalItem::State;

constexpr const char* kArchive = "C:\\game\\Data\\MapsCampaign.big";
constexpr const char* kTitleList = "C:\\game\\Data\\mod.str";
constexpr const char* kMaps = "C:\\Maps\\";
constexpr const char* kMap = "C:\\Maps\\MAP_MP_COOP_x01\\MAP_MP_COOP_x01.map";
constexpr const char* kNotes = "C:\\Maps\\MAP_MP_COOP_x01\\notes.txt";

const std::vector<Big4Entry> kEntries = {
    {"data\\maps\\official\\camp_x01\\camp_x01.map", AbracadabraStream()},  // compressed
    {"data\\maps\\official\\camp_x01\\notes.txt", ToBytes("notes")},
    {"data\\maps\\official\\camp_x02_second\\camp_x02_second.map", ToBytes("second map")},  // a longer name
    {"data\\maps\\official\\top.txt", ToBytes("right in the maps folder")},
    {"..\\outside.txt", ToBytes("never written")},
};

class RemovalTest : public ::testing::Test {
protected:
    RemovalTest() {
        platform.AddFile(kArchive, WriteBig4(kEntries));
        platform.AddFolder(kMaps);
        // The player's own: a map of theirs and a file beside the maps.
        platform.AddFile("C:\\Maps\\MAP_MP_mine\\mine.map", "the player's own map");
        platform.AddFile("C:\\Maps\\readme.txt", "the player's notes");
    }

    void Extract() {
        RecordingHost host(platform, kArchive, kMaps);
        ASSERT_EQ(ExtractionRun(platform, host).Run(), RunOutcome::Done);
    }

    // Every file and folder, to compare a scene before and after.
    std::vector<std::string> Scene() const {
        std::vector<std::string> scene = platform.FilePaths();
        for (const char* folder : {"C:\\Maps\\MAP_MP_COOP_x01", "C:\\Maps\\MAP_MP_COOP_x02_second", "C:\\Maps\\MAP_MP_mine"})
            if (platform.HasFolder(folder)) scene.push_back(std::string(folder) + "\\");
        std::sort(scene.begin(), scene.end());
        return scene;
    }

    static State StateOf(const Removal& removal, const std::string& path) {
        for (const RemovalItem& item : removal.Items())
            if (item.path == path) return item.state;
        ADD_FAILURE() << "no item for " << path;
        return State::Removed;
    }

    MemoryPlatform platform;
};

TEST_F(RemovalTest, AfterARunTheMapsFolderIsAsItWasBeforeIt) {
    const std::vector<std::string> before = Scene();
    Extract();
    ASSERT_NE(Scene(), before);

    Removal removal(platform, kArchive, kMaps);
    ASSERT_EQ(removal.Outcome(), RunOutcome::Done);
    removal.CarryOut();

    EXPECT_EQ(Scene(), before);
    for (const RemovalItem& item : removal.Items()) EXPECT_EQ(item.state, State::Removed) << item.path;
    // Output files and the title list, then the folders from the deepest up;
    // never the maps folder itself.
    std::vector<std::string> paths;
    for (const RemovalItem& item : removal.Items()) paths.push_back(item.path);
    EXPECT_EQ(paths, (std::vector<std::string>{kMap, kNotes, "C:\\Maps\\MAP_MP_COOP_x02_second\\MAP_MP_COOP_x02_second.map",
                                               "C:\\Maps\\top.txt", kTitleList, "C:\\Maps\\MAP_MP_COOP_x01\\",
                                               "C:\\Maps\\MAP_MP_COOP_x02_second\\"}));
}

// A run creates one folder level, the one before the name's last "\\"; a "/"
// after it is no folder of the run's, and the file behind it is never made.
TEST_F(RemovalTest, TheFolderARunMakesBeforeASlashGoesToo) {
    platform.AddFile(kArchive, WriteBig4({{"data\\maps\\official\\nn\\deeper/x.map", ToBytes("never written")}}));
    const std::vector<std::string> before = Scene();
    RecordingHost host(platform, kArchive, kMaps);
    EXPECT_THROW(ExtractionRun(platform, host).Run(), Error);
    ASSERT_TRUE(platform.HasFolder("C:\\Maps\\nn"));

    Removal removal(platform, kArchive, kMaps);
    removal.CarryOut();
    EXPECT_FALSE(platform.HasFolder("C:\\Maps\\nn"));
    EXPECT_EQ(Scene(), before);
    EXPECT_EQ(StateOf(removal, "C:\\Maps\\nn\\"), State::Removed);
}

// Each folder is listed once, however many files it holds: a listing per
// file makes a removal's time grow with the square of its entries.
TEST(RemovalListings, EachFolderIsListedOnce) {
    class CountingPlatform : public MemoryPlatform {
    public:
        int listings = 0;
        std::vector<std::string> NamesIn(FolderHandle folder, std::string_view prefix) override {
            ++listings;
            return MemoryPlatform::NamesIn(folder, prefix);
        }
    };
    CountingPlatform counting;
    std::vector<Big4Entry> entries;
    for (int i = 0; i < 40; ++i)
        entries.push_back({"data\\maps\\official\\camp_a\\" + std::to_string(i) + ".txt", ToBytes("a")});
    counting.AddFile(kArchive, WriteBig4(entries));
    counting.AddFolder(kMaps);
    RecordingHost host(counting, kArchive, kMaps);
    ASSERT_EQ(ExtractionRun(counting, host).Run(), RunOutcome::Done);
    counting.listings = 0;
    Removal removal(counting, kArchive, kMaps);
    removal.CarryOut();
    EXPECT_EQ(counting.listings, 3) << "the maps folder, the map's and the archive's";
    EXPECT_FALSE(counting.HasFolder("C:\\Maps\\MAP_MP_COOP_a"));
}

// Two entries name one folder in different case: the run writes both into
// the folder the first made, and the removal empties it and takes it too
// (the whole-run fuzz target's finding, a seed of its corpus now).
TEST_F(RemovalTest, AFolderNamedInTwoCasesIsOneFolder) {
    platform.AddFile(kArchive, WriteBig4({{"data\\maps\\official\\camp_s00\\a.map", ToBytes("a")},
                                          {"data\\maps\\official\\camp_S00\\b.map", ToBytes("b")}}));
    const std::vector<std::string> before = Scene();
    Extract();
    ASSERT_EQ(platform.FileText("C:\\Maps\\MAP_MP_COOP_s00\\b.map"), "b");

    Removal removal(platform, kArchive, kMaps);
    EXPECT_EQ(StateOf(removal, "C:\\Maps\\MAP_MP_COOP_s00\\"), State::Removable);
    EXPECT_EQ(removal.Items().size(), 4u) << "two files, the list, one folder";
    removal.CarryOut();
    EXPECT_EQ(Scene(), before);
}

// Nothing is deleted until the whole archive has been read: one that is cut
// short fails as a run fails, and every file stays.
TEST_F(RemovalTest, AnArchiveThatCannotBeReadWholeChangesNothing) {
    Extract();
    const std::vector<std::uint8_t> archive = WriteBig4(kEntries);
    platform.AddFile(kArchive, std::vector<std::uint8_t>(archive.begin(), archive.end() - 3));
    platform.AddFile("C:\\game\\Data\\other.big", "not an archive");
    const std::vector<std::string> before = Scene();
    try {
        Removal removal(platform, kArchive, kMaps);
        ADD_FAILURE() << "a cut archive was read";
    } catch (const Error& error) {
        EXPECT_EQ(error.Message(), "Read beyond end of file");
    }
    EXPECT_EQ(Scene(), before);
    EXPECT_EQ(platform.PagesKept(), 0u);

    EXPECT_EQ(Removal(platform, "C:\\game\\Data\\other.big", kMaps).Outcome(), RunOutcome::NotBig4);
    EXPECT_EQ(Removal(platform, "C:\\game\\Data\\missing.big", kMaps).Outcome(), RunOutcome::ArchiveNotFound);
    EXPECT_EQ(Scene(), before);
}

// A map the player edited, a file in use and a title list of another list
// stay; the folder that holds what stays stays too.
TEST_F(RemovalTest, WhatIsNotWhatTheRunWroteStays) {
    Extract();
    platform.AddFile(kMap, "the player edited this map");
    platform.AddFile(kTitleList, "an older list");
    const FileHandle held = platform.OpenRead("C:\\Maps\\MAP_MP_COOP_x02_second\\MAP_MP_COOP_x02_second.map");

    Removal removal(platform, kArchive, kMaps);
    EXPECT_EQ(StateOf(removal, kMap), State::Differs);
    EXPECT_EQ(StateOf(removal, kTitleList), State::Differs);
    EXPECT_EQ(StateOf(removal, kNotes), State::Removable);
    EXPECT_EQ(StateOf(removal, "C:\\Maps\\MAP_MP_COOP_x01\\"), State::HoldsOthers) << "it keeps the edited map";
    removal.CarryOut();
    platform.Close(held);

    EXPECT_EQ(platform.FileText(kMap), "the player edited this map");
    EXPECT_EQ(platform.FileText(kTitleList), "an older list");
    EXPECT_FALSE(platform.HasFile(kNotes));
    EXPECT_TRUE(platform.HasFolder("C:\\Maps\\MAP_MP_COOP_x01"));
    EXPECT_EQ(StateOf(removal, "C:\\Maps\\MAP_MP_COOP_x02_second\\MAP_MP_COOP_x02_second.map"), State::InUse);
    EXPECT_EQ(StateOf(removal, "C:\\Maps\\MAP_MP_COOP_x02_second\\"), State::DeleteFailed);
    EXPECT_TRUE(platform.HasFile("C:\\Maps\\MAP_MP_COOP_x02_second\\MAP_MP_COOP_x02_second.map"));
    EXPECT_EQ(platform.FileText("C:\\Maps\\MAP_MP_mine\\mine.map"), "the player's own map");
}

// A stream that stops short of what it declares leaves a file that ends in
// zeros no buffer held: they are compared as zeros, a piece at a time, and a
// file whose zeros changed stays.
TEST(RemovalOfZeros, TheZerosAStreamDidNotProduceAreComparedWithoutBeingHeld) {
    const std::string map = "C:\\Maps\\MAP_MP_COOP_big\\huge.map";
    test::Bytes edited = ToBytes(test::kAbracadabra);
    edited.resize(100000);
    edited.back() = 1;
    const struct {
        const char* what;
        test::Bytes stream;
        test::Bytes planted;  // put over the run's file, when not empty
        State found;
    } cases[] = {
        {"4 GiB declared by seven bytes", {0x90, 0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFC}, {}, State::Removable},
        {"its last zero made one", AbracadabraStream(100000), edited, State::Differs},
        {"a zero more", AbracadabraStream(99999), [&] { test::Bytes b = edited; b.back() = 0; return b; }(),
         State::Differs},
    };
    for (const auto& c : cases) {
        MemoryPlatform scene;
        scene.AddFile(kArchive, WriteBig4({{"data\\maps\\official\\camp_big\\huge.map", c.stream}}));
        scene.AddFolder(kMaps);
        RecordingHost host(scene, kArchive, kMaps);
        ASSERT_EQ(ExtractionRun(scene, host).Run(), RunOutcome::Done) << c.what;
        if (!c.planted.empty()) scene.AddFile(map, c.planted);

        Removal removal(scene, kArchive, kMaps);
        ASSERT_EQ(removal.Items().front().path, map) << c.what;
        EXPECT_EQ(removal.Items().front().state, c.found) << c.what;
        removal.CarryOut();
        EXPECT_EQ(scene.HasFile(map), c.found != State::Removable) << c.what;
        EXPECT_LT(scene.PeakPagesInUse(), 64u << 10) << c.what;
    }
}

// A file changed in place while the question is open (the same file, other
// bytes) stays: each is read once more through the handle that deletes it,
// the zeros that a stream did not produce and the title list included.
TEST_F(RemovalTest, AFileChangedSinceTheQuestionStays) {
    const std::string map = "C:\\Maps\\MAP_MP_COOP_big\\huge.map";
    const struct {
        const char* what;
        std::string path;
        std::function<void(test::Bytes&)> edit;
        State after;
    } cases[] = {
        {"unchanged", map, [](test::Bytes&) {}, State::Removed},
        {"a byte the stream produced", map, [](test::Bytes& b) { b[3] ^= 1; }, State::Differs},
        {"a zero it did not produce", map, [](test::Bytes& b) { b.back() = 1; }, State::Differs},
        {"cut short by a byte", map, [](test::Bytes& b) { b.pop_back(); }, State::Differs},
        {"the title list", kTitleList, [](test::Bytes& b) { b[0] ^= 1; }, State::Differs},
    };
    for (const auto& c : cases) {
        MemoryPlatform scene;
        scene.AddFile(kArchive, WriteBig4({{"data\\maps\\official\\camp_big\\huge.map", AbracadabraStream(100000)}}));
        scene.AddFolder(kMaps);
        RecordingHost host(scene, kArchive, kMaps);
        ASSERT_EQ(ExtractionRun(scene, host).Run(), RunOutcome::Done) << c.what;
        Removal removal(scene, kArchive, kMaps);
        ASSERT_EQ(StateOf(removal, c.path), State::Removable) << c.what;

        test::Bytes edited = scene.FileBytes(c.path);
        c.edit(edited);
        scene.AddFile(c.path, edited);  // in place: the same file
        removal.CarryOut();
        EXPECT_EQ(StateOf(removal, c.path), c.after) << c.what;
        EXPECT_EQ(scene.HasFile(c.path), c.after != State::Removed) << c.what;
        if (c.after != State::Removed) {
            EXPECT_EQ(scene.FileBytes(c.path), edited) << c.what;
        }
        EXPECT_EQ(scene.HasFolder("C:\\Maps\\MAP_MP_COOP_big"), c.after != State::Removed && c.path == map) << c.what;
    }
}

// Every item that stays says why in a state of its own, found when the files
// are compared or when the deletion is refused; the rest goes.
TEST_F(RemovalTest, EachItemThatStaysSaysWhyInAStateOfItsOwn) {
    const std::string second = "C:\\Maps\\MAP_MP_COOP_x02_second\\MAP_MP_COOP_x02_second.map";
    const std::string top = "C:\\Maps\\top.txt";
    const struct {
        const char* what;
        std::string path;
        std::function<void(MemoryPlatform&)> before;  // before the files are compared
        std::function<void(MemoryPlatform&)> between;  // between the comparison and the deletion
        State found;
        State after;
    } cases[] = {
        {"edited", kMap, [](MemoryPlatform& p) { p.AddFile(kMap, "edited"); }, {}, State::Differs, State::Differs},
        {"held, not shared", kMap, [](MemoryPlatform& p) { p.LockFile(kMap); }, {}, State::InUse, State::InUse},
        {"unreadable", kMap,
         [](MemoryPlatform& p) { p.InjectFault(Fault{.op = Op::OpenRead, .pathContains = kMap}); }, {},
         State::Unreadable, State::Unreadable},
        {"a folder where the file goes", top,
         [&top](MemoryPlatform& p) {
             p.DeleteEntry(top);
             p.AddFolder(top);
             p.AddFile(top + "\\inside.txt", "the player's");
         },
         {}, State::NotAFile, State::NotAFile},
        {"held when it is deleted", second, {}, [&second](MemoryPlatform& p) { p.OpenRead(second); },
         State::Removable, State::InUse},
        {"read-only when it is deleted", second, {}, [&second](MemoryPlatform& p) { p.SetReadOnly(second); },
         State::Removable, State::DeleteFailed},
        {"gone when it is deleted", second, {}, [&second](MemoryPlatform& p) { p.DeleteEntry(second); },
         State::Removable, State::Removed},
        {"a folder that holds the player's file", "C:\\Maps\\MAP_MP_COOP_x01\\",
         [](MemoryPlatform& p) { p.AddFile("C:\\Maps\\MAP_MP_COOP_x01\\mine.txt", "the player's"); }, {},
         State::HoldsOthers, State::HoldsOthers},
        {"a folder another program holds open when it is deleted", "C:\\Maps\\MAP_MP_COOP_x01\\", {},
         [](MemoryPlatform& p) { p.OpenFolder("C:\\Maps\\MAP_MP_COOP_x01"); }, State::Removable,
         State::DeleteFailed},
    };
    for (const auto& c : cases) {
        MemoryPlatform scene;
        scene.AddFile(kArchive, WriteBig4(kEntries));
        scene.AddFolder(kMaps);
        RecordingHost host(scene, kArchive, kMaps);
        ASSERT_EQ(ExtractionRun(scene, host).Run(), RunOutcome::Done);
        if (c.before) c.before(scene);
        Removal removal(scene, kArchive, kMaps);
        std::size_t kept = 0;
        bool listed = false;
        for (const RemovalItem& item : removal.Items()) {
            if (item.path == c.path) {
                listed = true;
                EXPECT_EQ(item.state, c.found) << c.what;
            } else if (item.state != State::Removable) {
                ++kept;
            }
        }
        EXPECT_TRUE(listed) << c.what;
        if (c.between) c.between(scene);
        removal.CarryOut();
        for (const RemovalItem& item : removal.Items()) {
            if (item.path == c.path) {
                EXPECT_EQ(item.state, c.after) << c.what;
            }
        }
        // At most the folder of what stays stays with it.
        EXPECT_LE(kept, 1u) << c.what;
    }
}

// Stands in for Windows' "runas" with the removal's mode: records what it
// was asked and, past the protection, deletes mod.str as an administrator
// when it "runs".
class FakeElevation : public ElevatedStarter {
public:
    FakeElevation(MemoryPlatform& platform, int outcome, bool deletes)
        : platform_(platform), outcome_(outcome), deletes_(deletes) {}
    int RunElevated(const std::string& parameters) override {
        asked.push_back(parameters);
        if (deletes_) platform_.DeleteEntry(kTitleList);
        return outcome_;
    }
    std::vector<std::string> asked;

private:
    MemoryPlatform& platform_;
    int outcome_;
    bool deletes_;
};

// mod.str in a folder only an administrator may change: the elevated mode
// deletes it, and it counts only once it is gone.
TEST_F(RemovalTest, AnAdministratorsTitleListGoesThroughTheElevatedMode) {
    const struct {
        const char* what;
        bool elevated;    // this process already is
        int outcome;      // the elevated process's code, or why it did not run
        bool deletes;
        bool asks;
        State after;
    } cases[] = {
        {"deleted by the elevated mode", false, kTitleListRemoved, true, true, State::Removed},
        {"the prompt declined", false, kCancelled, false, true, State::Declined},
        {"the elevated mode denied too", false, kAccessDenied, false, true, State::DeleteFailed},
        {"a success that left the file", false, kTitleListRemoved, false, true, State::DeleteFailed},
        {"the list changed meanwhile", false, kTitleListKept, false, true, State::Differs},
        {"an elevated process asks no one", true, kTitleListRemoved, true, false, State::DeleteFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryPlatform scene;
        scene.AddFile(kArchive, WriteBig4(kEntries));
        scene.AddFolder(kMaps);
        RecordingHost host(scene, kArchive, kMaps);
        ASSERT_EQ(ExtractionRun(scene, host).Run(), RunOutcome::Done);
        scene.ProtectFolder("C:\\game");
        scene.SetElevated(c.elevated);
        FakeElevation elevation(scene, c.outcome, c.deletes);

        Removal removal(scene, kArchive, kMaps);
        EXPECT_EQ(StateOf(removal, kTitleList), State::Removable);
        removal.CarryOut(&elevation);

        EXPECT_EQ(StateOf(removal, kTitleList), c.after);
        EXPECT_EQ(scene.HasFile(kTitleList), c.after != State::Removed);
        EXPECT_EQ(elevation.asked,
                  c.asks ? std::vector<std::string>{"--remove-title-list \"C:\\game\\Data\\\\\""}
                         : std::vector<std::string>{});
        EXPECT_FALSE(scene.HasFile(kMap)) << "the maps go whatever becomes of mod.str";
    }
}

// Only finding out, as --dry-run does, changes nothing.
TEST_F(RemovalTest, FindingOutAloneChangesNothing) {
    Extract();
    const std::vector<std::string> after = Scene();
    const Removal removal(platform, kArchive, kMaps);
    EXPECT_EQ(Scene(), after);
    EXPECT_EQ(removal.Items().size(), 7u);
    for (const RemovalItem& item : removal.Items()) EXPECT_EQ(item.state, State::Removable) << item.path;
}

// What killed runs left for the files goes; the leftovers of files that no
// run over this archive writes stay.
TEST_F(RemovalTest, TheTemporaryFilesOfKilledRunsGoWithTheirFiles) {
    Extract();
    const std::string leftover = TemporaryPathFor(kMap, 5);
    const std::string listLeftover = TemporaryPathFor(kTitleList, 6);
    const std::string notOurs = TemporaryPathFor("C:\\Maps\\MAP_MP_mine\\mine.map", 7);
    for (const std::string& path : {leftover, listLeftover, notOurs}) platform.AddFile(path, "half a file");

    Removal removal(platform, kArchive, kMaps);
    EXPECT_EQ(StateOf(removal, leftover), State::Removable);
    removal.CarryOut();

    EXPECT_FALSE(platform.HasFile(leftover));
    EXPECT_FALSE(platform.HasFile(listLeftover));
    EXPECT_TRUE(platform.HasFile(notOurs));
    EXPECT_FALSE(platform.HasFolder("C:\\Maps\\MAP_MP_COOP_x01"));
}

// A first run killed in the middle of a map leaves its folder with nothing
// but the temporary file: the search covers every folder a run writes into,
// map or no map.
TEST_F(RemovalTest, LeftoversGoFromAFolderWhoseMapIsNotThereYet) {
    const std::vector<std::string> before = Scene();
    const std::string leftover = TemporaryPathFor(kMap, 5);
    platform.AddFile(leftover, "half a map");
    const std::string listLeftover = TemporaryPathFor(kTitleList, 6);
    platform.AddFile(listLeftover, "half a list");

    Removal removal(platform, kArchive, kMaps);
    EXPECT_EQ(StateOf(removal, leftover), State::Removable);
    EXPECT_EQ(StateOf(removal, listLeftover), State::Removable);
    EXPECT_EQ(StateOf(removal, "C:\\Maps\\MAP_MP_COOP_x01\\"), State::Removable);
    removal.CarryOut();
    EXPECT_EQ(Scene(), before);
}

// An entry named as a temporary file of another is an output: compared with
// its bytes, and kept when the player changed it, not swept as a leftover.
TEST_F(RemovalTest, AnOutputOfATemporaryNamesShapeIsComparedAsAnOutput) {
    const std::string named = TemporaryPathFor(kMap, 1);
    std::vector<Big4Entry> entries = kEntries;
    entries.insert(entries.begin(),
                   {"data\\maps\\official\\camp_x01\\" + named.substr(named.rfind('\\') + 1), ToBytes("an entry")});
    platform.AddFile(kArchive, WriteBig4(entries));
    Extract();
    ASSERT_EQ(platform.FileText(named), "an entry");
    platform.AddFile(named, "the player changed it");

    Removal removal(platform, kArchive, kMaps);
    EXPECT_EQ(std::count_if(removal.Items().begin(), removal.Items().end(),
                            [&named](const RemovalItem& item) { return item.path == named; }),
              1);
    EXPECT_EQ(StateOf(removal, named), State::Differs);
    removal.CarryOut();
    EXPECT_EQ(platform.FileText(named), "the player changed it");
    EXPECT_FALSE(platform.HasFile(kMap));
}

// Links above the maps folder and the game's Data folder, and at them, are
// the player's setup and are followed; one at a folder of the run inside the
// maps folder is not, and what it leads to stays.
TEST_F(RemovalTest, LinksCountOnlyWhereTheyAreNotThePlayersSetup) {
    const struct {
        const char* what;
        std::function<void(MemoryPlatform&)> scene;
        std::string archive;
        std::string maps;
        std::vector<std::string> links;  // the items kept as links; every other one goes
        std::vector<std::string> stays;  // files that stay, where the links lead
        std::function<void(MemoryPlatform&)> afterRun = {};
    } cases[] = {
        {"a link above the game folder and above the maps folder",
         [](MemoryPlatform& p) {
             p.AddFile("C:\\real\\game\\Data\\MapsCampaign.big", WriteBig4(kEntries));
             p.AddFolder("C:\\real\\Maps");
             p.AddLink("C:\\lib", "C:\\real");
         },
         "C:\\lib\\game\\Data\\MapsCampaign.big", "C:\\lib\\Maps\\", {}, {}},
        {"Data itself a link",
         [](MemoryPlatform& p) {
             p.AddFile("C:\\store\\Data\\MapsCampaign.big", WriteBig4(kEntries));
             p.AddFolder("C:\\game");
             p.AddLink("C:\\game\\Data", "C:\\store\\Data");
             p.AddFolder(kMaps);
         },
         // The archive is read through it, and the run writes the list beside
         // the archive it read: the removal takes it back from there.
         kArchive, kMaps, {}, {}},
        {"a folder of the run moved outside after the run, a link to it in its place",
         [](MemoryPlatform& p) {
             p.AddFile(kArchive, WriteBig4(kEntries));
             p.AddFolder("C:\\outside");
             p.AddFolder(kMaps);
         },
         kArchive, kMaps, {kMap, kNotes, "C:\\Maps\\MAP_MP_COOP_x01\\"},
         {"C:\\outside\\x01\\MAP_MP_COOP_x01.map", "C:\\outside\\x01\\notes.txt"},
         [](MemoryPlatform& p) {
             p.MoveFolder("C:\\Maps\\MAP_MP_COOP_x01", "C:\\outside\\x01");
             p.AddLink("C:\\Maps\\MAP_MP_COOP_x01", "C:\\outside\\x01");
         }},
    };
    for (const auto& c : cases) {
        MemoryPlatform scene;
        c.scene(scene);
        RecordingHost host(scene, c.archive, c.maps);
        ASSERT_EQ(ExtractionRun(scene, host).Run(), RunOutcome::Done) << c.what;
        if (c.afterRun) c.afterRun(scene);
        Removal removal(scene, c.archive, c.maps);
        removal.CarryOut();
        std::vector<std::string> links;
        for (const RemovalItem& item : removal.Items()) {
            if (item.state == State::Link) {
                links.push_back(item.path);
            } else {
                EXPECT_EQ(item.state, State::Removed) << c.what << ": " << item.path;
            }
        }
        EXPECT_EQ(links, c.links) << c.what;
        std::vector<std::string> files;
        for (const std::string& path : scene.FilePaths())
            if (path.find("MapsCampaign.big") == std::string::npos) files.push_back(path);
        EXPECT_EQ(files, c.stays) << c.what;
    }
}

// Two entries with one output path: the run leaves the later one's bytes,
// and that is what counts.
TEST_F(RemovalTest, TheLastEntryThatWritesAPathDecides) {
    std::vector<Big4Entry> twice = kEntries;
    twice.push_back({"data\\maps\\official\\top.txt", ToBytes("written last")});
    platform.AddFile(kArchive, WriteBig4(twice));
    Extract();
    ASSERT_EQ(platform.FileText("C:\\Maps\\top.txt"), "written last");
    EXPECT_EQ(StateOf(Removal(platform, kArchive, kMaps), "C:\\Maps\\top.txt"), State::Removable);
    platform.AddFile("C:\\Maps\\top.txt", "right in the maps folder");
    EXPECT_EQ(StateOf(Removal(platform, kArchive, kMaps), "C:\\Maps\\top.txt"), State::Differs);
}

// The window and quarnel-extract read the one table: every state that keeps
// an item has a reason of its own, and the states that let it go have none.
TEST(KeptReason, EachStateThatKeepsAnItemHasAReasonOfItsOwn) {
    std::vector<std::string> reasons;
    for (const State state : {State::Differs, State::Link, State::NotAFile, State::InUse, State::Unreadable,
                              State::HoldsOthers, State::DeleteFailed, State::Declined}) {
        ASSERT_NE(KeptReason(state), nullptr) << static_cast<int>(state);
        EXPECT_EQ(std::count(reasons.begin(), reasons.end(), KeptReason(state)), 0) << KeptReason(state);
        reasons.emplace_back(KeptReason(state));
    }
    EXPECT_EQ(KeptReason(State::Removable), nullptr);
    EXPECT_EQ(KeptReason(State::Removed), nullptr);
}

}  // namespace
}  // namespace quarnel
