// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/paths.h"

#include <gtest/gtest.h>

namespace quarnel {
namespace {

// Checks in one table that FolderPart keeps everything up to and including the last separator,
// whichever of the three kinds that is, and gives an empty text for a path that has none.
TEST(FolderPartTest, EndsAtTheLastBackslashSlashOrColon) {
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"C:\\Maps\\x\\a.map", "C:\\Maps\\x\\"},
        {"C:/g/Data/MapsCampaign.big", "C:/g/Data/"},
        {"C:\\g\\Data/x.big", "C:\\g\\Data/"},
        {"C:\\g/Data\\x.big", "C:\\g/Data\\"},
        {"C:a.map", "C:"},
        {"a.map", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FolderPart(c.path), c.folder) << c.path;
}

}  // namespace
}  // namespace quarnel
