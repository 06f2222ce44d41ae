// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/extraction_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "archive/progress_range.h"
#include "base/error.h"
#include "maplist/mod_strings.h"
#include "mkbig/big4_writer.h"
#include "platform/memory_platform.h"
#include "platform/whole_file.h"
#include "support/fixture_data.h"
#include "support/recording_host.h"

namespace quarnel {
namespace {

using test::AbracadabraStream;
using test::Bytes;
using test::kAbracadabra;
using test::RecordingHost;
using test::ToBytes;
using ::testing::ElementsAre;

constexpr const char* kArchive = "C:\\Data\\MapsCampaign.big";
constexpr const char* kMaps = "C:\\Maps\\";

class RunTest : public ::testing::Test {
protected:
    RunTest() {
        platform.AddFolder("C:\\Data");
        platform.AddFolder(kMaps);
    }

    void PutArchive(const std::vector<Big4Entry>& entries) { platform.AddFile(kArchive, WriteBig4(entries)); }

    RunOutcome Run() {
        ExtractionRun run(platform, host);
        return run.Run();
    }

    // Runs and gives the error's message; "" when none was raised.
    std::string RunForError() {
        try {
            Run();
        } catch (const Error& error) {
            return error.Message();
        }
        return "";
    }

    MemoryPlatform platform;
    RecordingHost host{platform, kArchive, kMaps};
};

TEST_F(RunTest, GoodArchiveIsTracedStepByStepAndEveryEntryWritten) {
    PutArchive({
        {"data\\maps\\official\\camp_x01_sample\\camp_x01_sample.map", AbracadabraStream()},
        {"data\\maps\\official\\Camp_x01_sample\\notes.txt", ToBytes("hello")},
        {"data\\maps\\official\\misc\\empty.txt", {}},
    });
    // An older, longer file at an output path is replaced whole.
    platform.AddFolder("C:\\Maps\\MAP_MP_COOP_x01_sample");
    platform.AddFile("C:\\Maps\\MAP_MP_COOP_x01_sample\\notes.txt", std::string(100, 'o'));

    EXPECT_EQ(Run(), RunOutcome::Done);

    EXPECT_THAT(
        platform.TraceLines(),
        ElementsAre(
            "BIG4 -> Initializing Extraction...", "BIG4 -> Opening archive: C:\\Data\\MapsCampaign.big",
            "BIG4 -> Header OK", "BIG4 -> Archive size: 206 bytes.", "BIG4 -> Found 3 archived files.",
            "BIG4 -> File Information block size: 0xAE", "BIG4 -> Processing 3 files:",
            // A compressed entry.
            "BIG4 -> Copying archived file name.", "BIG4 -> Reading archived file data.",
            "BIG4 -> ArchivedFile.Name = data\\maps\\official\\camp_x01_sample\\camp_x01_sample.map",
            "BIG4 -> ArchivedFile.Addr = 0xAE", "BIG4 -> ArchivedFile.Size = 0x1B", "BIG4 -> ArchivedFile.USize = 0x1F",
            "BIG4 -> Decompressing archived file.", "BIG4 -> Creating directories.",
            "BIG4 -> Output File Name: C:\\Maps\\MAP_MP_COOP_x01_sample\\MAP_MP_COOP_x01_sample.map",
            "BIG4 -> Saving file.", "BIG4 -> Freeing memory.",
            // Stored plain: no USize line, but "Decompressing" all the same.
            "BIG4 -> Copying archived file name.", "BIG4 -> Reading archived file data.",
            "BIG4 -> ArchivedFile.Name = data\\maps\\official\\Camp_x01_sample\\notes.txt",
            "BIG4 -> ArchivedFile.Addr = 0xC9", "BIG4 -> ArchivedFile.Size = 0x5", "BIG4 -> Decompressing archived file.",
            "BIG4 -> Creating directories.", "BIG4 -> Output File Name: C:\\Maps\\MAP_MP_COOP_x01_sample\\notes.txt",
            "BIG4 -> Saving file.", "BIG4 -> Freeing memory.",
            // Nothing stored at all.
            "BIG4 -> Copying archived file name.", "BIG4 -> Reading archived file data.",
            "BIG4 -> ArchivedFile.Name = data\\maps\\official\\misc\\empty.txt", "BIG4 -> ArchivedFile.Addr = 0xCE",
            "BIG4 -> ArchivedFile.Size = 0x0", "BIG4 -> Decompressing archived file.", "BIG4 -> Creating directories.",
            "BIG4 -> Output File Name: C:\\Maps\\misc\\empty.txt", "BIG4 -> Saving file.",
            "BIG4 -> Freeing memory."));

    EXPECT_THAT(host.events, ElementsAre("max 2", "min 0", "position 0", "status Extracting",        //
                                         "position 0", "messages", "position 1", "messages",          //
                                         "position 2", "messages",                                    //
                                         "title list C:\\Data\\MapsCampaign.big", "status Done"));
    EXPECT_EQ(host.progress.Max(), 2);
    EXPECT_EQ(host.progress.Position(), 2);

    EXPECT_EQ(platform.FileText("C:\\Maps\\MAP_MP_COOP_x01_sample\\MAP_MP_COOP_x01_sample.map"), kAbracadabra);
    EXPECT_EQ(platform.FileText("C:\\Maps\\MAP_MP_COOP_x01_sample\\notes.txt"), "hello");
    EXPECT_EQ(platform.FileText("C:\\Maps\\misc\\empty.txt"), "");
    EXPECT_EQ(platform.FileText("C:\\Data\\mod.str"), ModStringsText());
    EXPECT_EQ(platform.OpenFileCount(), 0u);
    EXPECT_EQ(platform.PagesInUse(), 0u);
    EXPECT_EQ(platform.PagesKept(), 0u) << "the pages kept between entries outlived the run";
    // Nothing but the entries' files and the list: no temporary file stays.
    EXPECT_EQ(platform.FilePaths().size(), 5u);
}

TEST_F(RunTest, MissingArchiveEndsTheRunBeforeAnythingIsOpened) {
    for (const std::string path : {"C:\\Data\\Missing.big", "C:\\Data", ""}) {
        platform.ClearTrace();
        host.events.clear();
        host.archivePath = path;
        EXPECT_EQ(Run(), RunOutcome::ArchiveNotFound) << path;
        EXPECT_THAT(platform.TraceLines(),
                    ElementsAre("BIG4 -> Initializing Extraction...", "BIG4 -> Error, archive not found."));
        EXPECT_THAT(host.events, ElementsAre("status ArchiveNotFound"));
    }
    EXPECT_TRUE(platform.CreatedPaths().empty());
    EXPECT_EQ(host.progress.Max(), 100);
}

TEST_F(RunTest, WrongMagicClosesTheArchiveAndChangesNothing) {
    platform.AddFile(kArchive, ToBytes("big4 and more"));
    EXPECT_EQ(Run(), RunOutcome::NotBig4);
    EXPECT_THAT(platform.TraceLines(),
                ElementsAre("BIG4 -> Initializing Extraction...", "BIG4 -> Opening archive: C:\\Data\\MapsCampaign.big"));
    EXPECT_TRUE(host.events.empty());
    EXPECT_EQ(platform.OpenFileCount(), 0u);
}

// The run keeps the range rule itself, so the host is asked for nothing: no
// range that its bar would refuse, and no status.
TEST_F(RunTest, EntryCountWithoutAProgressRangeEndsTheRunBeforeExtracting) {
    for (const std::uint32_t count : {0u, 0x80000001u}) {
        Bytes archive = WriteBig4({});
        archive[8] = static_cast<std::uint8_t>(count >> 24);
        archive[11] = static_cast<std::uint8_t>(count);
        platform.AddFile(kArchive, archive);
        host.events.clear();
        EXPECT_EQ(RunForError(), "TProgressBar property out of range") << count;
        EXPECT_TRUE(host.events.empty()) << count;
    }
    EXPECT_TRUE(platform.CreatedPaths().empty());
    EXPECT_FALSE(platform.HasFile("C:\\Data\\mod.str"));
}

TEST_F(RunTest, ShortDecoderOutputIsAWarningAndTheFileKeepsTheDeclaredSize) {
    Bytes stream = AbracadabraStream();
    stream[4] = 40;  // declares 40 bytes; the commands produce 31
    PutArchive({{"data\\maps\\official\\short.bin", stream}});
    EXPECT_EQ(Run(), RunOutcome::Done);

    const auto& trace = platform.TraceLines();
    const auto decompressing = std::find(trace.begin(), trace.end(), "BIG4 -> Decompressing archived file.");
    ASSERT_NE(decompressing, trace.end());
    EXPECT_EQ(*(decompressing + 1),
              "BIG4 -> Warning: Decompressed data size (31) does not match expected header size (40).");
    EXPECT_EQ(platform.FileText("C:\\Maps\\short.bin"), kAbracadabra + std::string(9, '\0'));
}

// Seven stored bytes can produce no more than 257 times seven: the file still
// gets the 4 GiB its header declares, as zeros that no buffer holds.
TEST_F(RunTest, DeclaredSizeBeyondWhatTheStreamCanProduceIsWrittenAsZerosNeverHeld) {
    // 90 FB: a 4-byte size of 0xFFFFFFFF, then the stop.
    PutArchive({{"data\\maps\\official\\huge.map", {0x90, 0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFC}}});
    EXPECT_EQ(Run(), RunOutcome::Done);
    const auto& trace = platform.TraceLines();
    const auto decompressing = std::find(trace.begin(), trace.end(), "BIG4 -> Decompressing archived file.");
    ASSERT_NE(decompressing, trace.end());
    EXPECT_EQ(*(decompressing - 1), "BIG4 -> ArchivedFile.USize = 0xFFFFFFFF");
    EXPECT_EQ(*(decompressing + 1),
              "BIG4 -> Warning: Decompressed data size (0) does not match expected header size (-1).");
    EXPECT_EQ(platform.FileSize("C:\\Maps\\huge.map"), 0xFFFFFFFFu);
    EXPECT_LT(platform.PeakPagesInUse(), 64u << 10);
}

// Where the disk allocates zeros (no sparse files) and has no room for them,
// the extension fails as a write would, and takes the temporary file with it.
TEST_F(RunTest, ZerosWithoutRoomOnTheDiskFailAndLeaveNoTemporaryFile) {
    PutArchive({{"data\\maps\\official\\huge.map", {0x90, 0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFC}}});
    platform.SetDiskCapacity(1u << 20);
    EXPECT_EQ(RunForError(), "I/O error 112");
    EXPECT_EQ(platform.TraceLines().back(), "BIG4 -> Saving file.");
    EXPECT_FALSE(platform.HasFile("C:\\Maps\\huge.map"));
    EXPECT_EQ(platform.FilePaths(), std::vector<std::string>{platform.Canonical(kArchive)});
}

// A buffer for what 1,000 stored bytes could produce (257,000 and the room
// behind) is more than this platform gives.
TEST_F(RunTest, BufferForWhatTheStreamCanProduceWithoutMemoryIsAnErrorNamingTheEntry) {
    Bytes stream = {0x90, 0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFC};
    stream.resize(1000, 0xFC);
    PutArchive({{"data\\maps\\official\\huge.map", stream}});
    platform.SetPageLimit(256u << 10);
    EXPECT_EQ(RunForError(), "Not enough memory to unpack archived file \"data\\maps\\official\\huge.map\" "
                             "(261096 bytes)");
    EXPECT_EQ(platform.TraceLines().back(), "BIG4 -> Decompressing archived file.");
    EXPECT_EQ(platform.OpenFileCount(), 0u);
    EXPECT_EQ(platform.PagesInUse(), 0u);
}

// The warning counts the name's bytes in the archive: "\xD1" is one byte
// there and two in the UTF-8 that the trace shows.
TEST_F(RunTest, NameLongerThan250CharactersIsWarnedBeforeItsNameLine) {
    for (const char fill : {'n', '\xD1'}) {
        for (const std::size_t length : {250u, 251u}) {
            const std::string name = "data\\maps\\official\\" + std::string(length - 23, fill) + ".txt";
            ASSERT_EQ(name.size(), length);
            PutArchive({{name, ToBytes("x")}});
            platform.ClearTrace();
            EXPECT_EQ(Run(), RunOutcome::Done);
            const auto& trace = platform.TraceLines();
            const auto nameLine =
                std::find(trace.begin(), trace.end(), "BIG4 -> ArchivedFile.Name = " + platform.AnsiToUtf8(name));
            ASSERT_NE(nameLine, trace.end());
            const bool warned = *(nameLine - 1) == "BIG4 -> Warning: Archived file name exceeded 250 characters!";
            EXPECT_EQ(warned, length > 250) << length;
            EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                                    [](const std::string& line) { return line.find("Warning") != std::string::npos; }),
                      length > 250 ? 1 : 0);
        }
    }
}

// A name's bytes are in the archive's code page (Windows-1252 here). The run
// sees them once converted: the trace, the output path and the file's name
// are UTF-8, and a byte that is no separator there never becomes one.
TEST_F(RunTest, NamesAreReadInTheArchivesCodePageAndWrittenInUtf8) {
    PutArchive({
        {"data\\maps\\official\\camp_\xD1u\\camp_\xD1u.map", ToBytes("map")},
        {"data\\maps\\official\\camp_\xD1u\\\x80\x95\x81.txt", ToBytes("odd")},
    });
    EXPECT_EQ(Run(), RunOutcome::Done);
    EXPECT_THAT(platform.ReplacedPaths(), ElementsAre("C:\\Maps\\MAP_MP_COOP_Ñu\\MAP_MP_COOP_Ñu.map",
                                                      "C:\\Maps\\MAP_MP_COOP_Ñu\\€•\xC2\x81.txt",
                                                      "C:\\Data\\mod.str"));
    EXPECT_EQ(platform.FileText("C:\\Maps\\MAP_MP_COOP_Ñu\\MAP_MP_COOP_Ñu.map"), "map");
    const auto& trace = platform.TraceLines();
    EXPECT_EQ(std::count(trace.begin(), trace.end(),
                         "BIG4 -> ArchivedFile.Name = data\\maps\\official\\camp_Ñu\\camp_Ñu.map"),
              1);
    EXPECT_EQ(std::count(trace.begin(), trace.end(),
                         "BIG4 -> Output File Name: C:\\Maps\\MAP_MP_COOP_Ñu\\€•\xC2\x81.txt"),
              1);
}

TEST_F(RunTest, EntriesThatAreNotPlainRelativePathsAreSkippedAndLaterOnesWritten) {
    PutArchive({
        {"\\evil.txt", ToBytes("1")},
        {"C:\\Windows\\evil.txt", ToBytes("2")},
        {"data\\maps\\official\\..\\..\\evil.txt", ToBytes("3")},
        {"data\\maps\\official\\after.txt", ToBytes("4")},
    });
    ExtractionRun run(platform, host);
    EXPECT_EQ(run.Run(), RunOutcome::Done);
    EXPECT_THAT(platform.ReplacedPaths(), ElementsAre("C:\\Maps\\after.txt", "C:\\Data\\mod.str"));
    EXPECT_EQ(platform.FileText("C:\\Maps\\after.txt"), "4");
    EXPECT_EQ(run.EntriesWritten(), 1u);
    EXPECT_EQ(run.EntriesSkipped(), 3u);

    // A skipped entry still names its output path, then frees its memory.
    const auto& trace = platform.TraceLines();
    const auto out = std::find(trace.begin(), trace.end(), "BIG4 -> Output File Name: \\evil.txt");
    ASSERT_NE(out, trace.end());
    EXPECT_EQ(*(out - 1), "BIG4 -> Creating directories.");
    EXPECT_EQ(*(out + 1), "BIG4 -> Freeing memory.");
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "BIG4 -> Saving file."), 1);
    EXPECT_EQ(std::count(host.events.begin(), host.events.end(), "messages"), 4);
}

// An archive may name an entry as a temporary file of a later one: the later
// write's sweep takes what killed runs left, never what this run wrote.
TEST_F(RunTest, WhatTheRunWroteIsNeverTakenForALeftover) {
    const std::string target = "C:\\Maps\\MAP_MP_COOP_s01\\MAP_MP_COOP_s01.map";
    const std::string named = TemporaryPathFor(target, 1);
    const std::string killed = TemporaryPathFor(target, 2);
    PutArchive({
        {"data\\maps\\official\\camp_s01\\" + named.substr(named.rfind('\\') + 1), ToBytes("first")},
        {"data\\maps\\official\\camp_s01\\camp_s01.map", ToBytes("second")},
    });
    platform.AddFile(killed, "half a map");
    EXPECT_EQ(Run(), RunOutcome::Done);
    EXPECT_EQ(platform.FileText(named), "first");
    EXPECT_EQ(platform.FileText(target), "second");
    EXPECT_FALSE(platform.HasFile(killed));
}

TEST_F(RunTest, OnlyTheLastFolderLevelIsCreated) {
    // The deeper entry is written once an earlier one made the level above it.
    PutArchive({
        {"data\\maps\\official\\camp_a\\top.txt", ToBytes("top")},
        {"data\\maps\\official\\camp_a\\deep\\f.txt", ToBytes("deep")},
    });
    EXPECT_EQ(Run(), RunOutcome::Done);
    EXPECT_EQ(platform.FileText("C:\\Maps\\MAP_MP_COOP_a\\deep\\f.txt"), "deep");

    // Alone it fails: the folder creation says nothing, the file creation raises.
    PutArchive({
        {"data\\maps\\official\\first.txt", ToBytes("1")},
        {"data\\maps\\official\\camp_b\\deep\\f.txt", ToBytes("deep")},
    });
    platform.ClearTrace();
    EXPECT_EQ(RunForError(), "Invalid filename");
    EXPECT_EQ(platform.TraceLines().back(), "BIG4 -> Saving file.");
    EXPECT_FALSE(platform.HasFolder("C:\\Maps\\MAP_MP_COOP_b"));
    EXPECT_EQ(platform.FileText("C:\\Maps\\first.txt"), "1");
    EXPECT_EQ(platform.OpenFileCount(), 0u);

    // For an entry right in the maps folder, that level is the maps folder
    // itself: one typed during the run that is not there yet is made.
    PutArchive({{"data\\maps\\official\\first.txt", ToBytes("1")},
                {"data\\maps\\official\\second.txt", ToBytes("2")},
                {"data\\maps\\official\\camp_c\\third.txt", ToBytes("3")}});
    host.onMessages = [this] { host.mapsPath = host.mapsPath == kMaps ? "C:\\New" : "C:\\Newer\\"; };
    EXPECT_EQ(RunForError(), "Invalid filename");
    EXPECT_EQ(platform.FileText("C:\\New\\second.txt"), "2");
    EXPECT_FALSE(platform.HasFolder("C:\\Newer")) << "its level is MAP_MP_COOP_c, below it";
}

// Each folder a run writes into is listed once, however many entries go
// there: a listing per entry makes a run's time grow with the square of its
// entries (bench/extraction/one_folder.sh measures it).
TEST_F(RunTest, EachFolderIsListedOncePerRun) {
    class CountingPlatform : public MemoryPlatform {
    public:
        int listings = 0;
        std::vector<std::string> NamesIn(FolderHandle folder, std::string_view prefix) override {
            ++listings;
            return MemoryPlatform::NamesIn(folder, prefix);
        }
    };
    CountingPlatform counting;
    counting.AddFolder("C:\\Data");
    counting.AddFolder(kMaps);
    std::vector<Big4Entry> entries;
    for (int i = 0; i < 40; ++i) {
        entries.push_back({"data\\maps\\official\\camp_a\\" + std::to_string(i) + ".txt", ToBytes("a")});
        entries.push_back({"data\\maps\\official\\camp_b\\" + std::to_string(i) + ".txt", ToBytes("b")});
    }
    counting.AddFile(kArchive, WriteBig4(entries));
    RecordingHost counted(counting, kArchive, kMaps);
    EXPECT_EQ(ExtractionRun(counting, counted).Run(), RunOutcome::Done);
    EXPECT_EQ(counting.listings, 4) << "the maps folder, its two folders and the archive's";
    EXPECT_EQ(counting.FileText("C:\\Maps\\MAP_MP_COOP_b\\39.txt"), "b");
}

TEST_F(RunTest, PathsAreReadWhenNeededSoEditsDuringTheRunCount) {
    PutArchive({{"data\\maps\\official\\one.txt", ToBytes("1")}, {"data\\maps\\official\\two.txt", ToBytes("2")}});
    platform.AddFolder("D:\\Other");
    platform.AddFolder("E:\\Else");
    host.onMessages = [this] {
        host.mapsPath = "D:\\Other";
        host.archivePath = "E:\\Else\\MapsCampaign.big";
    };
    EXPECT_EQ(Run(), RunOutcome::Done);
    EXPECT_TRUE(platform.HasFile("C:\\Maps\\one.txt"));
    EXPECT_TRUE(platform.HasFile("D:\\Other\\two.txt"));
    EXPECT_EQ(platform.FileText("E:\\Else\\mod.str"), ModStringsText());
    EXPECT_FALSE(platform.HasFile("C:\\Data\\mod.str"));
    EXPECT_EQ(host.mapsPathReads, 2);
}

TEST_F(RunTest, RunStartedWhileMessagesAreProcessedLeavesTheOuterRunIntact) {
    const std::vector<Big4Entry> entries = {
        {"data\\maps\\official\\camp_a\\a.map", AbracadabraStream()},
        {"data\\maps\\official\\camp_a\\b.txt", ToBytes("bee")},
        {"data\\maps\\official\\camp_a\\c.txt", ToBytes("sea")},
    };
    PutArchive(entries);
    platform.AddFolder("C:\\Inner");
    RecordingHost innerHost(platform, kArchive, "C:\\Inner");
    bool started = false;
    RunOutcome inner = RunOutcome::NotBig4;
    host.onMessages = [&] {
        if (started) return;
        started = true;
        ExtractionRun second(platform, innerHost);
        inner = second.Run();
    };
    EXPECT_EQ(Run(), RunOutcome::Done);
    EXPECT_EQ(inner, RunOutcome::Done);
    for (const std::string folder : {"C:\\Maps\\", "C:\\Inner\\"}) {
        EXPECT_EQ(platform.FileText(folder + "MAP_MP_COOP_a\\a.map"), kAbracadabra) << folder;
        EXPECT_EQ(platform.FileText(folder + "MAP_MP_COOP_a\\b.txt"), "bee") << folder;
        EXPECT_EQ(platform.FileText(folder + "MAP_MP_COOP_a\\c.txt"), "sea") << folder;
    }
    EXPECT_EQ(host.events.back(), "status Done");
    EXPECT_EQ(innerHost.events.back(), "status Done");
    EXPECT_EQ(platform.OpenFileCount(), 0u);
}

// The limit counts UTF-16 units as Windows does: a maps folder of Cyrillic
// letters takes two bytes a character and one unit, one of characters beyond
// U+FFFF four bytes and two units.
TEST_F(RunTest, OutputPathOverThePlatformLimitIsAnErrorNamingTheEntry) {
    // A long maps folder and a short name: "C:\" + folder + "\" + "f.txt".
    PutArchive({{"data\\maps\\official\\f.txt", ToBytes("x")}});
    const struct {
        std::string character;
        std::size_t units;
    } fills[] = {{"m", 1}, {"Ж", 1}, {"\xF0\x9F\x97\xBA", 2}};
    for (const auto& f : fills) {
        for (const std::size_t length : {259u, 260u}) {
            // The character as often as it fits into the folder's units, topped up with ASCII.
            std::string folder;
            std::size_t units = 0;
            for (; units + f.units <= length - 9; units += f.units) folder += f.character;
            folder.append(length - 9 - units, 'm');
            const std::string maps = "C:\\" + folder + "\\";
            platform.AddFolder(maps);
            host.mapsPath = maps;
            platform.ClearTrace();
            const std::string error = RunForError();
            if (length <= kMaxPathLength) {
                EXPECT_EQ(error, "") << f.character;
                EXPECT_EQ(platform.FileText(maps + "f.txt"), "x") << f.character;
            } else {
                EXPECT_EQ(error,
                          "Output path for archived file \"data\\maps\\official\\f.txt\" is longer than 259 characters")
                    << f.character;
                EXPECT_EQ(platform.TraceLines().back(), "BIG4 -> Output File Name: " + maps + "f.txt");
                EXPECT_FALSE(platform.HasFile(maps + "f.txt")) << f.character;
            }
        }
    }
}

// A name that names no file, empty or ending in a separator, is skipped as a
// name outside the maps folder is; at the path limit nothing one unit over
// it may be created on the way (a fuzzer's finding, when such names were
// still written).
TEST_F(RunTest, NameOfNoFileIsSkippedWithoutAPathOverTheLimit) {
    const std::string maps = "C:\\" + std::string(54, 'm') + "\\";
    const std::string folder = std::string(200, 'y') + "\\";
    ASSERT_EQ(maps.size() + folder.size(), kMaxPathLength);
    platform.AddFolder(maps);
    host.mapsPath = maps;
    PutArchive({{"", ToBytes("x")}, {"data\\maps\\official\\" + folder, ToBytes("x")}});
    ExtractionRun run(platform, host);
    EXPECT_EQ(run.Run(), RunOutcome::Done);
    EXPECT_EQ(run.EntriesSkipped(), 2u);
    const auto& trace = platform.TraceLines();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "BIG4 -> Output File Name: "), 1);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "BIG4 -> Output File Name: " + maps + folder), 1);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "BIG4 -> Saving file."), 0);
    EXPECT_FALSE(platform.HasFolder(maps + folder));
    EXPECT_THAT(platform.CreatedPaths(),
                ElementsAre(TemporaryPathFor("C:\\Data\\mod.str", MemoryPlatform::kFixedRandom)));
    EXPECT_EQ(platform.OpenFileCount(), 0u);
}

TEST_F(RunTest, FailedWriteEndsTheRunAndLeavesNoFileOpen) {
    PutArchive({{"data\\maps\\official\\alpha.txt", ToBytes("alpha")},
                {"data\\maps\\official\\beta.txt", ToBytes("beta")}});
    // The second write: the two names are too short to keep any of their
    // own characters in their temporary names.
    const std::string temporary = TemporaryPathFor("C:\\Maps\\beta.txt", MemoryPlatform::kFixedRandom);
    platform.InjectFault(Fault{.op = Op::Write, .pathContains = temporary, .nth = 2});
    EXPECT_EQ(RunForError(), "File access denied");
    EXPECT_EQ(platform.OpenFileCount(), 0u);
    EXPECT_EQ(platform.FileText("C:\\Maps\\alpha.txt"), "alpha");
    EXPECT_FALSE(platform.HasFile("C:\\Maps\\beta.txt"));
    EXPECT_FALSE(platform.HasFile(temporary));
    EXPECT_FALSE(platform.HasFile("C:\\Data\\mod.str"));
    EXPECT_EQ(platform.PagesKept(), 0u) << "a failed run kept its pages";
    EXPECT_EQ(host.events.back(), "messages");  // after the first entry; StatusExtracting stays
}

// Each failure names the file it concerns, so that quarnel-extract can say
// which: the archive while it is read, the output file while it is written
// (not its temporary name), the title list while it is saved.
struct FailureCase {
    const char* name;
    std::optional<Fault> fault;
    std::vector<Big4Entry> entries;
    const char* message;
    const char* path;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class RunFailure : public RunTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RunFailure, NamesThePathItConcerns) {
    const FailureCase& c = GetParam();
    PutArchive(c.entries);
    if (c.fault) platform.InjectFault(*c.fault);
    try {
        Run();
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.Message(), c.message);
        EXPECT_EQ(error.Path(), c.path);
    }
}

const std::vector<Big4Entry> kTwoEntries = {{"data\\maps\\official\\alpha.txt", ToBytes("alpha")},
                                            {"data\\maps\\official\\deep\\er\\beta.txt", ToBytes("beta")}};

INSTANTIATE_TEST_SUITE_P(
    Cases, RunFailure,
    ::testing::Values(
        FailureCase{"ArchiveNotOpened", Fault{.op = Op::OpenRead, .pathContains = kArchive}, kTwoEntries,
                    "File access denied", kArchive},
        FailureCase{"ArchiveEntryUnread", Fault{.op = Op::Read, .pathContains = kArchive, .nth = 3, .code = 1117},
                    kTwoEntries, "I/O error 1117", kArchive},
        FailureCase{"OutputNotCreated", Fault{.op = Op::CreateNew, .pathContains = kMaps}, kTwoEntries,
                    "File access denied", "C:\\Maps\\alpha.txt"},
        // Only one folder level is made: the file cannot be created below it.
        FailureCase{"OutputFolderMissing", std::nullopt, kTwoEntries,
                    "Invalid filename", "C:\\Maps\\deep\\er\\beta.txt"},
        FailureCase{"TitleListNotCreated", Fault{.op = Op::CreateNew, .pathContains = "C:\\Data\\"},
                    {{"data\\maps\\official\\alpha.txt", ToBytes("alpha")}},
                    "Cannot create file \"C:\\Data\\mod.str\". Access is denied", "C:\\Data\\mod.str"},
        // The range rule's refusal concerns no file.
        FailureCase{"NoEntries", std::nullopt, {}, kProgressRangeError.c_str(), ""}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quarnel
