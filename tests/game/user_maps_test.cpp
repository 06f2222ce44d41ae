// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// What the game's key says of the user maps, in the words the window's
// trace and quarnel-extract --list both use.
#include "game/user_maps.h"

#include <gtest/gtest.h>

#include <string>

namespace quarnel {
namespace {

MachineValue Text(std::string text) { return {.type = MachineValue::Type::Text, .text = std::move(text), .number = 0}; }
MachineValue Number(std::uint32_t number) { return {.type = MachineValue::Type::Number, .text = {}, .number = number}; }
const MachineValue kMissing{};
const MachineValue kOther{.type = MachineValue::Type::Other, .text = {}, .number = 0};

TEST(UserDataFolder, APlainFolderNameIsTakenAndAnythingElseFallsBack) {
    const struct {
        MachineValue value;
        const char* line;
    } cases[] = {
        {kMissing, "User data folder: \"Red Alert 3\" (no UserDataLeafName)"},
        {Text("Red Alert 3"), "User data folder: \"Red Alert 3\" (UserDataLeafName)"},
        {Text("RA3 Uprising"), "User data folder: \"RA3 Uprising\" (UserDataLeafName)"},
        {Text("\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0"), "User data folder: \"\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0\" (UserDataLeafName)"},
        {Text(".hidden"), "User data folder: \".hidden\" (UserDataLeafName)"},
        {Text(""), "User data folder: \"Red Alert 3\" (UserDataLeafName \"\" is not a plain folder name)"},
        {Text("."), "User data folder: \"Red Alert 3\" (UserDataLeafName \".\" is not a plain folder name)"},
        {Text(".."), "User data folder: \"Red Alert 3\" (UserDataLeafName \"..\" is not a plain folder name)"},
        {Text("..\\Windows"),
         "User data folder: \"Red Alert 3\" (UserDataLeafName \"..\\Windows\" is not a plain folder name)"},
        {Text("a/b"), "User data folder: \"Red Alert 3\" (UserDataLeafName \"a/b\" is not a plain folder name)"},
        {Text("C:x"), "User data folder: \"Red Alert 3\" (UserDataLeafName \"C:x\" is not a plain folder name)"},
        {Text("RA3?"), "User data folder: \"Red Alert 3\" (UserDataLeafName \"RA3?\" is not a plain folder name)"},
        {Text("RA3."), "User data folder: \"Red Alert 3\" (UserDataLeafName \"RA3.\" is not a plain folder name)"},
        {Text("RA3 "), "User data folder: \"Red Alert 3\" (UserDataLeafName \"RA3 \" is not a plain folder name)"},
        {Number(1), "User data folder: \"Red Alert 3\" (UserDataLeafName is not text)"},
        {kOther, "User data folder: \"Red Alert 3\" (UserDataLeafName is not text)"},
    };
    for (const auto& c : cases) EXPECT_EQ(UserDataFolderLine(ChooseUserDataFolder(c.value)), c.line) << c.line;
    EXPECT_EQ(ChooseUserDataFolder(Text("RA3 Uprising")).name, "RA3 Uprising");
    EXPECT_EQ(ChooseUserDataFolder(Text("..")).name, "Red Alert 3");
}

TEST(UseLocalUserMaps, TheNumberOrWhyThereIsNoneAndTheMisspeltValueWhenThere) {
    const struct {
        MachineValue value;
        MachineValue misspelt;
        const char* line;
    } cases[] = {
        {Number(0), kMissing, "UseLocalUserMaps: 0"},
        {Number(1), kMissing, "UseLocalUserMaps: 1"},
        {Number(0xFFFFFFFF), kMissing, "UseLocalUserMaps: 4294967295"},
        {kMissing, kMissing, "UseLocalUserMaps: missing"},
        {Text("0"), kMissing, "UseLocalUserMaps: not a number"},
        {kOther, kMissing, "UseLocalUserMaps: not a number"},
        {kMissing, Number(0), "UseLocalUserMaps: missing; UseLocalUserMap (so spelt): 0"},
        {Number(1), Text("x"), "UseLocalUserMaps: 1; UseLocalUserMap (so spelt): not a number"},
    };
    for (const auto& c : cases) EXPECT_EQ(UseLocalUserMapsLine(c.value, c.misspelt), c.line);
}

}  // namespace
}  // namespace quarnel
