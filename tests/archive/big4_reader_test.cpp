// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/big4_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/error.h"
#include "mkbig/big4_writer.h"
#include "platform/memory_platform.h"
#include "support/fixture_data.h"

namespace quarnel {
namespace {

using test::Bytes;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr const char* kArchive = "C:\\Data\\MapsCampaign.big";

// Header of an archive whose stated sizes are given; the table follows.
Bytes Header(std::uint32_t archiveSize, std::uint32_t fileCount, std::uint32_t fileInfoSize) {
    Bytes out;
    AppendText(out, "BIG4");
    AppendLittleEndian32(out, archiveSize);
    AppendBigEndian32(out, fileCount);
    AppendBigEndian32(out, fileInfoSize);
    return out;
}

class ReaderTest : public ::testing::Test {
protected:
    ReaderTest() { platform.AddFolder("C:\\Data"); }

    void Put(const Bytes& archive) { platform.AddFile(kArchive, archive); }

    // Opens and reads the header; the trace keeps only what follows.
    ArchiveHeader Open(Big4Reader& reader) {
        EXPECT_TRUE(reader.OpenArchive(kArchive));
        const ArchiveHeader header = reader.ReadArchiveHeader();
        platform.ClearTrace();
        return header;
    }

    MemoryPlatform platform;
};

TEST_F(ReaderTest, MagicMustBeExactlyBig4InThatCase) {
    const struct {
        Bytes start;
        bool accepted;
    } cases[] = {
        {{0x42, 0x49, 0x47, 0x34}, true},
        {{'b', 'i', 'g', '4'}, false},
        {{0x34, 0x47, 0x49, 0x42}, false},  // the magic's bytes in reverse order
        {{'B', 'I', 'G', 'F'}, false},
    };
    for (const auto& c : cases) {
        Put(c.start);
        Big4Reader reader(platform);
        platform.ClearTrace();
        EXPECT_EQ(reader.OpenArchive(kArchive), c.accepted);
        // A wrong magic is silent; the right one says so.
        if (c.accepted)
            EXPECT_THAT(platform.TraceLines(),
                        ElementsAre("BIG4 -> Opening archive: C:\\Data\\MapsCampaign.big", "BIG4 -> Header OK"));
        else
            EXPECT_THAT(platform.TraceLines(), ElementsAre("BIG4 -> Opening archive: C:\\Data\\MapsCampaign.big"));
        reader.CloseArchive();
        EXPECT_EQ(platform.OpenFileCount(), 0u);
    }
}

TEST_F(ReaderTest, FileShorterThanMagicFailsReadingItAndIsClosedAgain) {
    for (std::size_t length = 0; length < 4; ++length) {
        Put(Bytes(reinterpret_cast<const std::uint8_t*>("BIG4"), reinterpret_cast<const std::uint8_t*>("BIG4") + length));
        {
            Big4Reader reader(platform);
            try {
                reader.OpenArchive(kArchive);
                ADD_FAILURE() << length << " bytes passed the magic";
            } catch (const Error& error) {
                EXPECT_EQ(error.IoCode(), kIoReadBeyondEnd) << length;
                EXPECT_EQ(error.Message(), "Read beyond end of file");
            }
        }
        EXPECT_EQ(platform.OpenFileCount(), 0u) << "the reader left the archive open";
    }
}

TEST_F(ReaderTest, HeaderFieldsHaveTheirOwnByteOrder) {
    Bytes archive = {'B', 'I', 'G', '4',
                     0x00, 0x10, 0x00, 0x00,   // ArchiveSize, little-endian: 4096
                     0x00, 0x00, 0x00, 0x2A,   // FileCount, big-endian: 42
                     0x00, 0x00, 0x01, 0x02};  // FileInfoSize, big-endian: 0x102
    archive.resize(4096);
    Put(archive);
    Big4Reader reader(platform);
    ASSERT_TRUE(reader.OpenArchive(kArchive));
    const ArchiveHeader header = reader.ReadArchiveHeader();
    EXPECT_EQ(header.ArchiveSize, 4096u);
    EXPECT_EQ(header.FileCount, 42u);
    EXPECT_EQ(header.FileInfoSize, 0x102u);
    EXPECT_THAT(platform.TraceLines(),
                ElementsAre("BIG4 -> Opening archive: C:\\Data\\MapsCampaign.big", "BIG4 -> Header OK",
                            "BIG4 -> Archive size: 4096 bytes.", "BIG4 -> Found 42 archived files.",
                            "BIG4 -> File Information block size: 0x102"));
}

TEST_F(ReaderTest, SizeWarningsComeOnlyWhenTheFileDisagreesAndNameActualSizeRightly) {
    const struct {
        std::uint32_t archiveSize;
        std::uint32_t fileInfoSize;
        std::vector<std::string> header;  // the header's trace lines
    } cases[] = {
        {64, 64,
         {"BIG4 -> Archive size: 64 bytes.", "BIG4 -> Found 0 archived files.",
          "BIG4 -> File Information block size: 0x40"}},
        // The file is one byte longer than stated: actual size first.
        {63, 64,
         {"BIG4 -> Archive size: 63 bytes.",
          "BIG4 -> Warning: Actual archive size (64) does not match expected header size (63).",
          "BIG4 -> Found 0 archived files.", "BIG4 -> File Information block size: 0x40"}},
        // The information block one byte more than the file: FileInfoSize first.
        {64, 65,
         {"BIG4 -> Archive size: 64 bytes.", "BIG4 -> Found 0 archived files.",
          "BIG4 -> File Information block size: 0x41",
          "BIG4 -> Warning: Actual header size (65) is bigger than the archive (64)!"}},
        // Values of 2^31 and more print as negative numbers; hex stays unsigned.
        {0x80000000u, 0xFFFFFFFFu,
         {"BIG4 -> Archive size: -2147483648 bytes.",
          "BIG4 -> Warning: Actual archive size (64) does not match expected header size (-2147483648).",
          "BIG4 -> Found 0 archived files.", "BIG4 -> File Information block size: 0xFFFFFFFF",
          "BIG4 -> Warning: Actual header size (-1) is bigger than the archive (64)!"}},
    };
    for (const auto& c : cases) {
        Bytes archive = Header(c.archiveSize, 0, c.fileInfoSize);
        archive.resize(64);
        Put(archive);
        Big4Reader reader(platform);
        ASSERT_TRUE(reader.OpenArchive(kArchive));
        platform.ClearTrace();
        reader.ReadArchiveHeader();
        EXPECT_EQ(platform.TraceLines(), c.header);
    }
}

// Entries written byte by byte: Addr, Size, name bytes.
void PutEntry(Bytes& out, std::uint32_t addr, std::uint32_t size, const std::string& nameBytes) {
    AppendBigEndian32(out, addr);
    AppendBigEndian32(out, size);
    AppendText(out, nameBytes);
}

TEST_F(ReaderTest, NameEndsAtNulOrAfter256BytesAndTheNextEntryStartsRightBehind) {
    const std::string n256(256, 'n');
    Bytes archive = Header(0, 4, 0);  // the table is found at 16 whatever FileInfoSize says
    PutEntry(archive, 0x01020304, 0, std::string("abc") + '\0');
    PutEntry(archive, 0x05060708, 0, std::string(1, '\0'));  // empty name: one byte
    // 256 characters and a NUL: the NUL is left for the next entry's Addr.
    PutEntry(archive, 0x11111111, 0, n256 + '\0');
    archive.insert(archive.end(), {0x22, 0x22, 0x22,  // with the NUL above: Addr 0x00222222
                                   0x00, 0x00, 0x00, 0x00, 'z', 0x00});
    Put(archive);

    Big4Reader reader(platform);
    Open(reader);
    const struct {
        std::uint32_t addr;
        std::string name;
    } expected[] = {{0x01020304, "abc"}, {0x05060708, ""}, {0x11111111, n256}, {0x00222222, "z"}};
    for (const auto& e : expected) {
        ArchivedFile record;
        record.USize = 7;  // must not survive: the record is set to zero first
        std::memset(record.Name, 'x', sizeof record.Name);
        reader.ReadArchivedFile(record);
        EXPECT_EQ(record.Addr, e.addr);
        EXPECT_EQ(record.NameText(), e.name);
        EXPECT_EQ(record.USize, 0u);
        if (e.name.size() < kNameFieldSize) {
            EXPECT_EQ(record.Name[kNameFieldSize - 1], '\0');
        }
    }
    std::vector<std::string> perEntry;
    for (int i = 0; i < 4; ++i) {
        perEntry.push_back("BIG4 -> Copying archived file name.");
        perEntry.push_back("BIG4 -> Reading archived file data.");
    }
    EXPECT_EQ(platform.TraceLines(), perEntry);
}

TEST_F(ReaderTest, NameWithoutNulWithin256BytesMisreadsTheNextEntry) {
    // 256 name characters and four more bytes: those four are read as the
    // next entry's Addr, and what was meant as the next entry follows.
    Bytes archive = Header(0, 2, 0);
    PutEntry(archive, 0, 0, std::string(256, 'q'));
    archive.insert(archive.end(), {0x00, 0x00, 0x00, 0x10});  // the rest of the name
    PutEntry(archive, 0, 0, std::string("r") + '\0');
    Put(archive);

    Big4Reader reader(platform);
    Open(reader);
    ArchivedFile first, second;
    reader.ReadArchivedFile(first);
    EXPECT_EQ(first.NameText(), std::string(256, 'q'));
    reader.ReadArchivedFile(second);
    EXPECT_EQ(second.Addr, 0x10u);
    EXPECT_EQ(second.Size, 0u);     // the meant entry's Addr
    EXPECT_EQ(second.NameText(), "");  // the meant entry's Size begins with NUL
}

TEST_F(ReaderTest, DataAreFoundByAddrWhereverTheyLie) {
    // Data in reverse table order, one region inside the header itself.
    Bytes archive = Header(0, 3, 0);
    const std::uint32_t tableEnd = 16 + 3 * (8 + 2);
    PutEntry(archive, tableEnd + 4, 3, std::string("a") + '\0');  // the last region
    PutEntry(archive, tableEnd, 4, std::string("b") + '\0');      // the first region
    PutEntry(archive, 0, 4, std::string("c") + '\0');             // the magic
    AppendText(archive, "2222111");
    Put(archive);

    Big4Reader reader(platform);
    Open(reader);
    for (const std::string expected : {"111", "2222", "BIG4"}) {
        ArchivedFile record;
        const PageBuffer data = reader.ReadArchivedFile(record);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.data()), data.size()), expected);
    }
    reader.CloseArchive();
    EXPECT_EQ(platform.OpenFileCount(), 0u);
}

TEST_F(ReaderTest, TableLongerThanOneReadAheadIsReadOnAfterEachEntrysData) {
    // 400 entries with 250-character names make a table of about 100 KiB, so
    // the table is read in more than one piece while entry data are read in
    // between. Each entry's data are its own index.
    std::vector<Big4Entry> entries;
    for (int i = 0; i < 400; ++i) {
        std::string index = std::to_string(i);
        entries.push_back({.name = std::string(250 - index.size(), 'n') + index, .data = test::ToBytes(index)});
    }
    Put(WriteBig4(entries));
    Big4Reader reader(platform);
    Open(reader);
    for (const Big4Entry& entry : entries) {
        ArchivedFile record;
        const PageBuffer data = reader.ReadArchivedFile(record);
        ASSERT_EQ(record.NameText(), entry.name);
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(data.data()), data.size()),
                  std::string(entry.data.begin(), entry.data.end()));
    }
}

TEST_F(ReaderTest, EntryOfSizeZeroGivesAnEmptyBufferWithoutPages) {
    Bytes archive = Header(0, 1, 0);
    PutEntry(archive, 16, 0, std::string("e") + '\0');
    Put(archive);
    Big4Reader reader(platform);
    Open(reader);
    ArchivedFile record;
    const PageBuffer data = reader.ReadArchivedFile(record);
    EXPECT_TRUE(data.Ok());
    EXPECT_EQ(data.size(), 0u);
    EXPECT_EQ(platform.PeakPagesInUse(), 0u);
}

TEST_F(ReaderTest, UnreachableOrOverlongDataFailBeforeAnyMemoryIsTaken) {
    const struct {
        std::uint32_t addr;
        std::uint32_t size;
        std::string message;  // empty: no failure
    } cases[] = {
        {0x80000000u, 1, "I/O error 131"},            // beyond what a position can reach
        {0x80000000u, 0, "I/O error 131"},
        {0, 0xFFFFFFFFu, "Read beyond end of file"},  // would commit 4 GiB for a tiny file
        {20, 30, "Read beyond end of file"},          // one byte past the end
        {20, 29, ""},                                 // up to the last byte
        {0x7FFFFFFFu, 0, ""},                         // reachable, and nothing to read there
    };
    for (const auto& c : cases) {
        Bytes archive = Header(0, 1, 0);
        PutEntry(archive, c.addr, c.size, std::string("x") + '\0');
        archive.resize(49);
        MemoryPlatform own;  // its own peak of page use
        own.AddFolder("C:\\Data");
        own.AddFile(kArchive, archive);
        Big4Reader reader(own);
        ASSERT_TRUE(reader.OpenArchive(kArchive));
        reader.ReadArchiveHeader();
        ArchivedFile record;
        std::string message;
        try {
            reader.ReadArchivedFile(record);
        } catch (const Error& error) {
            message = error.Message();
        }
        EXPECT_EQ(message, c.message) << "Addr " << c.addr << " Size " << c.size;
        if (!c.message.empty()) {
            EXPECT_EQ(own.PeakPagesInUse(), 0u) << "Addr " << c.addr;
        }
    }
}

TEST_F(ReaderTest, SizeWithoutMemoryIsAnErrorNamingTheEntry) {
    Bytes archive = Header(0, 1, 0);
    PutEntry(archive, 0, 8192, std::string("data\\maps\\big.map") + '\0');
    archive.resize(8192);
    Put(archive);
    platform.SetPageLimit(4096);
    Big4Reader reader(platform);
    Open(reader);
    ArchivedFile record;
    try {
        reader.ReadArchivedFile(record);
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_FALSE(error.IsIoFailure());
        EXPECT_EQ(error.Message(), "Not enough memory to read archived file \"data\\maps\\big.map\" (8192 bytes)");
    }
}

TEST_F(ReaderTest, EndOfFileInsideTheTableFailsAtTheSameStepAsAByteWiseRead) {
    Bytes full = Header(0, 1, 0);
    PutEntry(full, 0, 4, std::string("name") + '\0');
    const struct {
        std::size_t length;         // the file is cut here
        std::size_t tracedBefore;   // trace lines of the entry before the failure
    } cases[] = {
        {16, 0},  // no table at all
        {22, 0},  // inside Size
        {24, 1},  // the name is missing: after "Copying archived file name."
        {26, 1},  // inside the name
        {28, 1},  // the name without its NUL
    };
    for (const auto& c : cases) {
        Put(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(c.length)));
        Big4Reader reader(platform);
        Open(reader);
        ArchivedFile record;
        try {
            reader.ReadArchivedFile(record);
            ADD_FAILURE() << "no failure when cut at " << c.length;
        } catch (const Error& error) {
            EXPECT_EQ(error.IoCode(), kIoReadBeyondEnd) << c.length;
        }
        EXPECT_EQ(platform.TraceLines().size(), c.tracedBefore) << c.length;
    }
}

TEST_F(ReaderTest, ClosingFailureIsRaisedOnTheNormalPath) {
    Put(Header(16, 0, 16));
    platform.InjectFault(Fault{.op = Op::Close, .pathContains = "MapsCampaign"});
    Big4Reader reader(platform);
    Open(reader);
    EXPECT_THROW(reader.CloseArchive(), Error);
}

}  // namespace
}  // namespace quarnel
