// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The archive's default path from the game's "Install Dir" value, which some
// editions write without the folder's final backslash.
#include "app/install_dir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/error.h"

namespace quarnel {
namespace {

// The key missing leaves the field as it is; a value of the wrong type is the
// error box of the window's start.
TEST(InstallDirFolder, TakesTextOrNothingAndRefusesAnyOtherType) {
    using Type = MachineValue::Type;
    const struct {
        const char* what;
        std::optional<MachineValue> value;
        std::optional<std::string> folder;
        bool refused;
    } cases[] = {
        {"no key", std::nullopt, std::nullopt, false},
        {"no value", MachineValue{}, "", false},
        {"text", MachineValue{.type = Type::Text, .text = "D:\\Games\\RA3\\", .number = 0}, "D:\\Games\\RA3\\",
         false},
        {"a number", MachineValue{.type = Type::Number, .text = {}, .number = 1}, std::nullopt, true},
        {"another type", MachineValue{.type = Type::Other, .text = {}, .number = 0}, std::nullopt, true},
    };
    for (const auto& c : cases) {
        try {
            EXPECT_EQ(InstallDirFolder(c.value), c.folder) << c.what;
            EXPECT_FALSE(c.refused) << c.what;
        } catch (const Error& e) {
            EXPECT_TRUE(c.refused) << c.what;
            EXPECT_EQ(e.Message(), "Invalid data type for 'Install Dir'") << c.what;
            EXPECT_FALSE(e.IsIoFailure()) << c.what;
        }
    }
}

TEST(ArchivePathInInstallDir, AddsTheSeparatorOnlyWhereItIsMissing) {
    const struct {
        const char* what;
        std::string installDir;
        std::string archive;
    } cases[] = {
        {"value with its backslash: the path it always gave", "C:\\Program Files (x86)\\Red Alert 3\\",
         "C:\\Program Files (x86)\\Red Alert 3\\Data\\MapsCampaign.big"},
        {"value without it", "C:\\Program Files (x86)\\Red Alert 3",
         "C:\\Program Files (x86)\\Red Alert 3\\Data\\MapsCampaign.big"},
        {"drive root", "D:\\", "D:\\Data\\MapsCampaign.big"},
        {"empty value: relative to the working folder", "", "Data\\MapsCampaign.big"},
        // In code page 932 the last byte of "表" is 0x5C; in UTF-8 it is not a
        // backslash, so one is added.
        {"folder ending in a character beyond ASCII", "C:\\ゲーム\\マップ表",
         "C:\\ゲーム\\マップ表\\Data\\MapsCampaign.big"},
    };
    for (const auto& c : cases) EXPECT_EQ(ArchivePathInInstallDir(c.installDir), c.archive) << c.what;
}

}  // namespace
}  // namespace quarnel
