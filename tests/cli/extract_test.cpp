// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The built programs end to end: archives made by mkbig, unpacked by
// quarnel-extract into a real folder, compared byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "mkbig/big4_writer.h"
#include "support/fixture_data.h"
#include "support/process.h"
#include "support/real_streams.h"
#include "support/sha256.h"
#include "refpack/refpack.h"

namespace quarnel::test {
namespace {

namespace fs = std::filesystem;

// Small enough to make and unpack in a second or two, large enough that the
// sample holds both RefPack header kinds and maps of tens of KB.
constexpr const char* kSampleScale = "0.03";

// The title list as the game reads it, assembled here from its parts rather
// than copied, so that a slip in either copy shows.
struct TitleGroup {
    const char* header;
    std::array<std::pair<const char*, const char*>, 9> maps;  // identifier rest, title
};
const std::array<TitleGroup, 3> kTitleGroups = {{
    {"// Soviet Union Titles",
     {{{"s01_leningradcanals_tulm", "C1: Soviets 01 - Leningrad Canals"},
       {"s02_krasna45_tulm", "C1: Soviets 02 - Krasna-45"},
       {"s03_vladivostok_oskel", "C1: Soviets 03 - Vladivostok"},
       {"s04_geneva_brenv", "C1: Soviets 04 - Geneva"},
       {"s05_mykonos_faxen", "C1: Soviets 05 - Mykonos"},
       {"s06_iceland_brenv", "C1: Soviets 06 - Iceland"},
       {"s07_mountfuji_quorp", "C1: Soviets 07 - Mount Fuji"},
       {"s08_easterisland_lidrey", "C1: Soviets 08 - Easter Island"},
       {"s09_newyork_tulm", "C1: Soviets 09 - New York"}}}},
    {"// Allies Titles",
     {{{"a01_brightonbeach_faxen", "C2: Allies 01 - Brighton Beach"},
       {"a02_cannes_faxen", "C2: Allies 02 - Cannes"},
       {"a03_heidelberg_faxen", "C2: Allies 03 - Heidelberg"},
       {"a04_gibraltar_zanet", "C2: Allies 04 - Gibraltar"},
       {"a05_northsea_quorp", "C2: Allies 05 - North Sea"},
       {"a06_mountrushmore_quorp", "C2: Allies 06 - Mount Rushmore"},
       {"a07_tokyoharbor_oskel", "C2: Allies 07 - Tokyo Harbor"},
       {"a08_havana_tulm", "C2: Allies 08 - Havana"},
       {"a09_leningrad_tulm", "C2: Allies 09 - Leningrad"}}}},
    {"// Japanese Titles",
     {{{"j01_russianvillage_quorp", "C3: Japanese 01 - Russian Village"},
       {"j02_stalingrad_lidrey", "C3: Japanese 02 - Stalingrad"},
       {"j03_odessa_lidrey", "C3: Japanese 03 - Odessa"},
       {"j04_pearlharbor_oskel", "C3: Japanese 04 - Pearl Harbor"},
       {"j05_deepocean_oskel", "C3: Japanese 05 - Deep Ocean"},
       {"j06_losangeles_quorp", "C3: Japanese 06 - Los Angeles"},
       {"j07_yokohama_lidrey", "C3: Japanese 07 - Yokohama"},
       {"j08_kremlin_lidrey", "C3: Japanese 08 - Kremlin"},
       {"j09_amsterdam_brenv", "C3: Japanese 09 - Amsterdam"}}}},
}};

std::string ExpectedModStr() {
    std::string text;
    for (std::size_t g = 0; g < kTitleGroups.size(); ++g) {
        if (g > 0) {
            text += "\r\n\r\n\r\n\r\n";
        }
        text += std::string(kTitleGroups[g].header) + "\r\n";
        for (std::size_t m = 0; m < kTitleGroups[g].maps.size(); ++m) {
            if (m > 0) {
                text += "\r\n";
            }
            const auto& [rest, title] = kTitleGroups[g].maps[m];
            text += "MAP:MAP_MP_COOP_" + std::string(rest) + "\r\n\"" + title + "\"\r\nEND\r\n";
        }
    }
    return text;
}

// The first two stored bytes of every entry, read from the archive's table
// without the writer's help.
std::map<std::string, std::pair<std::uint8_t, std::uint8_t>> EntryHeads(
    const std::vector<std::uint8_t>& big) {
    auto be32 = [&](std::size_t at) {
        return std::uint32_t{big.at(at)} << 24 | std::uint32_t{big.at(at + 1)} << 16 |
               std::uint32_t{big.at(at + 2)} << 8 | big.at(at + 3);
    };
    std::map<std::string, std::pair<std::uint8_t, std::uint8_t>> heads;
    std::size_t at = 16;
    for (std::uint32_t i = 0, count = be32(8); i < count; ++i) {
        const std::uint32_t addr = be32(at);
        at += 8;
        std::string name;
        while (big.at(at) != 0) {
            name += static_cast<char>(big[at++]);
        }
        ++at;
        heads[name] = {big.at(addr), big.at(addr + 1)};
    }
    return heads;
}

void ExpectSameTree(const fs::path& expectedRoot, const fs::path& actualRoot) {
    const auto expected = ReadTree(expectedRoot);
    const auto actual = ReadTree(actualRoot);
    std::set<std::string> expectedNames, actualNames;
    for (const auto& [name, bytes] : expected) expectedNames.insert(name);
    for (const auto& [name, bytes] : actual) actualNames.insert(name);
    ASSERT_EQ(actualNames, expectedNames);
    for (const auto& [name, bytes] : expected) {
        const std::vector<std::uint8_t>& got = actual.at(name);
        const auto diff = std::mismatch(bytes.begin(), bytes.end(), got.begin(), got.end());
        EXPECT_TRUE(diff.first == bytes.end() && diff.second == got.end())
            << name << ": " << got.size() << " bytes instead of " << bytes.size()
            << ", first difference at offset " << (diff.first - bytes.begin());
    }
}

testing::AssertionResult RunsOk(const std::string& program, const std::vector<std::string>& args,
                                const fs::path& workDir) {
    const RunResult result = RunBuiltProgram(program, args, workDir);
    if (result.exitCode == 0) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << program << " exited with " << result.exitCode << ":\n"
                                       << result.err;
}

TEST(ExtractCli, SampleArchiveExtractsByteForByteAndWritesTheTitleList) {
    TempDir tmp;
    const fs::path archive = tmp.Path() / "MapsCampaign.big";
    const fs::path expected = tmp.Path() / "expected";
    const fs::path maps = tmp.Path() / "Maps";
    ASSERT_TRUE(RunsOk("mkbig",
                       {"sample", archive.string(), "--scale", kSampleScale, "--tree",
                        expected.string()},
                       tmp.Path()));

    // The comparison proves little unless the sample holds every kind of entry.
    std::set<std::pair<int, int>> kinds;
    for (const auto& [name, head] : EntryHeads(ReadBytes(archive))) {
        const bool compressed = head.second == 0xFB && (head.first == 0x10 || head.first == 0x90);
        kinds.insert(compressed ? std::pair<int, int>{head.first, head.second}
                                : std::pair<int, int>{0, 0});
    }
    ASSERT_EQ(kinds, (std::set<std::pair<int, int>>{{0, 0}, {0x10, 0xFB}, {0x90, 0xFB}}));

    fs::create_directory(maps);
    ASSERT_TRUE(RunsOk("quarnel-extract", {archive.string(), maps.string()}, tmp.Path()));

    ExpectSameTree(expected, maps);
    for (const TitleGroup& group : kTitleGroups) {
        for (const auto& [rest, title] : group.maps) {
            const std::string coop = std::string("MAP_MP_COOP_") + rest;
            EXPECT_TRUE(fs::is_regular_file(maps / coop / (coop + ".map"))) << coop;
        }
    }
    const std::vector<std::uint8_t> modStr = ReadBytes(tmp.Path() / "mod.str");
    EXPECT_EQ(std::string(modStr.begin(), modStr.end()), ExpectedModStr());
}

// Run from a home folder, as players run it: an archive's names outside the
// official maps folder land nowhere, neither in the current folder nor
// beside it, and the summary counts them as skipped.
TEST(ExtractCli, NoEntryLandsOutsideTheMapsFolderWhateverTheCurrentFolder) {
    TempDir tmp;
    const fs::path home = tmp.Path() / "home";
    const fs::path maps = tmp.Path() / "game" / "Maps";
    fs::create_directories(home);
    fs::create_directories(maps);
    const fs::path archive = tmp.Path() / "game" / "MapsCampaign.big";
    WriteBytes(archive, WriteBig4({
                            {".bashrc", ToBytes("echo owned")},
                            {".config\\autostart\\evil.desktop", ToBytes("[Desktop Entry]")},
                            {"sub\\x", ToBytes("x")},
                            {"data\\other\\camp_x.ini", ToBytes("ini")},
                            {"..\\beside.txt", ToBytes("beside")},
                            {"data\\maps\\official\\camp_x01\\NUL.map", ToBytes("device")},
                            {"data\\maps\\official\\camp_x01\\camp_x01.map", ToBytes("map")},
                        }));

    const RunResult run = RunBuiltProgram("quarnel-extract", {archive.string(), maps.string()}, home);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "quarnel-extract: 1 map folder (1 file) written in " + maps.string() +
                           "\nThe title list is " + (tmp.Path() / "game" / "mod.str").string() +
                           ".\n6 entries of the archive were skipped: a name outside data\\maps\\official\\, or not "
                           "a plain relative path, would land outside the maps folder.\nIn the game, the maps should "
                           "be in the map list of skirmish and network games, under their titles.\n");
    EXPECT_TRUE(fs::is_empty(home));
    std::set<std::string> everything;
    for (const auto& item : fs::recursive_directory_iterator(tmp.Path()))
        everything.insert(fs::relative(item.path(), tmp.Path()).generic_string());
    EXPECT_EQ(everything, (std::set<std::string>{"home", "game", "game/Maps", "game/MapsCampaign.big",
                                                 "game/mod.str", "game/Maps/MAP_MP_COOP_x01",
                                                 "game/Maps/MAP_MP_COOP_x01/MAP_MP_COOP_x01.map"}));
}

// A maps folder under a folder named camp_... is the player's: the maps land
// in it, not in a sibling renamed MAP_MP_COOP_..., which under /tmp anyone
// could have prepared.
TEST(ExtractCli, AMapsFolderUnderACampFolderReceivesTheMapsItself) {
    TempDir tmp;
    const fs::path maps = tmp.Path() / "camp_x" / "Maps";
    fs::create_directories(maps);
    fs::create_directories(tmp.Path() / "MAP_MP_COOP_x" / "Maps");
    const fs::path archive = tmp.Path() / "MapsCampaign.big";
    WriteBytes(archive, WriteBig4({{"data\\maps\\official\\camp_x01\\camp_x01.map", ToBytes("map")}}));
    ASSERT_TRUE(RunsOk("quarnel-extract", {archive.string(), maps.string()}, tmp.Path()));
    EXPECT_EQ(ReadBytes(maps / "MAP_MP_COOP_x01" / "MAP_MP_COOP_x01.map"), ToBytes("map"));
    EXPECT_TRUE(fs::is_empty(tmp.Path() / "MAP_MP_COOP_x" / "Maps"));
}

using ExtractCliRealStreams = RealStreamsTest;

TEST_F(ExtractCliRealStreams, StreamsOfTheGameEditorsEncoderUnpackToTheirKnownDigests) {
    TempDir tmp;
    std::vector<std::string> packArgs = {"pack", (tmp.Path() / "real.big").string()};
    for (const RealStream& real : Streams()) {
        const fs::path stream = tmp.Path() / real.name;
        WriteBytes(stream, real.stream);
        const std::string stem = fs::path(real.name).stem().string();
        packArgs.push_back("data\\maps\\official\\camp_" + stem + "\\" + real.name + "=" + stream.string());
    }
    ASSERT_TRUE(RunsOk("mkbig", packArgs, tmp.Path()));
    fs::create_directory(tmp.Path() / "Maps");
    ASSERT_TRUE(RunsOk("quarnel-extract",
                       {(tmp.Path() / "real.big").string(), (tmp.Path() / "Maps").string()},
                       tmp.Path()));

    for (const RealStream& real : Streams()) {
        const fs::path out =
            tmp.Path() / "Maps" / ("MAP_MP_COOP_" + fs::path(real.name).stem().string()) / real.name;
        ASSERT_TRUE(fs::is_regular_file(out)) << out;
        const std::vector<std::uint8_t> bytes = ReadBytes(out);
        EXPECT_EQ(Sha256Hex(bytes.data(), bytes.size()), real.digest) << real.name;
    }
}

// What the extraction must write for an entry packed with some mkbig options.
enum class Written { Original, StoredStream };

struct PackCase {
    const char* name;
    std::vector<std::string> options;
    Written written;
};

void PrintTo(const PackCase& c, std::ostream* os) { *os << c.name; }

class ExtractPacked : public testing::TestWithParam<PackCase> {};

TEST_P(ExtractPacked, WritesWhatTheProbeAccepts) {
    std::string text;
    for (int i = 0; i < 400; ++i) {
        text += "Waypoint_" + std::to_string(i % 37) + " Team_" + std::to_string(i % 11) + "\r\n";
    }
    const std::vector<std::uint8_t> original(text.begin(), text.end());
    TempDir tmp;
    WriteBytes(tmp.Path() / "in.txt", original);
    std::vector<std::string> args = {"pack", "p.big",
                                     "data\\maps\\official\\camp_x01\\camp_x01.txt=in.txt"};
    args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
    ASSERT_TRUE(RunsOk("mkbig", args, tmp.Path()));
    fs::create_directory(tmp.Path() / "Maps");
    ASSERT_TRUE(RunsOk("quarnel-extract", {"p.big", "Maps"}, tmp.Path()));

    const std::vector<std::uint8_t> out =
        ReadBytes(tmp.Path() / "Maps" / "MAP_MP_COOP_x01" / "MAP_MP_COOP_x01.txt");
    if (GetParam().written == Written::Original) {
        EXPECT_EQ(out, original);
        return;
    }
    // Stored as it is: the stream itself, which still decodes to the text.
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out[0], 0x11);
    EXPECT_EQ(out[1], 0xFB);
    std::vector<std::uint8_t> decoded(original.size() + 16);
    decoded.resize(RefPackDecompress(decoded.data(), decoded.size(), out.data(), out.size()));
    EXPECT_EQ(decoded, original);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractPacked,
    testing::Values(PackCase{"Plain", {}, Written::Original},
                    PackCase{"Compressed", {"--compress"}, Written::Original},
                    PackCase{"LiteralsOnly", {"--compress", "--level", "0"}, Written::Original},
                    PackCase{"CompressedSizeFieldIsStored", {"--compress", "--size-field"},
                             Written::StoredStream}),
    [](const testing::TestParamInfo<PackCase>& info) { return std::string(info.param.name); });

// A failure names the file it concerns, after the program's name.
TEST(ExtractCli, AFailureSaysWhichFile) {
    TempDir tmp;
    WriteBytes(tmp.Path() / "in.txt", {'x'});
    ASSERT_TRUE(RunsOk("mkbig", {"pack", "p.big", "data\\maps\\official\\deep\\er\\x.txt=in.txt"}, tmp.Path()));
    fs::create_directory(tmp.Path() / "Maps");
    // Only the last folder level is made, so the file has nowhere to go.
    const RunResult run = RunBuiltProgram("quarnel-extract", {"p.big", "Maps"}, tmp.Path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "quarnel-extract: Maps/deep/er/x.txt: Invalid filename.\nA folder of this path does not "
                       "exist. Check the path, or start the game once so that it makes its folders.\n");
}

struct BadUse {
    const char* name;
    std::vector<std::string> args;
    const char* message;  // part of what mkbig must say
};

void PrintTo(const BadUse& c, std::ostream* os) { *os << c.name; }

class MkbigBadUse : public testing::TestWithParam<BadUse> {};

TEST_P(MkbigBadUse, ExitsWithOneAndSaysWhyWithoutWritingAnArchive) {
    TempDir tmp;
    WriteBytes(tmp.Path() / "in.txt", {'x'});
    const RunResult result = RunBuiltProgram("mkbig", GetParam().args, tmp.Path());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(tmp.Path() / "o.big"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MkbigBadUse,
    testing::Values(
        BadUse{"NoCommand", {}, "no command"},
        BadUse{"UnknownCommand", {"unpack", "o.big"}, "unknown command"},
        BadUse{"SampleWithoutOutput", {"sample"}, "needs an output file"},
        BadUse{"ScaleZero", {"sample", "o.big", "--scale", "0"}, "--scale"},
        BadUse{"ScaleNotANumber", {"sample", "o.big", "--scale", "big"}, "--scale"},
        BadUse{"PackWithoutEntries", {"pack", "o.big"}, "NAME=FILE"},
        BadUse{"EntryWithoutFile", {"pack", "o.big", "name_only"}, "NAME=FILE"},
        BadUse{"LevelWithoutCompress", {"pack", "o.big", "a=in.txt", "--level", "3"}, "--compress"},
        BadUse{"LevelOutOfRange", {"pack", "o.big", "a=in.txt", "--compress", "--level", "10"},
               "--level"},
        BadUse{"MissingInputFile", {"pack", "o.big", "a=missing.txt"}, "missing.txt"}),
    [](const testing::TestParamInfo<BadUse>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quarnel::test
