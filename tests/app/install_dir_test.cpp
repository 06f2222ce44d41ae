// The archive's default path from the game's "Install Dir" value, which some
// editions write without the folder's final backslash.
#include "app/install_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace quarnel {
namespace {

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
