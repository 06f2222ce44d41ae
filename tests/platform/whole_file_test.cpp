// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Files that appear whole or not at all: the temporary name, and what a
// failure at each step leaves behind.
#include "platform/whole_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/paths.h"
#include "platform/file.h"
#include "platform/memory_platform.h"
#include "support/io_code.h"
#include "support/whole_write.h"

namespace quarnel {
namespace {

using test::IoCodeOf;

const std::string kMark = "~";
const std::string kEarlierMark = "\xC7\x82";  // U+01C2, the mark of version 1.0.0

std::string UpperCased(std::string text) {
    for (char& c : text) c = AsciiUpper(c);
    return text;
}
// A draw whose characters read "abcdefgh": 10, 11, 12, ... in 5-bit groups.
constexpr std::uint64_t kDrawAbc = 0x8c1ee6b16a;

TEST(TemporaryPath, TheMarkAndTheDrawTakeThePlaceOfTheNamesFirstCharactersInTheSameFolder) {
    const struct {
        std::string target;
        std::string expected;
    } cases[] = {
        {"C:\\Maps\\MAP_MP_COOP_s01\\MAP_MP_COOP_s01.map", "C:\\Maps\\MAP_MP_COOP_s01\\" + kMark + "abcdefghOP_s01.map"},
        {"C:\\game\\Data\\mod.str", "C:\\game\\Data\\" + kMark + "abcdef"},  // seven units: six drawn
        {"C:mod.str", "C:" + kMark + "abcdef"},                            // a drive's current folder
        {"mod.str", kMark + "abcdef"},                                      // the current folder
        {"C:\\Maps\\sub/camp_x.map", "C:\\Maps\\sub/" + kMark + "abcdefghp"},  // "/" ends the folder too
        {"C:\\Maps\\\xC3\xA9t\xC3\xA9.map", "C:\\Maps\\" + kMark + "abcdef"},  // "été.map": 7 units, 9 bytes
        // "マップ表_camp_map_01.map": three-byte characters give bytes, not units.
        {"C:\\Maps\\\xE3\x83\x9E\xE3\x83\x83\xE3\x83\x97\xE8\xA1\xA8_camp_map_01.map",
         "C:\\Maps\\" + kMark + "abcdefgh_map_01.map"},
        {"C:\\Maps\\a\xF0\x9F\x98\x80", "C:\\Maps\\" + kMark + "ab"},  // a character of two units
        {"C:\\Maps\\ab", "C:\\Maps\\" + kMark + "a"},
        {"C:\\Maps\\x", "C:\\Maps\\" + kMark},  // no room for a drawn character
        // No name, no file: nothing to stand in for.
        {"C:\\Maps\\folder\\", "C:\\Maps\\folder\\"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(TemporaryPathFor(c.target, kDrawAbc), c.expected) << c.target;
}

TEST(TemporaryPath, EveryDrawGivesItsOwnNameFromDigitsAndLowerCaseLetters) {
    const std::string target = "C:\\Maps\\MAP_MP_COOP_s01\\MAP_MP_COOP_s01.map";
    const std::string zeros = TemporaryPathFor(target, 0);
    EXPECT_EQ(zeros, "C:\\Maps\\MAP_MP_COOP_s01\\" + kMark + "00000000OP_s01.map");
    EXPECT_EQ(TemporaryPathFor(target, ~std::uint64_t{0}), "C:\\Maps\\MAP_MP_COOP_s01\\" + kMark + "vvvvvvvvOP_s01.map");
    // Each of the 40 bits drawn shows in the name.
    for (int bit = 0; bit < 40; ++bit) {
        EXPECT_NE(TemporaryPathFor(target, std::uint64_t{1} << bit), zeros) << "bit " << bit;
    }
    EXPECT_EQ(TemporaryPathFor(target, std::uint64_t{1} << 40), zeros) << "only 40 bits are drawn";
}

// UTF-16 units: what Windows' 259 limit counts.
std::size_t Utf16Units(const std::string& utf8) {
    std::size_t units = 0;
    for (const unsigned char c : utf8) {
        if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

// A temporary path longer than its target would fail the path limit, or a
// POSIX name limit of 255 bytes, where the target itself would not. What
// replaces the name's first characters is ASCII, which Wine can create
// under any locale.
TEST(TemporaryPath, IsNeverLongerThanItsTargetInUtf16UnitsNorInBytesAndItsMarkAndDrawAreAscii) {
    const std::vector<std::string> names = {
        "", "ab", "a", "abc.map", "mod.str", "123456789", "1234567890", "\xC3\xA9", "\xC3\xA9x", "a\xC3\xA9",
        "\xE3\x83\x9E", "a\xE3\x83\x9E\xE3\x83\x9E", "\xF0\x9F\x98\x80x", "a\xF0\x9F\x98\x80",
        "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80", std::string(255, 'n'),
    };
    for (const std::string& name : names) {
        const std::string target = "C:\\Maps\\folder\\" + name;
        for (const std::uint64_t draw : {std::uint64_t{0}, kDrawAbc, ~std::uint64_t{0}}) {
            const std::string temporary = TemporaryPathFor(target, draw);
            EXPECT_LE(Utf16Units(temporary), Utf16Units(target)) << name;
            EXPECT_LE(temporary.size(), target.size()) << name;
            if (!name.empty()) {
                EXPECT_NE(temporary, target) << name;
                const std::string drawnPart = temporary.substr(15, std::min<std::size_t>(9, Utf16Units(name)));
                EXPECT_TRUE(std::all_of(drawnPart.begin(), drawnPart.end(),
                                        [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
                    << name;
            }
        }
    }
}

TEST(TemporaryPath, TellsTheTemporaryNamesOfATargetFromEveryOtherName) {
    const std::string map = "C:\\Maps\\MAP_MP_COOP_s01\\MAP_MP_COOP_s01.map";
    const std::string modStr = "C:\\game\\Data\\mod.str";
    const struct {
        std::string name;
        std::string target;
        bool expected;
    } cases[] = {
        {kMark + "abcdefghOP_s01.map", map, true},
        {kMark + "00000000OP_s01.map", map, true},
        {kMark + "abcdefghop_S01.MAP", map, true},  // the rest compared without regard to case
        {kMark + "abcdef", modStr, true},
        // What version 1.0.0 left: its mark took two bytes, so its rest was
        // one character shorter, and it once had a fixed name too.
        {kEarlierMark + "abcdefghP_s01.map", map, true},
        {kEarlierMark + "P_MP_COOP_s01.map", map, true},
        {kEarlierMark + "abcdef", modStr, true},
        {kEarlierMark + "d.str", modStr, true},
        {kMark + "abcdefghOP_s01.tga", map, false},  // another target's
        {kMark + "abcdefgOP_s01.map", map, false},   // one drawn character short
        {kMark + "abcdefghP_s01.map", map, false},   // one character of the rest short
        {kMark + "abcdefgwOP_s01.map", map, false},  // "w" is not drawn
        {kMark + "abcdefgHOP_s01.map", map, false},  // nor is an upper-case letter
        {kMark + "AP_MP_COOP_s01.map", map, false},  // the new mark never had a fixed name
        {kMark + "od.str", modStr, false},
        {kEarlierMark + "abcdefghOP_s01.map", map, false},
        {"MAP_MP_COOP_s01.map", map, false},
        {"xabcdefghOP_s01.map", map, false},
        {kMark + "abcdefg", modStr, false},
        {kMark + "abcde", modStr, false},
        {"", modStr, false},
        {kMark, "C:\\Maps\\folder\\", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsTemporaryNameFor(c.name, c.target), c.expected) << c.name;
}

// An archive may hold a name of a draw's shape for another of its names, and
// a target may have one itself: neither a path its writer spares nor the
// target itself is taken for a leftover.
TEST(TemporaryPath, LeftoversAreNeitherTheTargetNorAPathTheWriterSpares) {
    MemoryPlatform platform;
    const std::string folder = "C:\\Maps\\MAP_MP_COOP_s01\\";
    const std::string target = folder + "MAP_MP_COOP_s01.map";
    const std::string written = TemporaryPathFor(target, 1);
    const std::string killed = TemporaryPathFor(target, 2);
    const std::string earlier = folder + kEarlierMark + "P_MP_COOP_s01.map";
    for (const std::string& path : {target, written, killed, earlier}) platform.AddFile(path, "x");

    const HeldFolder held(platform, platform.OpenFolder(folder));
    const ListedFolder listed(platform, held.Handle(), folder);
    // The leftovers as paths, in order.
    const auto found = [&](const std::string& of, const std::set<std::string>& spared) {
        std::vector<std::string> paths;
        for (const std::string& name : listed.LeftoversOf(of.substr(folder.size()), spared))
            paths.push_back(folder + name);
        std::sort(paths.begin(), paths.end());
        return paths;
    };
    const auto sorted = [](std::vector<std::string> paths) {
        std::sort(paths.begin(), paths.end());
        return paths;
    };
    EXPECT_EQ(found(target, {PathKey(written)}), sorted({earlier, killed}));
    EXPECT_EQ(found(target, {}), sorted({earlier, killed, written}));
    // A target of a draw's shape is one of its own temporary names.
    ASSERT_TRUE(IsTemporaryNameFor(written.substr(folder.size()), written));
    EXPECT_EQ(found(written, {}), std::vector<std::string>{killed}) << "the target itself is no leftover";
}

// The listing finds names through an index: it must give what a scan of its
// names with the plain rules gives, as names come and go.
TEST(ListedFolder, ItsIndexAgreesWithAScanOfItsNames) {
    const std::vector<std::string> targets = {"MAP_MP_COOP_s01.map", "mod.str", "ab", "x", "\xC3\xA9t\xC3\xA9.map"};
    std::vector<std::string> names = {"MAP_MP_COOP_s01.map", "map_mp_coop_S01.MAP", "mod.str", "MOD.STR", "Ab", "x"};
    for (const std::string& target : targets) {
        for (const std::uint64_t draw : {std::uint64_t{0}, kDrawAbc, ~std::uint64_t{0}}) {
            names.push_back(TemporaryPathFor(target, draw));
            names.push_back(UpperCased(TemporaryPathFor(target, draw)));
        }
        names.push_back(kEarlierMark + target.substr(std::min<std::size_t>(2, target.size())));
    }
    names.push_back(kMark + "abcdefghOP_s01.tga");
    // Names that differ in case alone are two, as on POSIX.
    MemoryPlatform platform;
    platform.AddFile("C:\\f\\listed.txt", "x");
    const HeldFolder held(platform, platform.OpenFolder("C:\\f"));
    ListedFolder listed(platform, held.Handle(), "C:\\f\\");
    ASSERT_EQ(listed.Names(), std::vector<std::string>{"listed.txt"});
    for (const std::string& name : names) listed.Add(name);
    listed.Add(names.front());
    const auto agree = [&](const char* when) {
        const std::vector<std::string> present = listed.Names();
        for (const std::string& target : targets) {
            std::vector<std::string> scanned;
            for (const std::string& name : present)
                if (name != target && IsTemporaryNameFor(name, target)) scanned.push_back(name);
            std::vector<std::string> indexed = listed.LeftoversOf(target);
            std::sort(scanned.begin(), scanned.end());
            std::sort(indexed.begin(), indexed.end());
            EXPECT_EQ(indexed, scanned) << target << ", " << when;
            for (const std::string& asked : {target, UpperCased(target)})
                EXPECT_EQ(listed.Find(asked), MatchingName(asked, present)) << asked << ", " << when;
        }
    };
    agree("as listed");
    listed.Add(TemporaryPathFor("mod.str", 5));
    listed.Add("MAP_MP_COOP_S01.map");
    agree("with names added");
    EXPECT_EQ(listed.Find("nothing"), "");
}

// --- Writing ------------------------------------------------------------------

constexpr char kFolder[] = "C:\\Maps\\MAP_MP_COOP_s01\\";
constexpr char kTarget[] = "C:\\Maps\\MAP_MP_COOP_s01\\MAP_MP_COOP_s01.map";
const std::string kNew = "the new map, whole";
const std::string kTemporary = TemporaryPathFor(kTarget, MemoryPlatform::kFixedRandom);

// Every file in the folder whose name begins with the mark.
std::vector<std::string> MarkedFiles(const MemoryPlatform& platform) {
    std::vector<std::string> marked;
    for (const std::string& path : platform.FilePaths()) {
        if (path.find("\\" + kMark) != std::string::npos) marked.push_back(path);
    }
    return marked;
}

struct StepFailure {
    const char* label;
    std::function<void(MemoryPlatform&)> arrange;
    int code;
};

void PrintTo(const StepFailure& c, std::ostream* os) { *os << c.label; }

class WholeFileStep : public testing::TestWithParam<StepFailure> {};

// Whether or not an older file was there, a failure at any step leaves the
// target as it was, no temporary file and no open handle, and raises that
// step's own code.
TEST_P(WholeFileStep, FailureLeavesTheTargetAsItWasAndNoTemporaryFile) {
    const StepFailure& c = GetParam();
    for (const auto& old : {std::optional<std::string>{}, std::optional<std::string>{"old"}}) {
        MemoryPlatform platform;
        platform.AddFolder(kFolder);
        if (old) platform.AddFile(kTarget, *old);
        c.arrange(platform);
        try {
            test::WriteWhole(platform, kTarget, kNew.data(), kNew.size(), ShareMode::ReadWrite);
            ADD_FAILURE() << "the write succeeded";
        } catch (const Error& error) {
            EXPECT_EQ(error.IoCode(), c.code);
        }
        EXPECT_EQ(platform.HasFile(kTarget), old.has_value());
        if (old) {
            EXPECT_EQ(platform.FileText(kTarget), *old);
        }
        EXPECT_EQ(MarkedFiles(platform), std::vector<std::string>{});
        EXPECT_EQ(platform.OpenFileCount(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryStep, WholeFileStep,
    testing::Values(
        StepFailure{"CreateDenied",
                    [](MemoryPlatform& p) { p.InjectFault(Fault{.op = Op::CreateNew, .pathContains = kTemporary}); },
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
                    kAccessDenied},
        StepFailure{"MoveFails", [](MemoryPlatform& p) { p.InjectFault(Fault{.op = Op::Move}); }, kAccessDenied}),
    [](const auto& info) { return std::string(info.param.label); });

// What killed runs left for the target goes; what is not theirs, or is in
// use, or is not a plain file, stays.
TEST(WholeFile, DeletesTheTemporaryFilesThatKilledRunsLeftForItsTargetAndNothingElse) {
    MemoryPlatform platform;
    platform.AddFile(kTarget, "old");
    const std::string killed = TemporaryPathFor(kTarget, 77);
    const std::string earlierVersion = std::string(kFolder) + kEarlierMark + "P_MP_COOP_s01.map";
    const std::string earlierDraw = std::string(kFolder) + kEarlierMark + "k3v0q9ahP_s01.map";
    const std::string otherTarget = TemporaryPathFor(std::string(kFolder) + "MAP_MP_COOP_s01.tga", 5);
    const std::string inUse = TemporaryPathFor(kTarget, 78);
    const std::string folderLikeOne = TemporaryPathFor(kTarget, 79);
    platform.AddFile(killed, "half of a map from a run that was killed, longer than the new one");
    platform.AddFile(earlierVersion, "half of a map from an earlier version");
    platform.AddFile(earlierDraw, "half of a map from an earlier version's draw");
    platform.AddFile(otherTarget, "half of another file");
    platform.AddFile(inUse, "a write going on");
    const FileHandle held = platform.OpenRead(inUse);
    platform.AddFolder(folderLikeOne);

    test::WriteWhole(platform, kTarget, kNew.data(), kNew.size(), ShareMode::None);

    EXPECT_EQ(platform.FileText(kTarget), kNew);
    EXPECT_FALSE(platform.HasFile(killed));
    EXPECT_FALSE(platform.HasFile(earlierVersion));
    EXPECT_FALSE(platform.HasFile(earlierDraw));
    EXPECT_TRUE(platform.HasFile(otherTarget));
    EXPECT_TRUE(platform.HasFile(inUse));
    EXPECT_TRUE(platform.HasFolder(folderLikeOne));
    EXPECT_EQ(platform.OpenFileCount(), 1u);
    platform.Close(held);
}

// A name that is taken when the file is created is passed over for another
// draw, a bounded number of times; it is never opened.
TEST(WholeFile, ATakenTemporaryNameIsPassedOverForAnotherDraw) {
    for (const int taken : {1, 7, 8}) {
        SCOPED_TRACE(taken);
        MemoryPlatform platform;
        platform.AddFile(kTarget, "old");
        // A folder at the name: nothing a run leaves, so nothing it deletes.
        platform.AddFolder(TemporaryPathFor(kTarget, 1));
        std::vector<std::uint64_t> draws(static_cast<std::size_t>(taken), 1);
        draws.push_back(2);
        platform.SetNextRandomNumbers(draws);
        try {
            test::WriteWhole(platform, kTarget, kNew.data(), kNew.size(), ShareMode::ReadWrite);
            EXPECT_LT(taken, 8) << "the write succeeded";
            EXPECT_EQ(platform.FileText(kTarget), kNew);
        } catch (const Error& error) {
            EXPECT_EQ(taken, 8) << error.Message();
            EXPECT_EQ(error.IoCode(), kFileExists);
            EXPECT_EQ(platform.FileText(kTarget), "old");
        }
        EXPECT_TRUE(platform.HasFolder(TemporaryPathFor(kTarget, 1)));
        EXPECT_EQ(MarkedFiles(platform), std::vector<std::string>{});
    }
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
        const int created =
            IoCodeOf([&] { platform.Close(platform.CreateInPlace(kTarget, ShareMode::ReadWrite)); });
        const int replaced = IoCodeOf(
            [&] { test::WriteWhole(platform, kTarget, kNew.data(), kNew.size(), ShareMode::ReadWrite); });
        EXPECT_EQ(replaced, c.code) << c.what;
        EXPECT_EQ(replaced, created) << c.what;
        EXPECT_EQ(platform.FileText(kTarget), "old") << c.what;
        EXPECT_EQ(MarkedFiles(platform), std::vector<std::string>{}) << c.what;
    }
}

}  // namespace
}  // namespace quarnel
