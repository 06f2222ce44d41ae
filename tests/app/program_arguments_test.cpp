// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Which command lines select an elevated mode, and how the folder is quoted
// for one.
#include "app/program_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarnel {
namespace {

using Mode = ProgramArguments::Mode;

struct ArgumentsCase {
    std::vector<std::string> args;
    Mode mode;
    std::string folder;
};

TEST(ProgramArguments, OnlyTheOptionWithOnePlainLocalFolderSelectsTheMode) {
    const std::string option(kSaveTitleListOption);
    const std::string remove(kRemoveTitleListOption);
    const ArgumentsCase cases[] = {
        {{}, Mode::Window, ""},
        // The window takes no arguments and ignores what it does not know.
        {{"C:\\Data\\"}, Mode::Window, ""},
        {{"--other", option, "C:\\Data\\"}, Mode::Window, ""},
        {{"--SAVE-TITLE-LIST", "C:\\Data\\"}, Mode::Window, ""},
        {{option, "C:\\Program Files (x86)\\EA\\Data\\"}, Mode::SaveTitleList,
         "C:\\Program Files (x86)\\EA\\Data\\"},
        {{option, "d:\\games\\data"}, Mode::SaveTitleList, "d:\\games\\data"},
        {{option, "C:\\"}, Mode::SaveTitleList, "C:\\"},
        {{option, "C:\\Иван\\マップ表\\"}, Mode::SaveTitleList, "C:\\Иван\\マップ表\\"},
        {{option, "C:\\a.b\\.config\\x..y\\"}, Mode::SaveTitleList, "C:\\a.b\\.config\\x..y\\"},
        // Missing, extra, or a folder that the elevated process would resolve
        // against a current folder not the window's.
        {{option}, Mode::Refused, ""},
        {{option, "C:\\Data\\", "C:\\Other\\"}, Mode::Refused, ""},
        {{option, "C:\\Data\\", "--force"}, Mode::Refused, ""},
        {{option, ""}, Mode::Refused, ""},
        {{option, "Data\\"}, Mode::Refused, ""},
        {{option, "C:Data"}, Mode::Refused, ""},
        {{option, "\\Data"}, Mode::Refused, ""},
        {{option, "1:\\Data"}, Mode::Refused, ""},
        // A folder other than the one it names: up, or nowhere.
        {{option, "C:\\x\\..\\Windows\\"}, Mode::Refused, ""},
        {{option, "C:\\Data\\.."}, Mode::Refused, ""},
        {{option, "C:\\.\\Data\\"}, Mode::Refused, ""},
        {{option, "C:\\x\\...\\Windows"}, Mode::Refused, ""},  // Windows drops the dots that end a name
        {{option, "C:\\x\\.. \\Windows"}, Mode::Refused, ""},  // and the spaces
        {{option, "C:\\Data.\\"}, Mode::Refused, ""},
        {{option, "C:\\Data\\\\mod"}, Mode::Refused, ""},
        {{option, "C:\\\\Data"}, Mode::Refused, ""},
        // "/" separates too, so it would slip past the checks of the names.
        {{option, "d:/games/data"}, Mode::Refused, ""},
        {{option, "C:\\x/../Windows"}, Mode::Refused, ""},
        // Network shares, devices, the object manager's names, streams.
        {{option, "\\\\server\\share\\Data"}, Mode::Refused, ""},
        {{option, "\\\\localhost\\C$\\Data\\"}, Mode::Refused, ""},
        {{option, "\\\\?\\C:\\Data\\"}, Mode::Refused, ""},
        {{option, "\\\\.\\C:\\Data\\"}, Mode::Refused, ""},
        {{option, "\\\\?\\GLOBALROOT\\??\\C:\\Data\\"}, Mode::Refused, ""},
        {{option, "\\??\\C:\\Data\\"}, Mode::Refused, ""},
        {{option, "C:\\Data:stream\\"}, Mode::Refused, ""},
        {{option, "C:\\Da*ta\\"}, Mode::Refused, ""},
        {{option, std::string("C:\\Da\x01ta\\")}, Mode::Refused, ""},
        // The removal's mode takes its folder by the same rule.
        {{remove, "C:\\Program Files (x86)\\EA\\Data\\"}, Mode::RemoveTitleList,
         "C:\\Program Files (x86)\\EA\\Data\\"},
        {{"--Remove-Title-List", "C:\\Data\\"}, Mode::Window, ""},
        {{remove}, Mode::Refused, ""},
        {{remove, "C:\\Data\\", "--force"}, Mode::Refused, ""},
        {{remove, "C:\\x\\..\\Windows\\"}, Mode::Refused, ""},
        {{remove, "\\\\localhost\\C$\\Data\\"}, Mode::Refused, ""},
        {{option, remove}, Mode::Refused, ""},
        {{remove, option}, Mode::Refused, ""},
    };
    for (const ArgumentsCase& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += "[" + a + "]";
        SCOPED_TRACE(shown);
        const ProgramArguments parsed = ParseProgramArguments(c.args);
        EXPECT_EQ(parsed.mode, c.mode);
        EXPECT_EQ(parsed.folder, c.folder);
    }
}

// CommandLineToArgvW's rules: backslashes count only before a quotation mark.
TEST(QuoteArgument, CommandLineToArgvWGivesTheArgumentBack) {
    struct Case {
        std::string argument;
        std::string quoted;
    };
    const Case cases[] = {
        {"C:\\Data", "\"C:\\Data\""},
        // The closing quote must not be escaped by the folder's last backslash.
        {"C:\\Data\\", "\"C:\\Data\\\\\""},
        {"C:\\", "\"C:\\\\\""},
        {"\\\\server\\share\\", "\"\\\\server\\share\\\\\""},
        {"C:\\Program Files (x86)\\EA", "\"C:\\Program Files (x86)\\EA\""},
        {"a\"b", "\"a\\\"b\""},
        {"a\\\"b", "\"a\\\\\\\"b\""},
        {"a\\\\", "\"a\\\\\\\\\""},
        {"", "\"\""},
    };
    for (const Case& c : cases) EXPECT_EQ(QuoteArgument(c.argument), c.quoted) << c.argument;
    EXPECT_EQ(SaveTitleListParameters("C:\\Program Files (x86)\\EA\\Data\\"),
              "--save-title-list \"C:\\Program Files (x86)\\EA\\Data\\\\\"");
    EXPECT_EQ(RemoveTitleListParameters("C:\\Program Files (x86)\\EA\\Data\\"),
              "--remove-title-list \"C:\\Program Files (x86)\\EA\\Data\\\\\"");
}

}  // namespace
}  // namespace quarnel
