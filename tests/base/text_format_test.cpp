// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/text_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarnel {
namespace {

TEST(FormatText, PutsEachArgumentWhereItsPlaceholderStands) {
    const struct {
        std::string format;
        std::vector<std::string> arguments;
        std::string text;
    } cases[] = {
        {"I/O error %d", {"32"}, "I/O error 32"},
        {"Cannot create file \"%s\". %s", {"C:\\G\\mod.str", "Access is denied"},
         "Cannot create file \"C:\\G\\mod.str\". Access is denied"},
        // A translation may reorder them, and name one twice.
        {"%2$d characters: \"%1$s\"", {"a.map", "259"}, "259 characters: \"a.map\""},
        {"%1$s, %1$s", {"x"}, "x, x"},
        {"%10$s", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, "9"},
        // An argument is text, put in as it is: no placeholder inside it is read.
        {"%s and %s", {"%s", "%d"}, "%s and %d"},
        {"100%% of %s", {"C:"}, "100% of C:"},
        {"%%s", {"x"}, "%s"},
        // What starts no placeholder stays as written.
        {"100% done", {"x"}, "100% done"},
        {"%x %5d %0$s %1$x %", {"x"}, "%x %5d %0$s %1$x %"},
        // A placeholder without its argument shows, not some other text.
        {"%s and %s", {"one"}, "one and %s"},
        {"%3$s", {"one"}, "%3$s"},
        {"", {}, ""},
        {"Browse", {}, "Browse"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatText(c.format, c.arguments), c.text) << c.format;
}

TEST(SplitFormat, TellsEachPlaceholdersArgumentAndType) {
    const std::vector<FormatPart> parts = SplitFormat("%s (%d bytes) %2$d%%");
    ASSERT_EQ(parts.size(), 6u);
    EXPECT_EQ(parts[0].argument, 0);
    EXPECT_EQ(parts[0].type, 's');
    EXPECT_EQ(parts[1].text, " (");
    EXPECT_EQ(parts[2].argument, 1);
    EXPECT_EQ(parts[2].type, 'd');
    EXPECT_EQ(parts[3].text, " bytes) ");
    EXPECT_EQ(parts[4].text, "%2$d");
    EXPECT_EQ(parts[4].argument, 1);
    EXPECT_EQ(parts[5].text, "%");
    EXPECT_EQ(parts[5].argument, FormatPart::kText);
}

}  // namespace
}  // namespace quarnel
