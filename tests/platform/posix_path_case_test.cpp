// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Names found regardless of letter case, as Wine finds them, against a real
// temporary folder.
#include "platform/posix_path_case.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/posix_platform.h"
#include "support/held_paths.h"
#include "support/process.h"
#include "support/whole_write.h"

namespace quarnel {
namespace {

namespace fs = std::filesystem;

class PathCaseTest : public ::testing::Test {
protected:
    void MakeFile(const std::string& relative, const std::string& text = "x") {
        fs::create_directories(fs::path(dir_ + "/" + relative).parent_path());
        std::ofstream(dir_ + "/" + relative) << text;
    }

    std::set<std::string> Names(const std::string& relative) const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_ + "/" + relative)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    test::TempDir temp_;
    const std::string dir_ = temp_.Path().string();
};

TEST_F(PathCaseTest, EachMissingComponentTakesTheCaseOnDiskAndTheRestStaysAsGiven) {
    MakeFile("Game/data/mapscampaign.big");
    MakeFile("Game/Data2/exact.big");
    MakeFile("Game/Maps/a");
    MakeFile("Game/maps/b");
    MakeFile("Game/MAPS_old/c");
    MakeFile("Game/mAPS/d");
    const struct {
        const char* asked;
        const char* expected;
    } cases[] = {
        {"Game/Data/MapsCampaign.big", "Game/data/mapscampaign.big"},
        {"GAME/DATA2/EXACT.BIG", "Game/Data2/exact.big"},
        // An exact match wins over every other spelling.
        {"Game/maps/b", "Game/maps/b"},
        {"Game/Maps/a", "Game/Maps/a"},
        // Of several inexact ones, the smallest name in byte order.
        {"game/MaPs/x", "Game/Maps/x"},
        // Not a prefix match: MAPS_old is no spelling of "maps_".
        {"Game/Maps_/c", "Game/Maps_/c"},
        // The first component that matches nothing ends the matching.
        {"Game/New/data/MapsCampaign.big", "Game/New/data/MapsCampaign.big"},
        {"game/data/", "Game/data/"},
        {"Game/data/../DATA/mapscampaign.BIG", "Game/data/../data/mapscampaign.big"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MatchExistingCase(dir_ + "/" + c.asked), dir_ + "/" + c.expected) << c.asked;
    }
}

TEST_F(PathCaseTest, RelativePathsMatchFromTheCurrentFolder) {
    MakeFile("Data/MapsCampaign.big");
    const fs::path before = fs::current_path();
    fs::current_path(dir_);
    const std::string matched = MatchExistingCase("data/mapscampaign.big");
    fs::current_path(before);
    EXPECT_EQ(matched, "Data/MapsCampaign.big");
}

// The platform's every door to the file system goes through the rule, but
// the calls that create a name.
TEST_F(PathCaseTest, ThePlatformOpensCreatesAndTestsThroughTheRule) {
    MakeFile("Install/data/mapscampaign.big", "BIG4");
    MakeFile("Maps/map_mp_coop_a01/map_mp_coop_a01.map", "old map");
    PosixPlatform platform;
    const std::string maps = dir_ + "\\maps";

    EXPECT_EQ(platform.KindOf(dir_ + "\\Install\\Data\\MapsCampaign.big"), EntryKind::File);
    EXPECT_EQ(platform.KindOf(maps + "\\MAP_MP_COOP_a01\\"), EntryKind::Folder);
    EXPECT_EQ(platform.KindOf(maps + "\\MAP_MP_COOP_a02"), EntryKind::Missing);
    EXPECT_GT(platform.FreeBytes(dir_ + "\\MAPS\\"), 0);
    FileHandle archive = platform.OpenRead(dir_ + "\\Install\\Data\\MapsCampaign.big");
    char magic[4];
    platform.Read(archive, magic, 4);
    platform.Close(archive);
    EXPECT_EQ(std::string(magic, 4), "BIG4");

    // A name to create is taken as spelt: a file written whole finds the
    // spelling of its target in its folder's listing first.
    test::WriteWhole(platform, maps + "\\MAP_MP_COOP_a01\\MAP_MP_COOP_a01.map", "new map", 7, ShareMode::None);
    platform.Close(test::CreateNewAt(platform, maps + "\\MAP_MP_COOP_a01\\MAP_MP_COOP_a01.tga", ShareMode::None));
    EXPECT_TRUE(test::CreateFolderAt(platform, maps + "\\MAP_MP_COOP_a02"));

    EXPECT_EQ(Names("Maps"), (std::set<std::string>{"map_mp_coop_a01", "MAP_MP_COOP_a02"}));
    EXPECT_EQ(Names("Maps/map_mp_coop_a01"), (std::set<std::string>{"map_mp_coop_a01.map", "MAP_MP_COOP_a01.tga"}));
    std::ifstream in(dir_ + "/Maps/map_mp_coop_a01/map_mp_coop_a01.map");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new map");
}

}  // namespace
}  // namespace quarnel
