// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Broken archives and failing file operations, run end to end over the
// in-memory platform. Every case checks the exact text the user reads and
// that nothing already written was lost.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archive/extraction_run.h"
#include "archive/progress_range.h"
#include "base/error.h"
#include "maplist/mod_strings.h"
#include "mkbig/big4_writer.h"
#include "platform/memory_platform.h"
#include "platform/whole_file.h"
#include "mkbig/refpack_encode.h"
#include "support/fixture_data.h"
#include "support/recording_host.h"

namespace quarnel::test {
namespace {

using testing::HasSubstr;

constexpr char kArchivePath[] = "C:\\game\\Data\\MapsCampaign.big";
constexpr char kTitleListPath[] = "C:\\game\\Data\\mod.str";
constexpr char kMapsFolder[] = "C:\\Maps\\";
const std::string kOldTitleList = "// the list an earlier run left\r\n";

// No entry of these archives needs more than a few pages, so a peak above this
// means something was allocated from a hostile size.
constexpr std::uint64_t kSmallPeakBytes = 64 * 1024;

// --- The sample archive: three entries, the second RefPack-compressed. ------

struct SampleFile {
    std::string entryName;
    std::string outputPath;
    Bytes content;
    bool compressed;
};

const std::vector<SampleFile>& Sample() {
    static const std::vector<SampleFile> files = {
        {"data\\maps\\official\\camp_s01\\camp_s01.map",
         "C:\\Maps\\MAP_MP_COOP_s01\\MAP_MP_COOP_s01.map", PlainBytes(700, 1), false},
        {"data\\maps\\official\\camp_s01\\camp_s01_art.tga",
         "C:\\Maps\\MAP_MP_COOP_s01\\MAP_MP_COOP_s01_art.tga", RepetitiveBytes(3000), true},
        {"data\\maps\\official\\camp_s02\\camp_s02.map",
         "C:\\Maps\\MAP_MP_COOP_s02\\MAP_MP_COOP_s02.map", PlainBytes(500, 2), false},
    };
    return files;
}

const std::vector<Big4Entry>& SampleEntries() {
    static const std::vector<Big4Entry> entries = [] {
        std::vector<Big4Entry> all;
        for (const auto& file : Sample()) {
            all.push_back({.name = file.entryName,
                           .data = file.compressed ? RefPackCompress(file.content.data(), file.content.size())
                                                   : file.content});
        }
        return all;
    }();
    return entries;
}

const Bytes& SampleArchive() {
    static const Bytes bytes = WriteBig4(SampleEntries());
    return bytes;
}

// --- One run over the in-memory platform. -----------------------------------

struct Outcome {
    std::optional<RunOutcome> result;
    std::optional<Error> error;
};

class Scene {
public:
    explicit Scene(const Bytes& archive, const std::string& mapsPath = kMapsFolder)
        : host(platform, kArchivePath, mapsPath) {
        platform.AddFolder("C:\\work\\");
        platform.AddFolder(mapsPath);
        platform.AddFolder("C:\\game\\Data\\");
        platform.AddFile(kArchivePath, archive);
        platform.AddFile(kTitleListPath, kOldTitleList);
    }

    Outcome Run() {
        try {
            return {ExtractionRun(platform, host).Run(), std::nullopt};
        } catch (const Error& error) {
            return {std::nullopt, error};
        }
    }

    std::uint64_t BytesOnDisk() const {
        std::uint64_t total = 0;
        for (const auto& path : platform.FilePaths()) total += platform.FileBytes(path).size();
        return total;
    }

    MemoryPlatform platform;
    RecordingHost host;
};

// "absent", "complete", "first N bytes" (what reached a file whose write
// failed) or "corrupt": any other content, which a test never accepts.
std::string Describe(const MemoryPlatform& platform, const std::string& path, const Bytes& expected) {
    if (!platform.HasFile(path)) return "absent";
    const Bytes bytes = platform.FileBytes(path);
    if (bytes == expected) return "complete";
    if (bytes.size() < expected.size() && std::equal(bytes.begin(), bytes.end(), expected.begin()))
        return "first " + std::to_string(bytes.size()) + " bytes";
    return "corrupt (" + std::to_string(bytes.size()) + " bytes)";
}

std::vector<std::string> DescribeOutputs(const MemoryPlatform& platform) {
    std::vector<std::string> states;
    for (const auto& file : Sample()) states.push_back(Describe(platform, file.outputPath, file.content));
    return states;
}

// "old" for the list an earlier run left, "complete" for this run's list.
std::string DescribeTitleList(const MemoryPlatform& platform) {
    if (platform.HasFile(kTitleListPath) && platform.FileText(kTitleListPath) == kOldTitleList) return "old";
    return Describe(platform, kTitleListPath, ToBytes(ModStringsText()));
}

// The states a run that failed in the middle may leave: some entries written
// whole, in table order, and none after them.
bool IsCompletePrefix(const std::vector<std::string>& states) {
    const auto firstMissing = std::find_if(states.begin(), states.end(),
                                           [](const std::string& s) { return s != "complete"; });
    return std::all_of(firstMissing, states.end(), [](const std::string& s) { return s == "absent"; });
}

const std::vector<std::string> kAllWritten = {"complete", "complete", "complete"};

// --- Failures of the archive's own file operations, each call in turn. ------

struct ArchiveFaultCase {
    const char* label;
    Op op;
    int code;
    std::optional<std::size_t> partial;
    std::string message;
    std::string box;
    const char* titleList;  // the title list once the fault has fired
    // The most entries a failure of this operation can leave written: the
    // sweep must have reached that far. Unset where the run is free to make
    // the call once or once per entry.
    std::optional<int> deepest;
};

void PrintTo(const ArchiveFaultCase& c, std::ostream* os) { *os << c.label; }

class ArchiveFault : public testing::TestWithParam<ArchiveFaultCase> {};

// For nth = 1, 2, ... the nth call of the operation on the archive fails,
// until the run no longer makes that many calls and completes.
TEST_P(ArchiveFault, EveryCallFailsWithItsMessageAndKeepsEarlierEntries) {
    const ArchiveFaultCase& c = GetParam();
    int fired = 0;
    int deepest = 0;
    for (int nth = 1;; ++nth) {
        ASSERT_LT(nth, 100000) << "the run never completed";
        SCOPED_TRACE("call " + std::to_string(nth));
        Scene scene(SampleArchive());
        scene.platform.InjectFault(
            Fault{.op = c.op, .pathContains = "MapsCampaign.big", .nth = nth, .code = c.code, .partial = c.partial});
        const Outcome outcome = scene.Run();
        if (!outcome.error) {
            ASSERT_EQ(outcome.result, RunOutcome::Done);
            EXPECT_EQ(DescribeOutputs(scene.platform), kAllWritten);
            EXPECT_EQ(DescribeTitleList(scene.platform), "complete");
            break;
        }
        ++fired;
        EXPECT_EQ(outcome.error->Message(), c.message);
        EXPECT_EQ(WithFullStop(outcome.error->Message()), c.box);
        const auto outputs = DescribeOutputs(scene.platform);
        EXPECT_TRUE(IsCompletePrefix(outputs)) << testing::PrintToString(outputs);
        deepest = std::max(deepest, static_cast<int>(std::count(outputs.begin(), outputs.end(), "complete")));
        EXPECT_EQ(DescribeTitleList(scene.platform), c.titleList);
        EXPECT_EQ(scene.platform.PagesInUse(), 0u) << "a buffer outlived the failed run";
        // A close that fails leaves its handle behind in the fake; every other file must be closed.
        if (c.op != Op::Close) {
            EXPECT_EQ(scene.platform.OpenFileCount(), 0u) << "a file stayed open after the failed run";
        }
    }
    EXPECT_GT(fired, 0) << "the run never made this call on the archive";
    if (c.deepest) {
        EXPECT_EQ(deepest, *c.deepest) << "entries left written by the latest failure";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Hardening, ArchiveFault,
    testing::Values(
        ArchiveFaultCase{"OpenGone", Op::OpenRead, 2, {}, "File not found", "File not found.", "old", 0},
        ArchiveFaultCase{"OpenHeld", Op::OpenRead, 32, {}, "I/O error 32", "I/O error 32.", "old", 0},
        ArchiveFaultCase{"ReadDenied", Op::Read, 5, {}, "File access denied", "File access denied.", "old", 2},
        ArchiveFaultCase{"ReadShort", Op::Read, 5, 0, "Read beyond end of file", "Read beyond end of file.", "old",
                         2},
        ArchiveFaultCase{"ReadNetworkGone", Op::Read, 59, {}, "I/O error 59", "I/O error 59.", "old", 2},
        ArchiveFaultCase{"SeekFails", Op::Seek, 6, {}, "I/O error 6", "I/O error 6.", "old", 2},
        ArchiveFaultCase{"SizeFails", Op::Size, 5, {}, "File access denied", "File access denied.", "old", {}},
        // The archive is closed after the title list has been written.
        ArchiveFaultCase{"CloseFails", Op::Close, 6, {}, "I/O error 6", "I/O error 6.", "complete", 3}),
    [](const auto& info) { return std::string(info.param.label); });

// --- Failures of an output file and of the title list. -----------------------
// Each case runs twice: into an empty maps folder without a title list, and
// over an older, different extraction with its title list. Either way a file
// whose write fails is left as it was before the run, absent or old, never
// cut short, and nothing but the files of the run remains.

struct WriteFaultCase {
    const char* label;
    std::function<void(Scene&)> arrange;
    std::string message;
    std::string box;
    // "complete", or "kept": as it was before the run (absent, or the older file).
    std::vector<std::string> outputs;
    std::string titleList;
};

void PrintTo(const WriteFaultCase& c, std::ostream* os) { *os << c.label; }

class WriteFault : public testing::TestWithParam<WriteFaultCase> {};

// "complete" for the new content, "kept" for what was there before the run
// (nothing, if nothing was), anything else described.
std::string Compare(const MemoryPlatform& platform, const std::string& path, const Bytes& expected,
                    const std::optional<Bytes>& before) {
    const std::optional<Bytes> now =
        platform.HasFile(path) ? std::optional<Bytes>(platform.FileBytes(path)) : std::nullopt;
    if (now == before) return "kept";
    if (now == expected) return "complete";
    return now ? "other content (" + std::to_string(now->size()) + " bytes)" : "absent";
}

std::optional<Bytes> Snapshot(const MemoryPlatform& platform, const std::string& path) {
    return platform.HasFile(path) ? std::optional<Bytes>(platform.FileBytes(path)) : std::nullopt;
}

TEST_P(WriteFault, StopsWithItsMessageAndLeavesEveryFileWholeOrAsItWas) {
    const WriteFaultCase& c = GetParam();
    for (const bool overOlderRun : {false, true}) {
        SCOPED_TRACE(overOlderRun ? "over an older extraction" : "into an empty maps folder");
        Scene scene(SampleArchive());
        if (overOlderRun) {
            for (const auto& file : Sample()) scene.platform.AddFile(file.outputPath, "older " + file.outputPath);
        } else {
            scene.platform.DeleteEntry(kTitleListPath);
        }
        c.arrange(scene);
        std::vector<std::optional<Bytes>> before;
        for (const auto& file : Sample()) before.push_back(Snapshot(scene.platform, file.outputPath));
        const std::optional<Bytes> listBefore = Snapshot(scene.platform, kTitleListPath);
        std::vector<std::string> filesBefore = scene.platform.FilePaths();

        const Outcome outcome = scene.Run();
        ASSERT_TRUE(outcome.error) << "the run did not fail";
        EXPECT_EQ(outcome.error->Message(), c.message);
        EXPECT_EQ(WithFullStop(outcome.error->Message()), c.box);
        std::vector<std::string> outputs;
        for (std::size_t i = 0; i < Sample().size(); ++i)
            outputs.push_back(Compare(scene.platform, Sample()[i].outputPath, Sample()[i].content, before[i]));
        EXPECT_EQ(outputs, c.outputs);
        EXPECT_EQ(Compare(scene.platform, kTitleListPath, ToBytes(ModStringsText()), listBefore), c.titleList);

        std::vector<std::string> expectedFiles = filesBefore;
        for (const auto& file : Sample()) expectedFiles.push_back(scene.platform.Canonical(file.outputPath));
        expectedFiles.push_back(scene.platform.Canonical(kTitleListPath));
        std::vector<std::string> left;
        for (const std::string& path : scene.platform.FilePaths()) {
            if (std::find(expectedFiles.begin(), expectedFiles.end(), path) == expectedFiles.end())
                left.push_back(path);
        }
        EXPECT_EQ(left, std::vector<std::string>{}) << "a temporary file outlived the failed run";
        EXPECT_EQ(scene.platform.PagesInUse(), 0u) << "a buffer outlived the failed run";
        EXPECT_EQ(scene.platform.OpenFileCount(), 0u) << "a file stayed open after the failed run";
    }
}

// Arranges for the fault to strike during the run.
std::function<void(Scene&)> Inject(const Fault& fault) {
    return [fault](Scene& scene) { scene.platform.InjectFault(fault); };
}

// The second entry (the compressed one) is where output faults strike; its
// bytes go to its temporary file first.
const std::string kSecondOutput = Sample()[1].outputPath;
const std::string kSecondTemporary = TemporaryPathFor(kSecondOutput, MemoryPlatform::kFixedRandom);
const std::string kTitleListTemporary = TemporaryPathFor(kTitleListPath, MemoryPlatform::kFixedRandom);

// A disk that holds what is there now, less the older files that the run
// replaces before the fault, plus `spare` bytes.
void LimitDisk(Scene& scene, std::uint64_t spare) {
    scene.platform.SetDiskCapacity(scene.BytesOnDisk() + spare);
}

const std::vector<std::string> kFirstOnly = {"complete", "kept", "kept"};

INSTANTIATE_TEST_SUITE_P(
    Hardening, WriteFault,
    testing::Values(
        WriteFaultCase{"OutputCreateDenied", Inject({.op = Op::CreateNew, .pathContains = kSecondTemporary}),
                       "File access denied", "File access denied.", kFirstOnly, "kept"},
        WriteFaultCase{"OutputCreateBadName", Inject({.op = Op::CreateNew, .pathContains = kSecondTemporary, .code = 3}),
                       "Invalid filename", "Invalid filename.", kFirstOnly, "kept"},
        WriteFaultCase{"OutputHeldByAnotherProgram", [](Scene& s) { s.platform.LockFile(kSecondOutput); },
                       "I/O error 32", "I/O error 32.", kFirstOnly, "kept"},
        // Into an empty folder the case brings its own read-only file.
        WriteFaultCase{"OutputReadOnly",
                       [](Scene& s) {
                           if (!s.platform.HasFile(kSecondOutput)) s.platform.AddFile(kSecondOutput, "read-only");
                           s.platform.SetReadOnly(kSecondOutput);
                       },
                       "File access denied", "File access denied.", kFirstOnly, "kept"},
        WriteFaultCase{"OutputWriteDenied", Inject({.op = Op::Write, .pathContains = kSecondTemporary}),
                       "File access denied", "File access denied.", kFirstOnly, "kept"},
        WriteFaultCase{"OutputShortWrite",
                       Inject({.op = Op::Write, .pathContains = kSecondTemporary, .partial = 1000}), "Disk full",
                       "Disk full.", kFirstOnly, "kept"},
        WriteFaultCase{"OutputWriteNoSpace",
                       Inject({.op = Op::Write, .pathContains = kSecondTemporary, .code = 112, .partial = 1000,
                               .useCode = true}),
                       "I/O error 112", "I/O error 112.", kFirstOnly, "kept"},
        WriteFaultCase{"OutputCloseFails", Inject({.op = Op::Close, .pathContains = kSecondTemporary}),
                       "File access denied", "File access denied.", kFirstOnly, "kept"},
        WriteFaultCase{"OutputMoveFails", Inject({.op = Op::Move, .pathContains = kSecondOutput, .code = 1117}),
                       "I/O error 1117", "I/O error 1117.", kFirstOnly, "kept"},
        WriteFaultCase{"DiskFillsInsideAnEntry", [](Scene& s) { LimitDisk(s, Sample()[0].content.size() + 1000); },
                       "Disk full", "Disk full.", kFirstOnly, "kept"},
        // A list that could not be closed did not take the old one's place.
        WriteFaultCase{"TitleListCloseFails", Inject({.op = Op::Close, .pathContains = kTitleListTemporary}),
                       "Cannot create file \"C:\\game\\Data\\mod.str\". Access is denied",
                       "Cannot create file \"C:\\game\\Data\\mod.str\". Access is denied.", kAllWritten, "kept"},
        WriteFaultCase{"TitleListCreateDenied", Inject({.op = Op::CreateNew, .pathContains = kTitleListTemporary}),
                       "Cannot create file \"C:\\game\\Data\\mod.str\". Access is denied",
                       "Cannot create file \"C:\\game\\Data\\mod.str\". Access is denied.", kAllWritten, "kept"},
        WriteFaultCase{"TitleListFolderGone",
                       Inject({.op = Op::CreateNew, .pathContains = kTitleListTemporary, .code = 3}),
                       "Cannot create file \"C:\\game\\Data\\mod.str\". The system cannot find the path specified",
                       "Cannot create file \"C:\\game\\Data\\mod.str\". The system cannot find the path specified.",
                       kAllWritten, "kept"},
        WriteFaultCase{"TitleListHeldByAnotherProgram", [](Scene& s) { s.platform.LockFile(kTitleListPath); },
                       "Cannot create file \"C:\\game\\Data\\mod.str\". The process cannot access the file "
                       "because it is being used by another process",
                       "Cannot create file \"C:\\game\\Data\\mod.str\". The process cannot access the file "
                       "because it is being used by another process.",
                       kAllWritten, "kept"},
        WriteFaultCase{"TitleListReadOnly",
                       [](Scene& s) {
                           if (!s.platform.HasFile(kTitleListPath)) s.platform.AddFile(kTitleListPath, "read-only");
                           s.platform.SetReadOnly(kTitleListPath);
                       },
                       "Cannot create file \"C:\\game\\Data\\mod.str\". Access is denied",
                       "Cannot create file \"C:\\game\\Data\\mod.str\". Access is denied.", kAllWritten, "kept"},
        WriteFaultCase{"TitleListShortWrite",
                       Inject({.op = Op::Write, .pathContains = kTitleListTemporary, .partial = 100}),
                       "Stream write error", "Stream write error.", kAllWritten, "kept"},
        WriteFaultCase{"TitleListWriteDenied",
                       Inject({.op = Op::Write, .pathContains = kTitleListTemporary, .partial = 0}),
                       "Stream write error", "Stream write error.", kAllWritten, "kept"},
        // The older list stays until the new one is whole, so its bytes still count.
        WriteFaultCase{"DiskFillsInsideTheTitleList",
                       [](Scene& s) {
                           std::uint64_t outputs = 0;
                           for (const auto& file : Sample()) {
                               outputs += file.content.size();
                               if (s.platform.HasFile(file.outputPath))
                                   outputs -= s.platform.FileBytes(file.outputPath).size();
                           }
                           LimitDisk(s, outputs + 100);
                       },
                       "Stream write error", "Stream write error.", kAllWritten, "kept"}),
    [](const auto& info) { return std::string(info.param.label); });

// --- The archive cut short at every byte. ------------------------------------

TEST(TruncatedArchive, EveryCutEndsWithReadBeyondEndAndWritesOnlyWholeEntries) {
    const Bytes& archive = SampleArchive();
    const Big4Layout layout = LayOutBig4(SampleEntries());
    for (std::size_t cut = 0; cut < archive.size(); ++cut) {
        SCOPED_TRACE("archive cut to " + std::to_string(cut) + " bytes");
        Scene scene(Bytes(archive.begin(), archive.begin() + cut));
        const Outcome outcome = scene.Run();
        ASSERT_TRUE(outcome.error) << "a cut archive completed";
        EXPECT_EQ(outcome.error->Message(), "Read beyond end of file");
        EXPECT_EQ(outcome.error->IoCode(), kIoReadBeyondEnd);

        // An entry is written when the whole table and its own data lie before the cut.
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < Sample().size(); ++i) {
            const bool whole = cut >= layout.tableEnd && layout.dataAt[i] + SampleEntries()[i].data.size() <= cut;
            expected.push_back(whole ? "complete" : "absent");
        }
        EXPECT_EQ(DescribeOutputs(scene.platform), expected);
        EXPECT_EQ(DescribeTitleList(scene.platform), "old");
        EXPECT_LE(scene.platform.PeakPagesInUse(), kSmallPeakBytes);
    }
}

// --- Hostile headers and tables. ---------------------------------------------

struct WrittenFile {
    std::string path;
    Bytes content;
    std::uint64_t zeros = 0;  // behind the content, where a stream declares more than it produces
};

// Describe's answer for a file that ends in `zeros` zeros, read a piece at a
// time through the platform, so that the test holds no copy of them either.
std::string DescribeWithZeros(MemoryPlatform& platform, const WrittenFile& file) {
    if (file.zeros == 0) return Describe(platform, file.path, file.content);
    if (!platform.HasFile(file.path)) return "absent";
    const std::uint64_t size = file.content.size() + file.zeros;
    if (platform.FileSize(file.path) != size)
        return "corrupt (" + std::to_string(platform.FileSize(file.path)) + " bytes)";
    const Bytes zeros(1u << 20, 0);
    const FileHandle handle = platform.OpenRead(file.path);
    Bytes piece;
    bool same = true;
    for (std::uint64_t at = 0; at < size && same; at += piece.size()) {
        piece.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size - at, zeros.size())));
        platform.Read(handle, piece.data(), piece.size());
        const auto given = static_cast<std::ptrdiff_t>(
            at < file.content.size() ? std::min<std::uint64_t>(piece.size(), file.content.size() - at) : 0);
        same = (given == 0 || std::equal(piece.begin(), piece.begin() + given,
                                         file.content.begin() + static_cast<std::ptrdiff_t>(at))) &&
               std::equal(piece.begin() + given, piece.end(), zeros.begin());
    }
    platform.Close(handle);
    return same ? "complete" : "corrupt";
}

struct HostileCase {
    const char* label;
    std::function<Bytes()> archive;
    // The error's message; "" when the run completes. When `namesEntry` is
    // set the message's wording is free, but it must name this entry.
    std::string message;
    bool namesEntry;
    std::vector<WrittenFile> written;  // every file the run creates, in order, besides the title list
    std::string mapsPath = kMapsFolder;
    std::uint64_t pageLimit = 0;  // 0 keeps the platform's own
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.label; }

class HostileArchive : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileArchive, EndsCleanlyWithoutHugeBuffers) {
    const HostileCase& c = GetParam();
    Scene scene(c.archive(), c.mapsPath);
    if (c.pageLimit != 0) scene.platform.SetPageLimit(c.pageLimit);
    const Outcome outcome = scene.Run();
    if (c.message.empty()) {
        ASSERT_FALSE(outcome.error) << outcome.error->Message();
        EXPECT_EQ(outcome.result, RunOutcome::Done);
        EXPECT_EQ(DescribeTitleList(scene.platform), "complete");
    } else {
        ASSERT_TRUE(outcome.error) << "the run completed";
        if (c.namesEntry) {
            EXPECT_THAT(outcome.error->Message(), HasSubstr(c.message));
        } else {
            EXPECT_EQ(outcome.error->Message(), c.message);
        }
        EXPECT_EQ(DescribeTitleList(scene.platform), "old");
    }
    if (c.message == kProgressRangeError) {
        EXPECT_THAT(scene.host.events, testing::Not(testing::Contains("status Extracting")));
    }

    std::vector<std::string> created;
    for (const auto& path : scene.platform.ReplacedPaths())
        if (path != scene.platform.Canonical(kTitleListPath)) created.push_back(path);
    std::vector<std::string> expected;
    for (const auto& file : c.written) expected.push_back(scene.platform.Canonical(file.path));
    EXPECT_EQ(created, expected);
    for (const auto& file : c.written) EXPECT_EQ(DescribeWithZeros(scene.platform, file), "complete") << file.path;

    EXPECT_LE(scene.platform.PeakPagesInUse(), kSmallPeakBytes) << "a buffer was sized from a hostile field";
    EXPECT_EQ(scene.platform.PagesInUse(), 0u);
    EXPECT_EQ(scene.platform.OpenFileCount(), 0u);
}

// An archive of one entry whose table gives the Addr and Size; `data` follows the table.
Bytes OneEntry(std::uint32_t addr, std::uint32_t size, const std::string& name, const Bytes& data) {
    return WriteBig4({{.name = name, .data = data, .addrOverride = addr, .sizeOverride = size}});
}

const std::string kOneName = "data\\maps\\official\\a.txt";
const std::string kOneOutput = "C:\\Maps\\a.txt";
const Bytes kOneData = ToBytes("ABCD");
// Where OneEntry puts the data of an entry named kOneName.
const std::uint32_t kOneDataAt = static_cast<std::uint32_t>(LayOutBig4({{.name = kOneName}}).dataAt[0]);

Bytes OneEntryAt(std::uint32_t addr, std::uint32_t size) { return OneEntry(addr, size, kOneName, kOneData); }

// A compressed entry whose RefPack header declares `usize` bytes and whose
// only command is the stop, followed by `padding` bytes it never reads.
const std::string kHugeName = "data\\maps\\official\\camp_big\\huge.map";
const std::string kHugeOutput = "C:\\Maps\\MAP_MP_COOP_big\\huge.map";
Bytes DeclaresUnpacked(std::uint32_t usize, std::size_t padding = 0) {
    Bytes stream = {
        0x90, 0xFB,  // RefPack signature with 4-byte sizes
        static_cast<std::uint8_t>(usize >> 24), static_cast<std::uint8_t>(usize >> 16),
        static_cast<std::uint8_t>(usize >> 8), static_cast<std::uint8_t>(usize),  // unpacked size
        0xFC,  // stop, no literals
    };
    stream.resize(stream.size() + padding, 0xFC);
    return WriteBig4({{.name = kHugeName, .data = stream}});
}

// Two entries whose data are their own names, so the file ends with the
// table: any entry counted beyond the two meets the end of the file.
const std::string kSelfNamedFirst = "data\\maps\\official\\camp_c1\\one.txt";
const std::string kSelfNamedSecond = "data\\maps\\official\\camp_c1\\two.txt";
Bytes SelfNamed(std::uint32_t fileCount) {
    std::vector<Big4Entry> entries = {{.name = kSelfNamedFirst}, {.name = kSelfNamedSecond}};
    const Big4Layout layout = LayOutBig4(entries);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i].addrOverride = static_cast<std::uint32_t>(layout.nameAt[i]);
        entries[i].sizeOverride = static_cast<std::uint32_t>(entries[i].name.size());
    }
    return WriteBig4(entries, {.fileCountOverride = fileCount});
}
const std::vector<WrittenFile> kSelfNamedWritten = {
    {"C:\\Maps\\MAP_MP_COOP_c1\\one.txt", ToBytes(kSelfNamedFirst)},
    {"C:\\Maps\\MAP_MP_COOP_c1\\two.txt", ToBytes(kSelfNamedSecond)},
};

Bytes SampleWithCount(std::uint32_t fileCount) {
    return WriteBig4(SampleEntries(), {.fileCountOverride = fileCount});
}

// A first name of exactly 256 bytes with no NUL: the next entry's Addr starts
// right behind it.
const std::string kFullName = "data\\maps\\official\\" + std::string(237, 'n');
Bytes NameFillsField() {
    return WriteBig4({{.name = kFullName, .data = ToBytes("111"), .nameNul = false},
                      {.name = "data\\maps\\official\\two.txt", .data = ToBytes("222")}});
}

// A maps folder of 209 characters: its entry's output path is 223 characters
// before the file name.
const std::string kLongMaps = "C:\\Maps\\" + std::string(200, 'm') + "\\";
const std::string kName259 = std::string(32, 'f') + ".map";
const std::string kName260 = std::string(33, 'f') + ".map";

INSTANTIATE_TEST_SUITE_P(
    Hardening, HostileArchive,
    testing::Values(
        HostileCase{"NoEntries", [] { return WriteBig4({}); }, kProgressRangeError, false, {}},
        HostileCase{"CountAboveSignedRange", [] { return SampleWithCount(0x80000001u); }, kProgressRangeError,
                    false, {}},
        HostileCase{"CountAllOnes", [] { return SampleWithCount(0xFFFFFFFFu); }, kProgressRangeError, false, {}},
        HostileCase{"CountAtSignedLimit", [] { return SelfNamed(0x80000000u); }, "Read beyond end of file", false,
                    kSelfNamedWritten},
        HostileCase{"CountBeyondFile", [] { return SelfNamed(1000); }, "Read beyond end of file", false,
                    kSelfNamedWritten},
        HostileCase{"AddrLastSignedPosition", [] { return OneEntryAt(0x7FFFFFFFu, 1); }, "Read beyond end of file",
                    false, {}},
        HostileCase{"AddrPastSignedRange", [] { return OneEntryAt(0x80000000u, 1); }, "I/O error 131", false, {}},
        HostileCase{"AddrAllOnes", [] { return OneEntryAt(0xFFFFFFFFu, 1); }, "I/O error 131", false, {}},
        HostileCase{"DataEndsAtFileEnd", [] { return OneEntryAt(kOneDataAt, 4); }, "", false,
                    {{kOneOutput, kOneData}}},
        HostileCase{"DataEndsOnePastFileEnd", [] { return OneEntryAt(kOneDataAt + 1, 4); },
                    "Read beyond end of file", false, {}},
        HostileCase{"SizeZero", [] { return OneEntryAt(kOneDataAt, 0); }, "", false, {{kOneOutput, {}}}},
        HostileCase{"SizeAllOnes", [] { return OneEntryAt(kBig4HeaderSize, 0xFFFFFFFFu); }, "Read beyond end of file",
                    false, {}},
        // Addr + Size is 2^32 + 1, which wraps to 1 in 32 bits.
        HostileCase{"AddrPlusSizeWraps", [] { return OneEntryAt(kOneDataAt, 0xFFFFFFFFu - kOneDataAt + 2); },
                    "Read beyond end of file", false, {}},
        // Lies inside the file, but more than the memory there is.
        HostileCase{"SizeAbovePageLimit", [] { return OneEntry(kOneDataAt, 10000, kOneName, PlainBytes(10000, 9)); },
                    kOneName, true, {}, kMapsFolder, 8192},
        // Seven stored bytes can produce no more than 257 times seven: the
        // file gets what it declares all the same, zeros that are never held.
        HostileCase{"USizeAllOnes", [] { return DeclaresUnpacked(0xFFFFFFFFu); }, "", false,
                    {{kHugeOutput, {}, 0xFFFFFFFFu}}},
        // USize + 4096 is exactly 2^32, which wraps to 0 in 32 bits.
        HostileCase{"USizePlusSpareWraps", [] { return DeclaresUnpacked(0xFFFFF000u); }, "", false,
                    {{kHugeOutput, {}, 0xFFFFF000u}}},
        HostileCase{"USizeAbovePageLimit", [] { return DeclaresUnpacked(64u << 20); }, "", false,
                    {{kHugeOutput, {}, 64u << 20}}},
        // What the stream can produce is more than the memory there is.
        HostileCase{"ProducibleAbovePageLimit", [] { return DeclaresUnpacked(64u << 20, 300); }, kHugeName, true, {},
                    kMapsFolder, 64 * 1024},
        HostileCase{"NameFillsField", NameFillsField, "", false,
                    {{"C:\\Maps\\" + std::string(237, 'n'), ToBytes("111")},
                     {"C:\\Maps\\two.txt", ToBytes("222")}}},
        HostileCase{"OutputPathAtLimit",
                    [] { return OneEntry(0, 0, "data\\maps\\official\\camp_x\\" + kName259, {}); },
                    "", false, {{kLongMaps + "MAP_MP_COOP_x\\" + kName259, {}}}, kLongMaps},
        HostileCase{"OutputPathOverLimit",
                    [] { return OneEntry(0, 0, "data\\maps\\official\\camp_x\\" + kName260, {}); },
                    "data\\maps\\official\\camp_x\\" + kName260, true, {}, kLongMaps}),
    [](const auto& info) { return std::string(info.param.label); });

// --- Names that would leave the maps folder, or that Windows would rewrite. --

class HostileName : public testing::TestWithParam<std::string> {};

TEST_P(HostileName, IsNeverWrittenAndTheNextEntryIs) {
    const std::string good = "data\\maps\\official\\camp_ok\\ok.txt";
    const std::string goodOutput = "C:\\Maps\\MAP_MP_COOP_ok\\ok.txt";
    Scene scene(WriteBig4({{.name = GetParam(), .data = ToBytes("evil")}, {.name = good, .data = ToBytes("good")}}));
    std::vector<std::string> before = scene.platform.FilePaths();

    const Outcome outcome = scene.Run();
    ASSERT_FALSE(outcome.error) << outcome.error->Message();
    EXPECT_EQ(outcome.result, RunOutcome::Done);

    EXPECT_THAT(scene.platform.ReplacedPaths(),
                testing::ElementsAre(scene.platform.Canonical(goodOutput), scene.platform.Canonical(kTitleListPath)));
    std::vector<std::string> after = scene.platform.FilePaths();
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    std::vector<std::string> added;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
    EXPECT_THAT(added, testing::ElementsAre(scene.platform.Canonical(goodOutput)));
    EXPECT_EQ(scene.platform.FileText(goodOutput), "good");
}

INSTANTIATE_TEST_SUITE_P(Hardening, HostileName,
                         testing::Values("C:\\x", "C:x", "\\x", "/x", "\\\\server\\share\\x", "..\\x", "../x",
                                         "a\\..\\..\\x", "a/../../x", "data\\maps\\official\\..\\..\\x",
                                         "data\\maps\\official\\camp_a\\..\\..\\..\\..\\x", "data\\maps\\official\\..",
                                         // Plain relative names outside the prefix, which the current
                                         // folder would take.
                                         ".bashrc", "sub\\x", ".\\x", "data\\other\\camp_x.ini",
                                         "..data\\maps\\official\\x", "x\\data\\maps\\official\\x", "",
                                         // Components that Windows rewrites or takes for a device.
                                         "data\\maps\\official\\...\\x", "data\\maps\\official\\a.\\x",
                                         "data\\maps\\official\\a \\x", "data\\maps\\official\\camp_ok\\NUL.map",
                                         "data\\maps\\official\\camp_ok\\com1.txt.bak",
                                         "data\\maps\\official\\camp_ok\\ok.txt.",
                                         "data\\maps\\official\\camp_ok\\", "data\\maps\\official\\"));

// Names that look odd but are plain under the prefix: written where the rule says.
TEST(PlainName, IsWrittenUnderTheMapsFolder) {
    const struct {
        std::string name;
        std::string output;
    } cases[] = {
        {"DATA\\MAPS\\Official\\.hidden", "C:\\Maps\\.hidden"},
        {"data\\maps\\official\\a..b.map", "C:\\Maps\\a..b.map"},
        {"data\\maps\\official\\console.map", "C:\\Maps\\console.map"},
        {"data\\maps\\official\\com10", "C:\\Maps\\com10"},
        {"data\\maps\\official\\camp_x\\nul_x.map", "C:\\Maps\\MAP_MP_COOP_x\\nul_x.map"},
    };
    for (const auto& c : cases) {
        Scene scene(WriteBig4({{.name = c.name, .data = ToBytes("plain")}}));
        const Outcome outcome = scene.Run();
        ASSERT_FALSE(outcome.error) << c.name << ": " << outcome.error->Message();
        EXPECT_THAT(scene.platform.ReplacedPaths(),
                    testing::ElementsAre(scene.platform.Canonical(c.output), scene.platform.Canonical(kTitleListPath)))
            << c.name;
        EXPECT_EQ(scene.platform.FileText(c.output), "plain") << c.name;
    }
}

}  // namespace
}  // namespace quarnel::test
