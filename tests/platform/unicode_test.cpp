// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The UTF-8 rules that the path limit and the readiness check stand on, and
// the Windows-1252 table that archive names are read with where there is no
// ANSI code page.
#include "base/unicode.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/memory_platform.h"
#include "platform/posix_platform.h"

namespace quarnel {
namespace {

TEST(Utf16Length, CountsWhatWindowsCountsNotBytes) {
    const struct {
        const char* what;
        std::string text;
        std::size_t units;
    } cases[] = {
        {"empty", "", 0},
        {"ASCII: a byte a unit", "C:\\Maps\\", 8},
        {"Cyrillic: two bytes a unit", "Иван", 4},
        {"Japanese: three bytes a unit", "マップ表", 4},
        {"beyond U+FFFF: four bytes, two units", "\xF0\x9F\x97\xBA", 2},
        {"mixed", "C:\\Иван\\マップ表\\\xF0\x9F\x97\xBA.map", 19},
        // What Windows' conversion makes of it: one U+FFFD a stray byte.
        {"bytes that are not UTF-8", "a\xFF\xD1(", 4},
        {"a sequence cut short", "\xE8\xA1", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf16Length(c.text), c.units) << c.what;
}

TEST(FirstCharacter, TakesTheWholeSequence) {
    const struct {
        std::string text;
        std::string first;
    } cases[] = {
        {"", ""},
        {"d:\\maps", "d"},
        {"\\\\server\\share", "\\"},
        {"ñ:\\maps", "ñ"},
        {"表\\x", "表"},
        {"\xF0\x9F\x97\xBA:", "\xF0\x9F\x97\xBA"},
        {"\x98x", "\x98"},  // a stray continuation byte is a character of its own
        {"\xE8\xA1", "\xE8"},  // cut short: the lead byte alone
    };
    for (const auto& c : cases) EXPECT_EQ(FirstCharacter(c.text), c.first) << c.text;
}

// Both platforms without an ANSI code page read names as Windows-1252, as
// Windows itself converts that code page (checked there with
// MultiByteToWideChar(1252, ...)): the five unassigned bytes become the
// control characters of their own number, not U+FFFD or nothing.
TEST(AnsiToUtf8, ReadsWindows1252AsWindowsDoes) {
    const struct {
        std::string ansi;
        std::string utf8;
    } cases[] = {
        {"camp_x01.map", "camp_x01.map"},
        {"\xD1", "Ñ"},
        {"Caf\xE9", "Café"},
        {"\x80", "€"},
        {"\x83\x8A\x9F", "ƒŠŸ"},
        {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
        {"\xA0\xFF", "\xC2\xA0ÿ"},
        {"", ""},
    };
    MemoryPlatform memory;
    PosixPlatform posix;
    for (Platform* platform : {static_cast<Platform*>(&memory), static_cast<Platform*>(&posix)}) {
        for (const auto& c : cases) EXPECT_EQ(platform->AnsiToUtf8(c.ansi), c.utf8) << c.ansi;
    }
    // Every byte is one character, so a name of 256 bytes is at most 256
    // characters, and its separators stay where they were.
    for (int byte = 1; byte < 256; ++byte) {
        const std::string utf8 = Windows1252ToUtf8(std::string(1, static_cast<char>(byte)));
        EXPECT_EQ(DecodeUtf8(utf8, 0).second, utf8.size()) << byte;
        EXPECT_NE(DecodeUtf8(utf8, 0).first, kReplacementCharacter) << byte;
        EXPECT_EQ(utf8 == "\\", byte == '\\') << byte;
    }
}

}  // namespace
}  // namespace quarnel
