// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture writer must lay out BIG4 exactly, or every test built on it
// checks the reader against a wrong archive.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mkbig/big4_writer.h"

namespace quarnel {
namespace {

std::vector<Big4Entry> TwoEntries() {
    std::vector<Big4Entry> entries(2);
    entries[0].name = "a\\b";
    entries[0].data = {'x', 'y', 'z'};
    entries[1].name = "c";
    entries[1].data = {'h', 'i'};
    return entries;
}

// TwoEntries() with the default options, worked out by hand.
const std::vector<std::uint8_t> kTwoEntries = {
    0x42, 0x49, 0x47, 0x34,  // "BIG4"
    0x2B, 0x00, 0x00, 0x00,  // ArchiveSize 43, little-endian
    0x00, 0x00, 0x00, 0x02,  // FileCount 2, big-endian
    0x00, 0x00, 0x00, 0x26,  // FileInfoSize 16 + 12 + 10 = 38, big-endian
    0x00, 0x00, 0x00, 0x26,  // offset 16, entry 0: Addr 38
    0x00, 0x00, 0x00, 0x03,  //   Size 3
    'a', '\\', 'b', 0x00,    //   name and NUL
    0x00, 0x00, 0x00, 0x29,  // offset 28, entry 1: Addr 41
    0x00, 0x00, 0x00, 0x02,  //   Size 2
    'c', 0x00,               //   name and NUL
    'x', 'y', 'z',           // offset 38: entry 0's data
    'h', 'i',                // offset 41: entry 1's data
};

TEST(Big4Writer, WritesHeaderTableAndDataInTheirByteOrders) {
    EXPECT_EQ(WriteBig4(TwoEntries()), kTwoEntries);
}

// The hostile fixtures point one part at another by these offsets.
TEST(Big4Writer, LayoutNamesTheOffsetsOfTheWrittenArchive) {
    const Big4Layout table = LayOutBig4(TwoEntries());
    EXPECT_EQ(table.recordAt, (std::vector<std::uint64_t>{16, 28}));
    EXPECT_EQ(table.nameAt, (std::vector<std::uint64_t>{24, 36}));
    EXPECT_EQ(table.dataAt, (std::vector<std::uint64_t>{38, 41}));
    EXPECT_EQ(table.tableEnd, 38u);
    EXPECT_EQ(table.dataEnd, 43u);

    std::vector<Big4Entry> entries = TwoEntries();
    entries[0].nameNul = false;
    const Big4Layout reversed = LayOutBig4(entries, {.dataOrder = Big4DataOrder::Reverse});
    EXPECT_EQ(reversed.nameAt, (std::vector<std::uint64_t>{24, 35}));
    EXPECT_EQ(reversed.dataAt, (std::vector<std::uint64_t>{39, 37}));
    EXPECT_EQ(reversed.tableEnd, 37u);
}

struct OptionCase {
    const char* name;
    std::function<void(std::vector<Big4Entry>&, Big4WriteOptions&)> apply;
    // The bytes that differ from kTwoEntries: offset and new bytes.
    std::vector<std::pair<std::size_t, std::vector<std::uint8_t>>> patches;
    std::vector<std::uint8_t> appended;
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

class Big4WriterOption : public testing::TestWithParam<OptionCase> {};

TEST_P(Big4WriterOption, ChangesOnlyItsOwnBytes) {
    std::vector<Big4Entry> entries = TwoEntries();
    Big4WriteOptions options;
    GetParam().apply(entries, options);

    std::vector<std::uint8_t> expected = kTwoEntries;
    for (const auto& [offset, bytes] : GetParam().patches) {
        std::copy(bytes.begin(), bytes.end(), expected.begin() + offset);
    }
    expected.insert(expected.end(), GetParam().appended.begin(), GetParam().appended.end());
    EXPECT_EQ(WriteBig4(entries, options), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Big4WriterOption,
    testing::Values(
        OptionCase{"ReverseDataOrder",
                   [](auto&, auto& o) { o.dataOrder = Big4DataOrder::Reverse; },
                   {{16, {0, 0, 0, 0x28}},  // entry 0's data now behind entry 1's
                    {28, {0, 0, 0, 0x26}},
                    {38, {'h', 'i', 'x', 'y', 'z'}}},
                   {}},
        OptionCase{"ArchiveSizeOverride",
                   [](auto&, auto& o) { o.archiveSizeOverride = 0x12345678; },
                   {{4, {0x78, 0x56, 0x34, 0x12}}},
                   {}},
        OptionCase{"FileCountOverride", [](auto&, auto& o) { o.fileCountOverride = 0x01000005; },
                   {{8, {0x01, 0, 0, 0x05}}},
                   {}},
        OptionCase{"FileInfoSizeOverride",
                   [](auto&, auto& o) { o.fileInfoSizeOverride = 0xFFFFFFFE; },
                   {{12, {0xFF, 0xFF, 0xFF, 0xFE}}},
                   {}},
        OptionCase{"AddrOverride", [](auto& e, auto&) { e[1].addrOverride = 0x80000000; },
                   {{28, {0x80, 0, 0, 0}}},
                   {}},
        OptionCase{"SizeOverride", [](auto& e, auto&) { e[0].sizeOverride = 0x01020304; },
                   {{20, {0x01, 0x02, 0x03, 0x04}}},
                   {}},
        OptionCase{"TrailingBytesCountInArchiveSize",
                   [](auto&, auto& o) { o.trailing = {0xEE, 0xEF}; },
                   {{4, {0x2D}}},
                   {0xEE, 0xEF}}),
    [](const testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

TEST(Big4Writer, NameWithoutNulShiftsEverythingBehindIt) {
    std::vector<Big4Entry> entries = TwoEntries();
    entries[0].nameNul = false;
    const std::vector<std::uint8_t> expected = {
        0x42, 0x49, 0x47, 0x34,  // "BIG4"
        0x2A, 0x00, 0x00, 0x00,  // ArchiveSize 42
        0x00, 0x00, 0x00, 0x02,  // FileCount 2
        0x00, 0x00, 0x00, 0x25,  // FileInfoSize 37: one NUL fewer
        0x00, 0x00, 0x00, 0x25,  // entry 0: Addr 37
        0x00, 0x00, 0x00, 0x03,  //   Size 3
        'a', '\\', 'b',          //   name, no NUL
        0x00, 0x00, 0x00, 0x28,  // entry 1: Addr 40
        0x00, 0x00, 0x00, 0x02,  //   Size 2
        'c', 0x00,               //   name and NUL
        'x', 'y', 'z', 'h', 'i',
    };
    EXPECT_EQ(WriteBig4(entries), expected);
}

TEST(Big4Writer, EmptyArchiveIsTheHeaderAlone) {
    const std::vector<std::uint8_t> expected = {
        0x42, 0x49, 0x47, 0x34,  // "BIG4"
        0x10, 0x00, 0x00, 0x00,  // ArchiveSize 16
        0x00, 0x00, 0x00, 0x00,  // FileCount 0
        0x00, 0x00, 0x00, 0x10,  // FileInfoSize 16
    };
    EXPECT_EQ(WriteBig4({}), expected);
}

}  // namespace
}  // namespace quarnel
