// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The two elevated modes: what they write or delete, and the exit code that
// says how that went.
#include "app/elevated_modes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/elevated_process.h"
#include "base/error.h"
#include "maplist/mod_strings.h"
#include "platform/memory_platform.h"

namespace quarnel {
namespace {

// The removal's mode deletes mod.str only when it is a plain file holding
// exactly the list, and sweeps what killed writes left either way.
TEST(RemoveTitleListFrom, DeletesOnlyTheExactListAndAnswersWithACode) {
    const std::string folder = "C:\\Games\\Data\\";
    const std::string list = ModStringsText();
    struct Case {
        const char* what;
        std::function<void(MemoryPlatform&)> scene;
        int expected;
        bool listStays;
    };
    const Case cases[] = {
        {"the list", [&](MemoryPlatform& fs) { fs.AddFile(folder + "mod.str", list); }, kTitleListRemoved, false},
        {"no mod.str", [](MemoryPlatform&) {}, kTitleListRemoved, false},
        {"an edited list", [&](MemoryPlatform& fs) { fs.AddFile(folder + "mod.str", "X" + list.substr(1)); },
         kTitleListKept, true},
        {"the list cut short", [&](MemoryPlatform& fs) { fs.AddFile(folder + "mod.str", list.substr(1)); },
         kTitleListKept, true},
        {"the list and more", [&](MemoryPlatform& fs) { fs.AddFile(folder + "mod.str", list + "\n"); },
         kTitleListKept, true},
        {"a link to the list elsewhere",
         [&](MemoryPlatform& fs) {
             fs.AddFile("C:\\Elsewhere\\mod.str", list);
             fs.AddLink(folder + "mod.str", "C:\\Elsewhere\\mod.str");
         },
         kTitleListKept, true},
        {"a folder", [&](MemoryPlatform& fs) { fs.AddFolder(folder + "mod.str"); }, kTitleListKept, true},
        {"a list another program holds",
         [&](MemoryPlatform& fs) {
             fs.AddFile(folder + "mod.str", list);
             fs.LockFile(folder + "mod.str");
         },
         kSharingViolation, true},
        {"a read-only list",
         [&](MemoryPlatform& fs) {
             fs.AddFile(folder + "mod.str", list);
             fs.SetReadOnly(folder + "mod.str");
         },
         kAccessDenied, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryPlatform fs;
        fs.AddFolder(folder);
        fs.AddFile(folder + "~abcdef", "half a list");
        fs.AddFile(folder + "other.str", "someone else's");
        c.scene(fs);

        EXPECT_EQ(RemoveTitleListFrom(fs, folder), c.expected);
        EXPECT_EQ(RemoveTitleListFrom(fs, "C:\\Games\\Data"), c.expected) << "without its separator";

        EXPECT_EQ(fs.HasFile(folder + "mod.str") || fs.HasLink(folder + "mod.str") || fs.HasFolder(folder + "mod.str"),
                  c.listStays);
        EXPECT_FALSE(fs.HasFile(folder + "~abcdef"));
        EXPECT_EQ(fs.FileText(folder + "other.str"), "someone else's");
        if (fs.HasFile("C:\\Elsewhere\\mod.str")) {
            EXPECT_EQ(fs.FileText("C:\\Elsewhere\\mod.str"), list);
        }
        EXPECT_EQ(fs.OpenFileCount(), 0u);
        EXPECT_EQ(fs.HeldFolderCount(), 0u);
    }
    MemoryPlatform empty;
    EXPECT_EQ(RemoveTitleListFrom(empty, folder), kPathNotFound);
}

// The mode writes mod.str into the folder it is given and nothing else, and
// its exit code says how that went.
TEST(SaveTitleListInto, WritesTheListIntoTheFolderAndAnswersWithACode) {
    struct Case {
        const char* what;
        std::string folder;
        int expected;
    };
    const Case cases[] = {
        {"with its separator", "C:\\Games\\RA3\\Data\\", kTitleListWritten},
        {"without it", "C:\\Games\\RA3\\Data", kTitleListWritten},
        {"an administrator's folder", "C:\\Program Files\\RA3\\Data\\", kAccessDenied},
        {"a folder that does not exist", "C:\\Games\\RA3\\Missing\\", kPathNotFound},
        {"a mod.str held by another program", "C:\\Games\\Held\\", kSharingViolation},
        {"a disk that fills up", "C:\\Games\\Full\\", kTitleListStreamWriteError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryPlatform fs;
        fs.AddFolder("C:\\Games\\RA3\\Data");
        fs.AddFile("C:\\Program Files\\RA3\\Data\\mod.str", "old list");
        fs.ProtectFolder("C:\\Program Files\\RA3");
        fs.AddFile("C:\\Games\\Held\\mod.str", "old list");
        fs.LockFile("C:\\Games\\Held\\mod.str");
        fs.AddFolder("C:\\Games\\Full");
        // The list goes to a temporary file beside mod.str first.
        fs.InjectFault({.op = Op::Write, .pathContains = "Full\\", .partial = 100});
        const std::vector<std::string> before = fs.FilePaths();

        EXPECT_EQ(SaveTitleListInto(fs, c.folder), c.expected);

        std::vector<std::string> after = fs.FilePaths();
        if (c.expected == kTitleListWritten) {
            EXPECT_EQ(fs.FileText("C:\\Games\\RA3\\Data\\mod.str"), ModStringsText());
            ASSERT_EQ(after.size(), before.size() + 1);
        } else {
            // Nothing half-written stays behind, not even the temporary file.
            EXPECT_EQ(after, before);
        }
        EXPECT_EQ(fs.FileText("C:\\Program Files\\RA3\\Data\\mod.str"), "old list");
        EXPECT_EQ(fs.FileText("C:\\Games\\Held\\mod.str"), "old list");
        EXPECT_EQ(fs.OpenFileCount(), 0u);
    }
}

// The mode's exit code and the parent's reading of it are one mapping: every
// write survives the trip through the code, and a refusal stands for none.
TEST(TitleListExitCode, EveryWriteComesBackFromItsExitCode) {
    using Outcome = ModStringsWrite::Outcome;
    const ModStringsWrite writes[] = {
        {.outcome = Outcome::Written, .code = 0},
        {.outcome = Outcome::NotWritten, .code = 0},
        {.outcome = Outcome::NotCreated, .code = kAccessDenied},
        {.outcome = Outcome::NotCreated, .code = kSharingViolation},
        {.outcome = Outcome::NotCreated, .code = kNotEnoughMemory},
    };
    const ModStringsWrite refused{.outcome = Outcome::NotCreated, .code = kCancelled};
    for (const ModStringsWrite& write : writes) {
        const int code = TitleListExitCode(write);
        EXPECT_EQ(code == 0, write.outcome == Outcome::Written);
        const ModStringsWrite back = TitleListWriteOf(code, refused);
        EXPECT_EQ(back.outcome, write.outcome) << code;
        EXPECT_EQ(back.code, write.code) << code;
    }
    // A creation that failed without a code must not pass for success.
    EXPECT_NE(TitleListExitCode({.outcome = Outcome::NotCreated, .code = 0}), 0);
    for (const int refusal : {kTitleListArgumentsRefused, kTitleListFolderRefused})
        EXPECT_EQ(TitleListWriteOf(refusal, refused).code, kCancelled) << refusal;
}

}  // namespace
}  // namespace quarnel
