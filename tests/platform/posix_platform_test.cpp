// The POSIX platform against a real temporary folder. The core's paths use
// "\", so most paths here do too.
#include "platform/posix_platform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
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

#include "platform/error.h"

namespace quarnel {
namespace {

using Bytes = std::vector<std::uint8_t>;

int IoCodeOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& e) {
        EXPECT_EQ(e.Message(), IoFailureMessage(e.IoCode()));
        return e.IoCode();
    }
    return 0;
}

class PosixPlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "quarnel-posix-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // A path under the temporary folder, written the way the core writes it.
    std::string At(const std::string& relative) const { return dir_ + "\\" + relative; }

    void WriteFile(const std::string& relative, const std::string& text) {
        const FileHandle f = fs_.Create(At(relative), ShareMode::ReadWrite);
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

    std::string dir_;
    PosixPlatform fs_;
};

TEST_F(PosixPlatformTest, BackslashPathsReachTheFileSystemAndBytesComeBackExactly) {
    ASSERT_TRUE(fs_.CreateFolder(At("MAP_MP_COOP_1\\")));
    const Bytes data = {0x42, 0x49, 0x47, 0x34, 0x00, 0xFF, 0x0A, 0x0D};
    FileHandle f = fs_.Create(At("MAP_MP_COOP_1\\a.map"), ShareMode::ReadWrite);
    fs_.Write(f, data.data(), data.size());
    EXPECT_EQ(fs_.Position(f), 8);
    fs_.Close(f);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir_ + "/MAP_MP_COOP_1/a.map"));

    f = fs_.OpenRead(dir_ + "/MAP_MP_COOP_1/a.map");
    EXPECT_EQ(fs_.Size(f), 8u);
    fs_.Seek(f, 4);
    Bytes back(4);
    fs_.Read(f, back.data(), back.size());
    EXPECT_EQ(back, Bytes(data.begin() + 4, data.end()));
    fs_.Close(f);
}

TEST_F(PosixPlatformTest, OpeningFailsWithTheCodeWindowsGives) {
    WriteFile("file.big", "BIG4");
    ASSERT_TRUE(fs_.CreateFolder(At("folder")));
    const struct {
        const char* what;
        bool create;
        const char* path;
        int code;
    } cases[] = {
        {"missing file", false, "none.big", 2},
        {"missing folder, read", false, "nowhere\\x.big", 3},
        {"missing folder, create", true, "nowhere\\x.map", 3},
        {"parent is a file", true, "file.big\\x.map", 3},
        {"folder, read", false, "folder", 5},
        {"folder, create", true, "folder", 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IoCodeOf([&] {
                      c.create ? fs_.Create(At(c.path), ShareMode::ReadWrite) : fs_.OpenRead(At(c.path));
                  }),
                  c.code)
            << c.what;
    }
    EXPECT_EQ(ReadFile("file.big"), "BIG4");
}

TEST_F(PosixPlatformTest, ShortReadMovesWhatIsThereThenFailsWith100) {
    WriteFile("a.bin", "12345");
    const FileHandle f = fs_.OpenRead(At("a.bin"));
    fs_.Seek(f, 2);
    char buffer[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(IoCodeOf([&] { fs_.Read(f, buffer, 5); }), 100);
    EXPECT_EQ(std::string(buffer, 6), "345xxx");
    fs_.Seek(f, 1000);  // beyond the end is allowed; reading there is not
    EXPECT_EQ(IoCodeOf([&] { fs_.Read(f, buffer, 1); }), 100);
    fs_.Close(f);
}

TEST_F(PosixPlatformTest, PositionsAtOrBeyondTwoGigabytesFailWith131) {
    const FileHandle f = fs_.Create(At("sparse.bin"), ShareMode::None);
    EXPECT_EQ(IoCodeOf([&] { fs_.Seek(f, 0x80000000u); }), 131);
    fs_.Seek(f, 0x7FFFFFFFu);
    EXPECT_EQ(fs_.Position(f), 0x7FFFFFFF);
    // The write leaves a sparse file and the position at 2^31 + 1, which a
    // signed 32-bit position cannot report.
    fs_.Write(f, "ab", 2);
    EXPECT_EQ(fs_.Size(f), 0x80000001u);
    EXPECT_EQ(IoCodeOf([&] { fs_.Position(f); }), 131);
    fs_.Close(f);
}

TEST_F(PosixPlatformTest, CreateReplacesAnExistingFile) {
    WriteFile("mod.str", "a much longer old content");
    WriteFile("mod.str", "new");
    EXPECT_EQ(ReadFile("mod.str"), "new");
}

TEST_F(PosixPlatformTest, NoSharingRefusesOtherOpenersAndARefusedCreateKeepsTheContent) {
    const FileHandle held = fs_.Create(At("mod.str"), ShareMode::None);
    fs_.Write(held, "held", 4);
    EXPECT_EQ(IoCodeOf([&] { fs_.OpenRead(At("mod.str")); }), 32);
    EXPECT_EQ(IoCodeOf([&] { fs_.Create(At("mod.str"), ShareMode::ReadWrite); }), 32);
    EXPECT_EQ(std::filesystem::file_size(dir_ + "/mod.str"), 4u);
    fs_.Close(held);

    const FileHandle reader = fs_.OpenRead(At("mod.str"));
    EXPECT_EQ(IoCodeOf([&] { fs_.Create(At("mod.str"), ShareMode::None); }), 32);
    fs_.Close(reader);
    EXPECT_EQ(ReadFile("mod.str"), "held");
}

// rename() alone ignores locks and modes: Replace must refuse what Create
// refuses, with Create's codes, and leave both files as they were.
TEST_F(PosixPlatformTest, ReplaceMovesOverTheTargetOrRefusesAsCreateWould) {
    const struct {
        const char* what;
        int holderLock;  // another program's flock() on the target; 0 for none
        ShareMode share;
        const char* target;
        int code;
    } cases[] = {
        {"free target", 0, ShareMode::ReadWrite, "old.map", 0},
        {"target in another letter case", 0, ShareMode::None, "OLD.MAP", 0},
        {"new target", 0, ShareMode::ReadWrite, "new.map", 0},
        {"target held without sharing", LOCK_EX, ShareMode::ReadWrite, "old.map", 32},
        {"target held shared, sharing asked", LOCK_SH, ShareMode::ReadWrite, "old.map", 0},
        {"target held shared, none asked", LOCK_SH, ShareMode::None, "old.map", 32},
        {"target is a folder", 0, ShareMode::ReadWrite, "folder", 5},
        {"target's folder missing", 0, ShareMode::ReadWrite, "nowhere\\x.map", 3},
    };
    for (const auto& c : cases) {
        WriteFile("old.map", "old");
        WriteFile("tmp", "new");
        std::filesystem::create_directories(dir_ + "/folder");
        const int holder = ::open((dir_ + "/old.map").c_str(), O_RDONLY);
        ASSERT_GE(holder, 0);
        if (c.holderLock != 0) {
            ASSERT_EQ(::flock(holder, c.holderLock), 0);
        }

        EXPECT_EQ(IoCodeOf([&] { fs_.Replace(At("tmp"), At(c.target), c.share); }), c.code) << c.what;
        ::close(holder);
        if (c.code == 0) {
            EXPECT_EQ(ReadFile(c.target), "new") << c.what;
            EXPECT_FALSE(std::filesystem::exists(dir_ + "/tmp")) << c.what;
        } else {
            EXPECT_EQ(ReadFile("old.map"), "old") << c.what;
            EXPECT_EQ(ReadFile("tmp"), "new") << c.what;
        }
        EXPECT_FALSE(std::filesystem::exists(dir_ + "/OLD.MAP")) << c.what << ": a second file beside the target";
        std::filesystem::remove(dir_ + "/new.map");
    }
}

TEST_F(PosixPlatformTest, RemoveDeletesAFileAndReportsWhatItCouldNot) {
    WriteFile("Temp.map", "x");
    EXPECT_TRUE(fs_.Remove(At("temp.MAP")));
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/Temp.map"));
    EXPECT_FALSE(fs_.Remove(At("temp.map")));
    EXPECT_FALSE(fs_.Remove(""));
}

TEST_F(PosixPlatformTest, HandlesItDidNotOpenFailWith103AndStayUntouched) {
    WriteFile("a.bin", "abc");
    const FileHandle closed = fs_.OpenRead(At("a.bin"));
    fs_.Close(closed);
    char byte = 0;
    // 0 is standard input: open in the process, but not through this platform.
    for (const FileHandle f : {closed, FileHandle{0}, kNoFile}) {
        EXPECT_EQ(IoCodeOf([&] { fs_.Read(f, &byte, 1); }), 103);
        EXPECT_EQ(IoCodeOf([&] { fs_.Write(f, &byte, 1); }), 103);
        EXPECT_EQ(IoCodeOf([&] { fs_.Seek(f, 0); }), 103);
        EXPECT_EQ(IoCodeOf([&] { fs_.Close(f); }), 103);
    }
}

TEST_F(PosixPlatformTest, QueriesTellFilesFromFoldersAndCreateFolderMakesOneLevel) {
    WriteFile("MapsCampaign.big", "BIG4");
    EXPECT_TRUE(fs_.FileExists(At("MapsCampaign.big")));
    EXPECT_FALSE(fs_.FileExists(dir_));
    EXPECT_FALSE(fs_.FileExists(""));
    EXPECT_TRUE(fs_.FolderExists(dir_ + "\\"));
    EXPECT_TRUE(fs_.FolderExists(dir_ + "/"));
    EXPECT_FALSE(fs_.FolderExists(At("MapsCampaign.big")));
    EXPECT_FALSE(fs_.FolderExists(""));

    EXPECT_FALSE(fs_.CreateFolder(At("maps\\official")));  // its parent is missing
    EXPECT_TRUE(fs_.CreateFolder(At("maps")));
    EXPECT_FALSE(fs_.CreateFolder(At("maps\\")));  // exists already
    EXPECT_TRUE(fs_.CreateFolder(At("maps\\official\\")));
    EXPECT_TRUE(fs_.FolderExists(At("maps\\official")));

    EXPECT_GT(fs_.FreeBytes(dir_), 0);
    EXPECT_EQ(fs_.FreeBytes(At("missing\\")), -1);
}

// The rights query must agree with what really happens when a file is
// created there, whoever runs the test (root may write a read-only folder).
TEST_F(PosixPlatformTest, MayCreateFilesInAgreesWithARealCreation) {
    ASSERT_TRUE(fs_.CreateFolder(At("open")));
    ASSERT_TRUE(fs_.CreateFolder(At("closed")));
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

TEST(PosixPlatformPages, WholeZeroFilledWritablePagesAndRefusals) {
    PosixPlatform fs;
    EXPECT_EQ(fs.AllocatePages(0, 0), nullptr);
    EXPECT_EQ(fs.AllocatePages(0xFFFFFFFFFFFFFFFFull, 0), nullptr);
    auto* block = static_cast<std::uint8_t*>(fs.AllocatePages(4097, 0));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[0] | block[4096] | block[8191], 0);
    block[8191] = 0xAB;  // the second page is whole
    fs.ReleasePages(block);
    fs.ReleasePages(nullptr);
    int notPages = 0;
    EXPECT_DEATH(fs.ReleasePages(&notPages), "ReleasePages");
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
    std::string value = "untouched";
    EXPECT_FALSE(fs.ReadMachineString("SOFTWARE\\Electronic Arts", "Install Dir", value));
    EXPECT_EQ(value, "untouched");
}

}  // namespace
}  // namespace quarnel
