// Files that appear whole or not at all: the temporary name, and what a
// failure at each step leaves behind.
#include "platform/whole_file.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/memory_platform.h"

namespace quarnel {
namespace {

const std::string kMark = "\xC7\x82";  // U+01C2

TEST(TemporaryPath, TheMarkTakesThePlaceOfTheNamesFirstCharactersInTheSameFolder) {
    const struct {
        std::string target;
        std::string expected;
    } cases[] = {
        {"C:\\Maps\\MAP_MP_COOP_s01\\MAP_MP_COOP_s01.map", "C:\\Maps\\MAP_MP_COOP_s01\\" + kMark + "P_MP_COOP_s01.map"},
        {"C:\\game\\Data\\mod.str", "C:\\game\\Data\\" + kMark + "d.str"},
        {"C:mod.str", "C:" + kMark + "d.str"},                          // a drive's current folder
        {"mod.str", kMark + "d.str"},                                    // the current folder
        {"C:\\Maps\\sub/camp_x.map", "C:\\Maps\\sub/" + kMark + "mp_x.map"},  // "/" ends the folder too
        {"C:\\Maps\\\xC3\xA9t\xC3\xA9.map", "C:\\Maps\\" + kMark + "t\xC3\xA9.map"},  // "été": one 2-byte character
        {"C:\\Maps\\a\xC3\xA9.map", "C:\\Maps\\" + kMark + ".map"},             // ASCII, then whole "é"
        {"C:\\Maps\\\xE3\x83\x9E.map", "C:\\Maps\\" + kMark + ".map"},          // one 3-byte character
        {"C:\\Maps\\x", "C:\\Maps\\" + kMark},
    };
    for (const auto& c : cases) EXPECT_EQ(TemporaryPathFor(c.target), c.expected) << c.target;
}

// UTF-16 units: what Windows' 259 limit counts.
std::size_t Utf16Units(const std::string& utf8) {
    std::size_t units = 0;
    for (const unsigned char c : utf8) {
        if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

TEST(TemporaryPath, IsNeverLongerThanItsTargetInUtf16UnitsNorInBytesBeyondAOneByteName) {
    const std::vector<std::string> names = {
        "ab", "a", "abc.map", "\xC3\xA9", "\xC3\xA9x", "a\xC3\xA9", "\xE3\x83\x9E", "a\xE3\x83\x9E\xE3\x83\x9E",
        "\xF0\x9F\x98\x80x", "a\xF0\x9F\x98\x80", std::string(255, 'n'),
    };
    for (const std::string& name : names) {
        const std::string target = "C:\\Maps\\folder\\" + name;
        const std::string temporary = TemporaryPathFor(target);
        EXPECT_LE(Utf16Units(temporary), Utf16Units(target)) << name;
        if (name.size() > 1) {
            EXPECT_LE(temporary.size(), target.size()) << name;
        }
        EXPECT_NE(temporary, target);
    }
}

// The reason no entry can produce the name: no byte and no byte pair of any
// of Windows' ANSI code pages decodes to the mark, so no name read in one of
// them and turned into UTF-8 holds it.
TEST(TemporaryPath, NoAnsiCodePageDecodesAnyBytesToTheMark) {
    for (const char* codePage : {"CP874", "CP932", "CP936", "CP949", "CP950", "CP1250", "CP1251", "CP1252",
                                 "CP1253", "CP1254", "CP1255", "CP1256", "CP1257", "CP1258"}) {
        const iconv_t convert = iconv_open("UTF-8", codePage);
        ASSERT_NE(convert, reinterpret_cast<iconv_t>(-1)) << "no converter for " << codePage;
        std::size_t decoded = 0;
        for (unsigned first = 1; first < 256; ++first) {
            for (unsigned second = 0; second < 256; ++second) {
                char in[2] = {static_cast<char>(first), static_cast<char>(second)};
                char out[16] = {};
                char* inAt = in;
                char* outAt = out;
                std::size_t inLeft = second == 0 ? 1 : 2;
                std::size_t outLeft = sizeof out;
                iconv(convert, nullptr, nullptr, nullptr, nullptr);
                iconv(convert, &inAt, &inLeft, &outAt, &outLeft);
                const std::string text(out, static_cast<std::size_t>(outAt - out));
                decoded += text.empty() ? 0 : 1;
                ASSERT_EQ(text.find(kMark), std::string::npos)
                    << codePage << " decodes " << first << " " << second << " to the mark";
            }
        }
        iconv_close(convert);
        EXPECT_GT(decoded, 255u) << codePage << " decoded almost nothing";
    }
}

// --- Writing ------------------------------------------------------------------

constexpr char kTarget[] = "C:\\Maps\\MAP_MP_COOP_s01\\MAP_MP_COOP_s01.map";
const std::string kNew = "the new map, whole";

struct StepFailure {
    const char* label;
    std::function<void(MemoryPlatform&)> arrange;
    int code;
    bool temporaryStays = false;  // the fake keeps the handle of a close that failed, as Windows would
};

void PrintTo(const StepFailure& c, std::ostream* os) { *os << c.label; }

class WholeFileStep : public testing::TestWithParam<StepFailure> {};

// Whether or not an older file was there, a failure at any step leaves the
// target as it was and raises that step's own code.
TEST_P(WholeFileStep, FailureLeavesTheTargetAsItWasAndNoTemporaryFile) {
    const StepFailure& c = GetParam();
    for (const auto& old : {std::optional<std::string>{}, std::optional<std::string>{"old"}}) {
        MemoryPlatform platform;
        platform.AddFolder("C:\\Maps\\MAP_MP_COOP_s01");
        if (old) platform.AddFile(kTarget, *old);
        c.arrange(platform);
        try {
            WriteWholeFile(platform, kTarget, kNew.data(), kNew.size(), ShareMode::ReadWrite);
            ADD_FAILURE() << "the write succeeded";
        } catch (const Error& error) {
            EXPECT_EQ(error.IoCode(), c.code);
        }
        EXPECT_EQ(platform.HasFile(kTarget), old.has_value());
        if (old) {
            EXPECT_EQ(platform.FileText(kTarget), *old);
        }
        EXPECT_EQ(platform.HasFile(TemporaryPathFor(kTarget)), c.temporaryStays);
        EXPECT_EQ(platform.OpenFileCount(), c.temporaryStays ? 1u : 0u);
    }
}

const std::string kTemporary = TemporaryPathFor(kTarget);

INSTANTIATE_TEST_SUITE_P(
    EveryStep, WholeFileStep,
    testing::Values(
        StepFailure{"CreateDenied",
                    [](MemoryPlatform& p) { p.InjectFault(Fault{.op = Op::Create, .pathContains = kTemporary}); },
                    kAccessDenied},
        StepFailure{"WriteDenied",
                    [](MemoryPlatform& p) { p.InjectFault(Fault{.op = Op::Write, .pathContains = kTemporary}); },
                    kAccessDenied},
        StepFailure{"ShortWrite",
                    [](MemoryPlatform& p) {
                        p.InjectFault(Fault{.op = Op::Write, .pathContains = kTemporary, .partial = 5});
                    },
                    kIoDiskFull},
        StepFailure{"DiskFull", [](MemoryPlatform& p) { p.SetDiskCapacity(5); }, kIoDiskFull},
        StepFailure{"CloseFails",
                    [](MemoryPlatform& p) { p.InjectFault(Fault{.op = Op::Close, .pathContains = kTemporary}); },
                    kAccessDenied, true},
        StepFailure{"MoveFails", [](MemoryPlatform& p) { p.InjectFault(Fault{.op = Op::Replace}); }, kAccessDenied}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(WholeFile, ReplacesTheTargetAndTheTemporaryFileThatAKilledRunLeft) {
    MemoryPlatform platform;
    platform.AddFile(kTarget, "old");
    platform.AddFile(kTemporary, "half of a map from a run that was killed, longer than the new one");
    WriteWholeFile(platform, kTarget, kNew.data(), kNew.size(), ShareMode::None);
    EXPECT_EQ(platform.FileText(kTarget), kNew);
    EXPECT_FALSE(platform.HasFile(kTemporary));
    EXPECT_EQ(platform.FilePaths(), std::vector<std::string>{kTarget});
    EXPECT_EQ(platform.OpenFileCount(), 0u);
}

// A target held without sharing, or read-only, fails the move: with the code
// that its creation used to fail with.
TEST(WholeFile, ATargetThatRefusesToBeReplacedFailsWithCreatesCode) {
    const struct {
        const char* what;
        std::function<void(MemoryPlatform&)> arrange;
        int code;
    } cases[] = {
        {"held", [](MemoryPlatform& p) { p.LockFile(kTarget); }, kSharingViolation},
        {"read-only", [](MemoryPlatform& p) { p.SetReadOnly(kTarget); }, kAccessDenied},
    };
    for (const auto& c : cases) {
        MemoryPlatform platform;
        platform.AddFile(kTarget, "old");
        c.arrange(platform);
        int created = 0;
        try {
            platform.Close(platform.Create(kTarget, ShareMode::ReadWrite));
        } catch (const Error& error) {
            created = error.IoCode();
        }
        int replaced = 0;
        try {
            WriteWholeFile(platform, kTarget, kNew.data(), kNew.size(), ShareMode::ReadWrite);
        } catch (const Error& error) {
            replaced = error.IoCode();
        }
        EXPECT_EQ(replaced, c.code) << c.what;
        EXPECT_EQ(replaced, created) << c.what;
        EXPECT_EQ(platform.FileText(kTarget), "old") << c.what;
        EXPECT_FALSE(platform.HasFile(kTemporary)) << c.what;
    }
}

}  // namespace
}  // namespace quarnel
