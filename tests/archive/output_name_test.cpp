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
        {"data\\other\\camp_x01_sample.ini", "C:\\Maps\\", "data\\other\\MAP_MP_COOP_x01_sample.ini"},
        // Inserted texts keep their own case, the rest the entry's.
        {"DATA\\MAPS\\OFFICIAL\\CAMP_X01\\Readme.TXT", "C:\\Maps\\", "C:\\Maps\\MAP_MP_COOP_X01\\Readme.TXT"},
        // The maps folder's own "\camp_" is replaced too.
        {"data\\maps\\official\\a.txt", "D:\\Games\\Camp_Stuff\\", "D:\\Games\\MAP_MP_COOP_Stuff\\a.txt"},
        // A folder without its final backslash gets one.
        {"data\\maps\\official\\camp_x\\a.map", "C:\\Maps", "C:\\Maps\\MAP_MP_COOP_x\\a.map"},
        {"data\\maps\\official\\a.txt", "", "a.txt"},
        // UTF-8 names and folders. "表" ends in the byte 0x5C in code page 932,
        // where a byte-wise look at ANSI text took it for the backslash.
        {"data\\maps\\official\\camp_x\\a.map", "C:\\マップ表", "C:\\マップ表\\MAP_MP_COOP_x\\a.map"},
        {"data\\maps\\official\\camp_Иван\\Ñ.map", "C:\\Maps\\", "C:\\Maps\\MAP_MP_COOP_Иван\\Ñ.map"},
        // Every occurrence of both patterns, and matches do not overlap.
        {"data\\maps\\official\\data\\maps\\official\\x", "M:\\", "M:\\M:\\x"},
        {"x\\camp_camp_\\camp_\\camp_", "C:\\", "x\\MAP_MP_COOP_camp_\\MAP_MP_COOP_\\MAP_MP_COOP_"},
        {"x\\camp_\\camp_a", "C:\\", "x\\MAP_MP_COOP_\\MAP_MP_COOP_a"},
        // No pattern: unchanged.
        {"notes\\campaign.txt", "C:\\Maps\\", "notes\\campaign.txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(MakeOutputName(c.name, c.maps), c.expected) << c.name << " in " << c.maps;
}

TEST(PlainRelativePathTest, RefusesRootsDrivesAndParentComponents) {
    const struct {
        const char* name;
        bool plain;
    } cases[] = {
        {"data\\maps\\official\\a.map", true},
        {"a..b\\...\\c..", true},  // only ".." itself is a parent component
        {"", true},
        {"\\windows\\a.txt", false},
        {"/etc/a.txt", false},
        {"C:evil.txt", false},
        {"data\\maps:stream", false},
        {"..", false},
        {"..\\a.txt", false},
        {"data\\..\\..\\a.txt", false},
        {"data/../a.txt", false},
        {"data\\..", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsPlainRelativePath(c.name), c.plain) << c.name;
}

}  // namespace
}  // namespace quarnel
