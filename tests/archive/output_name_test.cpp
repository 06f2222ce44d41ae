// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/output_name.h"

#include <gtest/gtest.h>

namespace quarnel {
namespace {

TEST(MakeOutputNameTest, MapsThePrefixAndEveryCampFolderIgnoringCase) {
    const struct {
        const char* name;
        const char* maps;
        const char* expected;
    } cases[] = {
        {"data\\maps\\official\\camp_x01_sample\\camp_x01_sample.map", "C:\\Maps\\",
         "C:\\Maps\\MAP_MP_COOP_x01_sample\\MAP_MP_COOP_x01_sample.map"},
        {"Data\\Maps\\Official\\Camp_x01_sample\\notes.txt", "C:\\Maps\\", "C:\\Maps\\MAP_MP_COOP_x01_sample\\notes.txt"},
        {"data\\maps\\official\\misc\\readme.txt", "C:\\Maps\\", "C:\\Maps\\misc\\readme.txt"},
        // A name outside the prefix keeps its path: it is only traced, never written.
        {"data\\other\\camp_x01_sample.ini", "C:\\Maps\\", "data\\other\\MAP_MP_COOP_x01_sample.ini"},
        // Inserted texts keep their own case, the rest the entry's.
        {"DATA\\MAPS\\OFFICIAL\\CAMP_X01\\Readme.TXT", "C:\\Maps\\", "C:\\Maps\\MAP_MP_COOP_X01\\Readme.TXT"},
        // The maps folder is the player's: its own "\camp_" stays, and the
        // entry's first folder is renamed all the same.
        {"data\\maps\\official\\a.txt", "D:\\Games\\Camp_Stuff\\", "D:\\Games\\Camp_Stuff\\a.txt"},
        {"data\\maps\\official\\camp_s01\\camp_s01.map", "/tmp/camp_x/Maps",
         "/tmp/camp_x/Maps\\MAP_MP_COOP_s01\\MAP_MP_COOP_s01.map"},
        {"data\\maps\\official\\camp_s01\\a.map", "C:\\camp_", "C:\\camp_\\MAP_MP_COOP_s01\\a.map"},
        // A folder without its final backslash gets one.
        {"data\\maps\\official\\camp_x\\a.map", "C:\\Maps", "C:\\Maps\\MAP_MP_COOP_x\\a.map"},
        {"data\\maps\\official\\a.txt", "", "a.txt"},
        // UTF-8 names and folders. "表" ends in the byte 0x5C in code page 932,
        // where a byte-wise look at ANSI text took it for the backslash.
        {"data\\maps\\official\\camp_x\\a.map", "C:\\マップ表", "C:\\マップ表\\MAP_MP_COOP_x\\a.map"},
        {"data\\maps\\official\\camp_Иван\\Ñ.map", "C:\\Maps\\", "C:\\Maps\\MAP_MP_COOP_Иван\\Ñ.map"},
        // The prefix only at the start; every "\camp_", and matches do not overlap.
        {"data\\maps\\official\\data\\maps\\official\\x", "M:\\", "M:\\data\\maps\\official\\x"},
        {"x\\data\\maps\\official\\y", "M:\\", "x\\data\\maps\\official\\y"},
        {"x\\camp_camp_\\camp_\\camp_", "C:\\", "x\\MAP_MP_COOP_camp_\\MAP_MP_COOP_\\MAP_MP_COOP_"},
        {"x\\camp_\\camp_a", "C:\\", "x\\MAP_MP_COOP_\\MAP_MP_COOP_a"},
        // No pattern: unchanged.
        {"notes\\campaign.txt", "C:\\Maps\\", "notes\\campaign.txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(MakeOutputName(c.name, c.maps), c.expected) << c.name << " in " << c.maps;
}

TEST(PlainRelativePathTest, RefusesRootsDrivesParentsAndNamesWindowsWouldRewrite) {
    const struct {
        const char* path;
        bool plain;
    } cases[] = {
        {"data\\maps\\official\\a.map", true},
        {"camp_x01\\camp_x01.map", true},
        {"a..b\\.hidden\\c..d", true},  // dots inside a name, or leading, change nothing
        {"CONSOLE.map", true},
        {"com10.txt", true},
        {"lpt0", true},
        {"nul_x\\aux_y.map", true},
        {"a/b.map", true},
        {"", false},
        {"\\windows\\a.txt", false},
        {"/etc/a.txt", false},
        {"C:evil.txt", false},
        {"maps:stream", false},
        {"..", false},
        {"..\\a.txt", false},
        {"x\\..\\..\\a.txt", false},
        {"x/../a.txt", false},
        {"x\\..", false},
        {".\\x", false},
        {"x\\.", false},
        {"...\\x", false},
        {"a.\\x", false},
        {"a \\x", false},
        {"x.map.", false},
        {"x.map ", false},
        {"x\\\\y", false},  // an empty component
        {"x\\", false},      // names a folder, not a file
        {"x/", false},
        {"NUL", false},
        {"nul.map", false},
        {"camp_x\\NUL.map", false},
        {"Con", false},
        {"prn.txt", false},
        {"aux\\x.map", false},
        {"com1.txt.bak", false},
        {"COM9", false},
        {"lpt1", false},
        {"LPT9.map", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsPlainRelativePath(c.path), c.plain) << c.path;
}

// Only what begins with the prefix, in any case, and is plain behind it.
TEST(WrittenIntoMapsFolderTest, TakesOnlyPlainNamesUnderTheOfficialMapsFolder) {
    const struct {
        const char* name;
        bool written;
    } cases[] = {
        {"data\\maps\\official\\camp_x01\\camp_x01.map", true},
        {"DATA\\Maps\\OFFICIAL\\readme.txt", true},
        {".bashrc", false},
        {".config\\autostart\\evil.desktop", false},
        {"sub\\x", false},
        {".\\x", false},
        {"data\\other\\camp_x.ini", false},
        {"..data\\maps\\official\\x", false},
        {"x\\data\\maps\\official\\x", false},
        {"data/maps/official/x", false},
        {"data\\maps\\official", false},
        {"data\\maps\\official\\", false},
        {"data\\maps\\official\\...\\x", false},
        {"data\\maps\\official\\a.\\x", false},
        {"data\\maps\\official\\a \\x", false},
        {"data\\maps\\official\\camp_x\\NUL.map", false},
        {"data\\maps\\official\\..\\x", false},
        {"data\\maps\\official\\\\x", false},
        {"data\\maps\\official\\/x", false},
        {"data\\maps\\official\\C:x", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsWrittenIntoMapsFolder(c.name), c.written) << c.name;
}

}  // namespace
}  // namespace quarnel
