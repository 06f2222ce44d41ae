// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The one walk over what a run writes, and the run and the removal that
// share it: for each entry, what the walk says is what the run writes and
// what the removal takes back, and nothing else.
#include "archive/output_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/removal.h"
#include "archive/extraction_run.h"
#include "base/error.h"
#include "maplist/mod_strings.h"
#include "mkbig/big4_writer.h"
#include "platform/memory_platform.h"
#include "support/fixture_data.h"
#include "support/recording_host.h"

namespace quarnel {
namespace {

using test::AbracadabraStream;
using test::Bytes;
using test::RecordingHost;
using test::ToBytes;

// What the walk says of an entry.
enum class Verdict { Written, Skipped, PathTooLong };

constexpr const char* kArchive = "C:\\game\\Data\\MapsCampaign.big";
constexpr const char* kMaps = "C:\\Maps\\";
// With its backslash, 242 units: a name of more than 17 behind the prefix
// goes over the limit.
const std::string kLongMaps = "C:\\" + std::string(238, 'm') + "\\";

struct WalkCase {
    std::string label;
    std::string name;
    Bytes stored;
    Verdict verdict;
    std::string path;  // as the trace shows it
    Bytes written;     // for Written
    std::string maps = kMaps;
    std::size_t zeros = 0;  // behind `written` in the file
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.label; }

std::string Repeated(std::string text, const std::string& part, int times) {
    while (times-- > 0) text += part;
    return text;
}

std::vector<WalkCase> Cases() {
    const Bytes plain = ToBytes("plain bytes");
    std::vector<WalkCase> cases = {
        {"Compressed", "data\\maps\\official\\camp_x\\camp_x.map", AbracadabraStream(), Verdict::Written,
         "C:\\Maps\\MAP_MP_COOP_x\\MAP_MP_COOP_x.map", ToBytes(test::kAbracadabra)},
        {"Plain", "DATA\\Maps\\Official\\notes.txt", plain, Verdict::Written, "C:\\Maps\\notes.txt", plain},
        // Declares 100,000 bytes, more than its 27 can produce: what it
        // produced is held, the rest of the file is zeros.
        {"DeclaresMoreThanItCanProduce", "data\\maps\\official\\short.map", AbracadabraStream(100000), Verdict::Written,
         "C:\\Maps\\short.map", ToBytes(test::kAbracadabra), kMaps, 100000 - 31},
        {"AtTheLimit", "data\\maps\\official\\" + std::string(17, 'n'), plain, Verdict::Written,
         kLongMaps + std::string(17, 'n'), plain, kLongMaps},
        {"OverTheLimit", "data\\maps\\official\\" + std::string(18, 'n'), plain, Verdict::PathTooLong,
         kLongMaps + std::string(18, 'n'), {}, kLongMaps},
        // Skipped before its length counts: each "\camp_" grows by seven.
        {"SkippedOverTheLimit", Repeated("data\\other", "\\camp_", 35), plain, Verdict::Skipped,
         Repeated("data\\other", "\\MAP_MP_COOP_", 35), {}, kLongMaps},
    };
    const struct {
        const char* label;
        const char* name;
        const char* path;
    } skipped[] = {
        {"Bashrc", ".bashrc", ".bashrc"},
        {"Sub", "sub\\x", "sub\\x"},
        {"Dot", ".\\x", ".\\x"},
        {"OtherFolder", "data\\other\\camp_x.ini", "data\\other\\MAP_MP_COOP_x.ini"},
        {"PrefixInside", "..data\\maps\\official\\x", "..data\\maps\\official\\x"},
        {"Parent", "..\\x", "..\\x"},
        {"Drive", "C:\\x", "C:\\x"},
        {"Dots", "data\\maps\\official\\...\\x", "C:\\Maps\\...\\x"},
        {"TrailingDot", "data\\maps\\official\\a.\\x", "C:\\Maps\\a.\\x"},
        {"TrailingSpace", "data\\maps\\official\\a \\x", "C:\\Maps\\a \\x"},
        {"Device", "data\\maps\\official\\camp_x\\NUL.map", "C:\\Maps\\MAP_MP_COOP_x\\NUL.map"},
    };
    for (const auto& s : skipped) cases.push_back({s.label, s.name, plain, Verdict::Skipped, s.path, {}});
    return cases;
}

class SharedWalk : public testing::TestWithParam<WalkCase> {
protected:
    SharedWalk() {
        platform.AddFolder("C:\\work\\");
        platform.AddFolder(GetParam().maps);
        platform.AddFile(kArchive, WriteBig4({{GetParam().name, GetParam().stored}}));
    }

    // The entry's output, and what the walk said of it.
    std::pair<Verdict, EntryOutput> Walk() {
        OutputWalk walk(platform, kArchive);
        EXPECT_EQ(walk.Open(), RunOutcome::Done);
        const WalkedEntry entry = walk.Next();
        EXPECT_TRUE(walk.AtEnd());
        try {
            const EntryOutput output = walk.OutputFor(entry, GetParam().maps);
            if (output.written) {
                EXPECT_EQ(Bytes(entry.Bytes(), entry.Bytes() + entry.ByteCount()), GetParam().written);
                EXPECT_EQ(entry.FileSize(), GetParam().written.size() + GetParam().zeros);
            }
            return {output.written ? Verdict::Written : Verdict::Skipped, output};
        } catch (const Error& error) {
            EntryOutput output;
            output.path = error.Path();
            EXPECT_EQ(platform.TraceLines().back(), "BIG4 -> Output File Name: " + output.path);
            return {Verdict::PathTooLong, output};
        }
    }

    std::string RunForError() {
        RecordingHost host(platform, kArchive, GetParam().maps);
        try {
            ExtractionRun(platform, host).Run();
        } catch (const Error& error) {
            return error.Message();
        }
        return "";
    }

    std::vector<std::string> Files() const {
        std::vector<std::string> files = platform.FilePaths();
        std::sort(files.begin(), files.end());
        return files;
    }

    MemoryPlatform platform;
};

TEST_P(SharedWalk, TheRunWritesAndTheRemovalTakesBackWhatTheWalkSays) {
    const WalkCase& c = GetParam();
    const auto [verdict, output] = Walk();
    EXPECT_EQ(verdict, c.verdict);
    EXPECT_EQ(output.path, c.path);

    // Where an earlier rule would have put a skipped entry, a file of the
    // same bytes that the player has: no run writes it, so none takes it back.
    if (c.verdict == Verdict::Skipped && c.path.size() < 100) platform.AddFile(c.path, c.stored);
    const std::vector<std::string> before = Files();

    const std::string error = RunForError();
    if (c.verdict == Verdict::PathTooLong) {
        EXPECT_EQ(error, PathTooLongError(c.name, c.path).Message());
        // A removal stops where the run stops, before it deletes anything:
        // not even the title list that an earlier run left.
        platform.AddFile(ModStringsPath(kArchive), ModStringsText());
        const std::vector<std::string> planted = Files();
        try {
            Removal removal(platform, kArchive, c.maps);
            ADD_FAILURE() << "the removal went on";
        } catch (const Error& raised) {
            EXPECT_EQ(raised.Message(), error);
            EXPECT_EQ(raised.Path(), c.path);
        }
        EXPECT_EQ(Files(), planted);
        return;
    }
    ASSERT_EQ(error, "");
    if (c.verdict == Verdict::Written) {
        Bytes file = c.written;
        file.resize(file.size() + c.zeros);
        EXPECT_EQ(platform.FileBytes(c.path), file);
    }

    Removal removal(platform, kArchive, c.maps);
    std::vector<std::string> goes;
    for (const RemovalItem& item : removal.Items()) {
        EXPECT_EQ(item.state, RemovalItem::State::Removable) << item.path;
        if (item.kind == RemovalItem::Kind::OutputFile) goes.push_back(item.path);
    }
    EXPECT_EQ(goes, c.verdict == Verdict::Written ? std::vector<std::string>{c.path} : std::vector<std::string>{});
    removal.CarryOut();
    EXPECT_EQ(Files(), before);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, SharedWalk, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<WalkCase>& info) { return info.param.label; });

// Where a written entry goes, as the run and the removal both read it: below
// the maps folder's own text, and the one level a run creates, the last
// before the name's last backslash.
TEST(EntryOutputTest, NamesTheFoldersBelowTheMapsFolderAndTheOneARunCreates) {
    const struct {
        const char* name;
        const char* maps;
        const char* mapsText;
        std::vector<std::string> folders;
        const char* file;
        std::size_t created;
    } cases[] = {
        {"data\\maps\\official\\camp_x\\camp_x.map", "C:\\Maps", "C:\\Maps\\", {"MAP_MP_COOP_x"}, "MAP_MP_COOP_x.map",
         1},
        {"data\\maps\\official\\camp_x\\deep\\f.txt", "C:\\Maps\\", "C:\\Maps\\", {"MAP_MP_COOP_x", "deep"},
         "f.txt", 2},
        {"data\\maps\\official\\top.txt", "C:\\Maps\\", "C:\\Maps\\", {}, "top.txt", 0},
        // A "/" behind the last backslash ends no folder of the run's.
        {"data\\maps\\official\\nn\\deeper/x.map", "C:\\Maps\\", "C:\\Maps\\", {"nn", "deeper"}, "x.map", 1},
        {"data\\maps\\official\\a/b.map", "C:\\Maps\\", "C:\\Maps\\", {"a"}, "b.map", 0},
        // The maps folder's text is the player's, "\\camp_" and all.
        {"data\\maps\\official\\camp_s01\\a.map", "/tmp/camp_x/Maps", "/tmp/camp_x/Maps\\", {"MAP_MP_COOP_s01"},
         "a.map", 1},
        {"data\\maps\\official\\a.txt", "", "", {}, "a.txt", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPlatform platform;
        platform.AddFile(kArchive, WriteBig4({{c.name, ToBytes("x")}}));
        OutputWalk walk(platform, kArchive);
        ASSERT_EQ(walk.Open(), RunOutcome::Done);
        const EntryOutput output = walk.OutputFor(walk.Next(), c.maps);
        ASSERT_TRUE(output.written);
        EXPECT_EQ(output.maps, c.mapsText);
        EXPECT_EQ(output.folders, c.folders);
        EXPECT_EQ(output.name, c.file);
        EXPECT_EQ(output.created, c.created);
    }
}

}  // namespace
}  // namespace quarnel
