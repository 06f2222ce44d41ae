// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// What the POSIX platform alone does, against a real temporary folder; the
// contract it shares with the other backends is platform_contract_test.cpp.
// The core's paths use "\", so most paths here do too.
#include "platform/posix_platform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/error.h"
#include "support/held_paths.h"
#include "support/process.h"

namespace quarnel {
namespace {

using Bytes = std::vector<std::uint8_t>;

class PosixPlatformTest : public ::testing::Test {
protected:
    // A path under the temporary folder, written the way the core writes it.
    std::string At(const std::string& relative) const { return dir_ + "\\" + relative; }

    void WriteFile(const std::string& relative, const std::string& text) {
        const FileHandle f = test::CreateNewAt(fs_, At(relative), ShareMode::ReadWrite);
        fs_.Write(f, text.data(), text.size());
        fs_.Close(f);
    }

    std::string ReadFile(const std::string& relative) {
        const FileHandle f = fs_.OpenRead(At(relative));
        std::string text(fs_.Size(f), '\0');
        fs_.Read(f, text.data(), text.size());
        fs_.Close(f);
        return text;
    }

    test::TempDir temp_;
    const std::string dir_ = temp_.Path().string();
    PosixPlatform fs_;
};

// The core's "\" is "/" on disk, either way round. (The contract of every
// backend is in platform_contract_test.cpp.)
TEST_F(PosixPlatformTest, BackslashPathsReachTheFileSystem) {
    ASSERT_TRUE(test::CreateFolderAt(fs_, At("MAP_MP_COOP_1\\")));
    FileHandle f = test::CreateNewAt(fs_, At("MAP_MP_COOP_1\\a.map"), ShareMode::ReadWrite);
    fs_.Write(f, "BIG4", 4);
    fs_.Close(f);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir_ + "/MAP_MP_COOP_1/a.map"));

    f = fs_.OpenRead(dir_ + "/MAP_MP_COOP_1/a.map");
    EXPECT_EQ(fs_.Size(f), 4u);
    fs_.Close(f);
    EXPECT_EQ(fs_.KindOf(dir_ + "\\"), EntryKind::Folder);
    EXPECT_EQ(fs_.KindOf(dir_ + "/"), EntryKind::Folder);
}

// The zeros a file is extended by take no room on a file system that keeps
// sparse files (the test folder's ext4 or tmpfs), so 4 GiB of them cost
// neither memory nor disk.
TEST_F(PosixPlatformTest, SetSizeLeavesTheZerosSparse) {
    const FileHandle f = test::CreateNewAt(fs_, At("huge.map"), ShareMode::ReadWrite);
    fs_.SetSize(f, 0xFFFFFFFFull);
    fs_.Close(f);
    struct stat st {};
    ASSERT_EQ(::stat((dir_ + "/huge.map").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0xFFFFFFFFll);
    EXPECT_LT(st.st_blocks * 512, 1 << 20);
}

// There are no drive roots: any folder stands for its file system.
TEST_F(PosixPlatformTest, FreeBytesOfTheFileSystemThatHoldsAFolder) {
    EXPECT_GT(fs_.FreeBytes(dir_), 0);
    EXPECT_EQ(fs_.FreeBytes(At("missing\\")), -1);
}

// The rights query must agree with what really happens when a file is
// created there, whoever runs the test (root may write a read-only folder).
TEST_F(PosixPlatformTest, MayCreateFilesInAgreesWithARealCreation) {
    ASSERT_TRUE(test::CreateFolderAt(fs_, At("open")));
    ASSERT_TRUE(test::CreateFolderAt(fs_, At("closed")));
    ASSERT_EQ(::chmod((dir_ + "/closed").c_str(), 0555), 0);
    WriteFile("plain.txt", "a file, not a folder");

    struct Row {
        std::string asked;   // as the core spells it
        std::string onDisk;  // where a real file would go
    };
    const Row rows[] = {
        {At("open"), dir_ + "/open"},
        {At("OPEN\\"), dir_ + "/open"},  // found regardless of letter case, as under Wine
        {At("closed"), dir_ + "/closed"},
        {At("missing"), dir_ + "/missing"},
        {At("plain.txt"), dir_ + "/plain.txt"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.asked);
        const std::string probe = r.onDisk + "/probe";
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.c_str());
        }
        EXPECT_EQ(fs_.MayCreateFilesIn(r.asked), fd >= 0);
    }
    // Asking leaves nothing behind.
    EXPECT_TRUE(std::filesystem::is_empty(dir_ + "/open"));
    ::chmod((dir_ + "/closed").c_str(), 0755);
}

TEST_F(PosixPlatformTest, AbsolutePathJoinsTheCurrentFolderAndResolvesDots) {
    const std::string cwd = std::filesystem::current_path().string();
    const std::string parent = std::filesystem::current_path().parent_path().string();
    EXPECT_EQ(fs_.AbsolutePath("mod.str"), cwd + "/mod.str");
    EXPECT_EQ(fs_.AbsolutePath("a\\.\\b\\..\\mod.str"), cwd + "/a/mod.str");
    EXPECT_EQ(fs_.AbsolutePath("..\\x\\"), (parent == "/" ? "" : parent) + "/x/");
    EXPECT_EQ(fs_.AbsolutePath("/a/../../b"), "/b");
}

// A quota that is used up is a full disk to the player, and is told as one.
TEST(PosixPlatformText, AFullDiskAndAUsedUpQuotaAreOneCode) {
    EXPECT_EQ(WindowsCodeOfErrno(ENOSPC), kNoSpaceOnDisk);
    EXPECT_EQ(WindowsCodeOfErrno(EDQUOT), kNoSpaceOnDisk);
}

TEST(PosixPlatformText, TraceGoesToTheSinkAndErrorTextsComeFromTheOs) {
    PosixPlatform fs;
    fs.Trace("BIG4 -> before any sink");
    std::vector<std::string> lines;
    fs.SetTraceSink([&](const std::string& line) { lines.push_back(line); });
    fs.Trace("BIG4 -> Extracting");
    EXPECT_EQ(lines, std::vector<std::string>{"BIG4 -> Extracting"});

    EXPECT_EQ(fs.SystemErrorText(2), std::strerror(ENOENT));
    EXPECT_EQ(fs.SystemErrorText(112), std::strerror(ENOSPC));
    EXPECT_EQ(fs.SystemErrorText(9999), "Unknown error 9999");
}

}  // namespace
}  // namespace quarnel
