// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/paths.h"

#include <gtest/gtest.h>

namespace quarnel {
namespace {

TEST(FolderPartTest, EndsAtTheLastBackslashOrColon) {
    EXPECT_EQ(FolderPart("C:\\Maps\\x\\a.map"), "C:\\Maps\\x\\");
    EXPECT_EQ(FolderPart("C:a.map"), "C:");
    EXPECT_EQ(FolderPart("a.map"), "");
}

}  // namespace
}  // namespace quarnel
