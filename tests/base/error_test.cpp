// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarnel {
namespace {

TEST(IoFailure, EachCodeGetsItsOwnTextAndTheRestTheNumberedOne) {
    const struct {
        int code;
        const char* message;
    } cases[] = {
        {2, "File not found"},
        {3, "Invalid filename"},
        {4, "Too many open files"},
        {5, "File access denied"},
        {100, "Read beyond end of file"},
        {101, "Disk full"},
        {106, "Invalid numeric input"},
        {103, "I/O error 103"},
        {131, "I/O error 131"},
        {32, "I/O error 32"},
        {1, "I/O error 1"},
        {-1, "I/O error -1"},
    };
    for (const auto& c : cases) {
        const Error error = IoFailure(c.code);
        EXPECT_EQ(error.Message(), c.message) << c.code;
        EXPECT_EQ(error.IoCode(), c.code);
        EXPECT_TRUE(error.IsIoFailure());
        // The id is the marked text a catalog knows, never the finished one.
        const bool numbered = std::string(c.message).starts_with("I/O error ");
        EXPECT_EQ(error.Id(), numbered ? "I/O error %d" : c.message);
        EXPECT_EQ(error.Arguments(), numbered ? std::vector<std::string>{std::to_string(c.code)}
                                              : std::vector<std::string>{});
    }
    EXPECT_FALSE(Error("Invalid data type for 'Install Dir'").IsIoFailure());
}

TEST(WithFullStop, OnlyACharacterAboveTheFullStopGetsOne) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"", ""},
        {"Disk full", "Disk full."},
        {"I/O error 131", "I/O error 131."},
        {"Ready?", "Ready?."},
        {"Done.", "Done."},
        {"Stop!", "Stop!"},
        {"(see trace)", "(see trace)"},
        {"Cannot create file \"C:\\mod.str\"", "Cannot create file \"C:\\mod.str\""},
        {"trailing space ", "trailing space "},
        {"dash-", "dash-"},
        {"slash/", "slash/."},
        // Bytes above 0x7F compare as unsigned: a signed char would make them
        // negative and lose the stop. In UTF-8 every character beyond ASCII
        // ends in such a byte, so it gets the stop, as in any ANSI code page.
        {"Caf\xE9", "Caf\xE9."},
        {"\xFF", "\xFF."},
        {"\x80", "\x80."},
        {"Café", "Café."},
    };
    for (const auto& c : cases) EXPECT_EQ(WithFullStop(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace quarnel
