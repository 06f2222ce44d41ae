// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "maplist/mod_strings.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>

#include "base/error.h"
#include "platform/memory_platform.h"
#include "platform/whole_file.h"

namespace quarnel {
namespace {

constexpr const char* kArchive = "C:\\Data\\MapsCampaign.big";
constexpr const char* kModStr = "C:\\Data\\mod.str";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "text after the last line break";
    return lines;
}

// The golden file was made from the table of titles, independently of the
// list in the code, so a typo in either shows here. The end-to-end tests
// compare the program's mod.str with the same file.
TEST(ModStringsTest, TextIsTheGoldenFileByteForByte) {
    std::ifstream golden(QUARNEL_SOURCE_DIR "/tests/support/golden/mod.str", std::ios::binary);
    ASSERT_TRUE(golden) << "golden file missing";
    const std::string expected((std::istreambuf_iterator<char>(golden)), std::istreambuf_iterator<char>());
    EXPECT_EQ(ModStringsText(), expected);
}

TEST(ModStringsTest, TextHas116CrLfLinesInThreeGroups) {
    const std::string text = ModStringsText();
    const std::vector<std::string> lines = Lines(text);
    ASSERT_EQ(lines.size(), 116u);
    EXPECT_EQ(text.substr(text.size() - 5), "END\r\n");
    for (const unsigned char c : text) EXPECT_TRUE((c >= 0x20 && c <= 0x7E) || c == '\r' || c == '\n') << int(c);
    for (int n : {37, 38, 39, 40, 77, 78, 79, 80}) EXPECT_EQ(lines[n - 1], "") << "line " << n;
    EXPECT_EQ(lines[0], "// Soviet Union Titles");
    EXPECT_EQ(lines[1], "MAP:MAP_MP_COOP_s01_leningradcanals_tulm");
    EXPECT_EQ(lines[40], "// Allies Titles");
    EXPECT_EQ(lines[80], "// Japanese Titles");
    EXPECT_EQ(lines[113], "MAP:MAP_MP_COOP_j09_amsterdam_brenv");
}

TEST(ModStringsTest, PathIsTheArchivesFolderPartPlusModStr) {
    const struct {
        const char* archive;
        const char* expected;
    } cases[] = {
        {"D:\\Games\\Data\\MapsCampaign.big", "D:\\Games\\Data\\mod.str"},
        {"C:MapsCampaign.big", "C:mod.str"},
        {"MapsCampaign.big", "mod.str"},
        // Windows takes "/" as a separator too.
        {"a/b/MapsCampaign.big", "a/b/mod.str"},
        {"C:/g/Data/MapsCampaign.big", "C:/g/Data/mod.str"},
        {"C:\\g\\Data/x.big", "C:\\g\\Data/mod.str"},
        {"", "mod.str"},
    };
    for (const auto& c : cases) EXPECT_EQ(ModStringsPath(c.archive), c.expected) << c.archive;
}

class SaveTest : public ::testing::Test {
protected:
    SaveTest() { platform.AddFolder("C:\\Data"); }

    std::string SaveForError(const std::string& archive = kArchive) {
        try {
            SaveModStrings(platform, archive);
        } catch (const Error& error) {
            return error.Message();
        }
        return "";
    }

    MemoryPlatform platform;
};

TEST_F(SaveTest, LongerOldFileIsReplacedWhole) {
    platform.AddFile(kModStr, std::string(5000, 'x'));
    EXPECT_EQ(SaveForError(), "");
    EXPECT_EQ(platform.FileText(kModStr), ModStringsText());
    EXPECT_EQ(platform.OpenFileCount(), 0u);
}

TEST_F(SaveTest, BareArchiveNameWritesIntoTheCurrentFolder) {
    platform.SetCurrentFolder("C:\\Data");
    EXPECT_EQ(SaveForError("MapsCampaign.big"), "");
    EXPECT_EQ(platform.FileText(kModStr), ModStringsText());
}

// The hosts tell the player what to do by the code, and name the file as the
// message does.
TEST_F(SaveTest, FileThatCannotBeCreatedNamesItsFullPathAndTheSystemsReason) {
    platform.AddFile(kModStr, "old");
    platform.LockFile(kModStr);
    platform.SetCurrentFolder("C:\\Data");
    const struct {
        const char* archive;
        const char* message;
        const char* path;
        int code;
    } cases[] = {
        // A relative archive path: the message shows the path made absolute.
        {"MapsCampaign.big",
         "Cannot create file \"C:\\Data\\mod.str\". The process cannot access the file because it is being used by "
         "another process",
         "C:\\Data\\mod.str", kSharingViolation},
        {"C:\\Missing\\MapsCampaign.big",
         "Cannot create file \"C:\\Missing\\mod.str\". The system cannot find the path specified",
         "C:\\Missing\\mod.str", kPathNotFound},
    };
    for (const auto& c : cases) {
        try {
            SaveModStrings(platform, c.archive);
            ADD_FAILURE() << "the save succeeded: " << c.archive;
        } catch (const Error& error) {
            EXPECT_EQ(error.Message(), c.message);
            EXPECT_EQ(error.Path(), c.path);
            EXPECT_EQ(error.IoCode(), c.code);
        }
    }
    EXPECT_EQ(platform.FileText(kModStr), "old");
}

// The list is written beside the old one and moved over it; where the move is
// refused, the user reads what a refused creation said, naming mod.str.
TEST_F(SaveTest, ReadOnlyOldListIsRefusedAsItsCreationWasAndStaysAsItWas) {
    platform.AddFile(kModStr, "old");
    platform.SetReadOnly(kModStr);
    EXPECT_EQ(SaveForError(), "Cannot create file \"C:\\Data\\mod.str\". Access is denied");
    EXPECT_EQ(platform.FileText(kModStr), "old");
    EXPECT_EQ(platform.FilePaths(), std::vector<std::string>{kModStr}) << "the temporary file stayed";
}

TEST_F(SaveTest, ShortWriteIsAStreamWriteErrorAndTheOldListStays) {
    for (const bool hadOld : {false, true}) {
        for (const std::size_t written : {std::size_t{0}, std::size_t{100}}) {
            MemoryPlatform fresh;
            fresh.AddFolder("C:\\Data");
            if (hadOld) fresh.AddFile(kModStr, "old");
            fresh.InjectFault(Fault{.op = Op::Write,
                                    .pathContains = TemporaryPathFor(kModStr, MemoryPlatform::kFixedRandom),
                                    .partial = written});
            try {
                SaveModStrings(fresh, kArchive);
                ADD_FAILURE() << "the save succeeded";
            } catch (const Error& error) {
                EXPECT_EQ(error.Message(), "Stream write error");
                EXPECT_EQ(error.Path(), kModStr);
                // A write that moved fewer bytes than asked: the disk is full.
                EXPECT_EQ(error.IoCode(), kIoDiskFull);
            }
            EXPECT_EQ(fresh.OpenFileCount(), 0u);
            EXPECT_EQ(fresh.FilePaths(), hadOld ? std::vector<std::string>{kModStr} : std::vector<std::string>{});
            if (hadOld) {
                EXPECT_EQ(fresh.FileText(kModStr), "old");
            }
        }
    }
}

}  // namespace
}  // namespace quarnel
