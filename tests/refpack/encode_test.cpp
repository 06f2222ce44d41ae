// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "refpack/decode_support.h"
#include "mkbig/refpack_encode.h"
#include "refpack/refpack.h"

namespace quarnel::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct DataCase {
    const char* name;
    Bytes data;
};

Bytes Repeat(const Bytes& unit, std::size_t times) {
    Bytes out;
    for (std::size_t i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<DataCase> DataCases() {
    const Bytes block70k = NoiseBytes(70000, 11);
    const Bytes block140k = NoiseBytes(140000, 12);
    const std::string text =
        "The quick brown fox jumps over the lazy dog; the lazy dog sleeps on. ";
    Bytes words;
    for (int i = 0; i < 300; ++i) words.insert(words.end(), text.begin() + (i % 9), text.end());
    return {
        {"Empty", {}},
        {"OneByte", {'x'}},
        {"TwoBytes", {'x', 'y'}},
        {"ThreeEqualBytes", {'z', 'z', 'z'}},
        {"SevenBytes", {'a', 'b', 'a', 'b', 'a', 'b', 'a'}},
        {"LongRunOfZeros", Bytes(100000, 0)},
        {"RunLongerThanOneCommandEndingOddly", Bytes(1028 * 3 + 7, 0x5A)},
        {"Noise", NoiseBytes(50000, 3)},
        {"Text", words},
        // Repeats only a long command reaches (distance 70,000 > 65,536).
        {"RepeatPast64K", Concat({block70k, block70k})},
        // Repeats beyond the window: nothing may be taken from 140,000 back.
        {"RepeatBeyondWindow", Concat({block140k, block140k})},
        // Repeats at the window's edge exactly, and one byte inside it.
        {"RepeatAtWindowEdge", Concat({NoiseBytes(131072, 13), NoiseBytes(2000, 13)})},
        {"ShortPeriods", Concat({Repeat({1, 2, 3}, 500), Repeat({9, 8, 7, 6, 5, 4, 3}, 300),
                                 NoiseBytes(33, 4), Repeat({4, 4, 4, 4, 1}, 800)})},
    };
}

TEST(RefPackEncodeTest, RoundTripsAtEveryLevelAndHeaderOption) {
    const std::vector<DataCase> cases = DataCases();
    for (const int level : {0, 1, 5, 9}) {
        for (const bool fourByteSizes : {false, true}) {
            for (const bool compressedSizeField : {false, true}) {
                const RefPackEncodeOptions options{
                    .level = level, .fourByteSizes = fourByteSizes, .compressedSizeField = compressedSizeField};
                for (const DataCase& c : cases) {
                    SCOPED_TRACE(std::string(c.name) + " level " + std::to_string(level) +
                                 (fourByteSizes ? " 4-byte" : "") + (compressedSizeField ? " +csize" : ""));
                    const Bytes stream = RefPackCompress(c.data.data(), c.data.size(), options);
                    ASSERT_GE(stream.size(), 6u);
                    EXPECT_EQ(stream[0], (fourByteSizes ? 0x90 : 0x10) | (compressedSizeField ? 0x01 : 0x00));
                    EXPECT_EQ(stream[1], 0xFB);
                    // Streams with a compressed-size field are not taken by the probe.
                    EXPECT_EQ(RefPackUnpackedSize(stream.data(), stream.size()),
                              compressedSizeField ? 0u : c.data.size());
                    if (compressedSizeField) {
                        std::size_t declared = 0;
                        for (std::size_t i = 0; i < (fourByteSizes ? 4u : 3u); ++i)
                            declared = declared << 8 | stream[2 + i];
                        EXPECT_EQ(declared, stream.size());
                    }
                    for (const NamedDecoder& d : AllDecoders()) {
                        const Decoded out = RunDecoder(d.decode, stream, c.data.size());
                        ASSERT_EQ(out.count, c.data.size()) << d.name;
                        EXPECT_TRUE(std::equal(c.data.begin(), c.data.end(), out.buffer.begin())) << d.name;
                    }
                }
            }
        }
    }
}

// Walks a stream's commands and tallies them by class, checking that each
// is whole and ends in a stop command with nothing after it.
std::map<std::string, int> CommandClasses(const Bytes& stream) {
    std::map<std::string, int> tally;
    std::size_t at = 5;
    while (at < stream.size()) {
        const std::uint8_t c0 = stream[at];
        if (c0 < 0x80) {
            ++tally["short"];
            at += 2 + (c0 & 3);
        } else if (c0 < 0xC0) {
            ++tally["medium"];
            at += 3 + (stream[at + 1] >> 6);
        } else if (c0 < 0xE0) {
            ++tally[(c0 & 0x10) ? "long past 64K" : "long"];
            at += 4 + (c0 & 3);
        } else if (c0 < 0xFC) {
            ++tally["literal run"];
            at += 1 + ((c0 & 0x1F) + 1) * 4;
        } else {
            ++tally["stop"];
            at += 1 + (c0 & 3);
            EXPECT_EQ(at, stream.size()) << "bytes after the stop command";
            break;
        }
    }
    return tally;
}

TEST(RefPackEncodeTest, MatchingLevelsUseEveryCommandClassAndLevelZeroOnlyLiterals) {
    // Short repeats, medium-length repeats, long runs, and a block repeated
    // from 70,000 bytes back.
    const Bytes far = NoiseBytes(70000, 21);
    const Bytes data = Concat({far, Repeat({'a', 'b', 'c', 'x'}, 3), NoiseBytes(50, 22),
                               Repeat(NoiseBytes(40, 23), 2), NoiseBytes(30, 24), Bytes(3000, 0), far,
                               {'e', 'n', 'd'}});
    for (const int level : {1, 9}) {
        SCOPED_TRACE(level);
        const Bytes stream = RefPackCompress(data.data(), data.size(), {.level = level});
        const auto tally = CommandClasses(stream);
        for (const char* cls : {"short", "medium", "long", "long past 64K", "literal run", "stop"})
            EXPECT_GT(tally.count(cls), 0u) << "no " << cls << " command";
        // The far repeat and the run must come out as matches.
        EXPECT_LT(stream.size(), data.size() / 2 + 1000);
    }
    const Bytes literalsOnly = RefPackCompress(data.data(), data.size(), {.level = 0});
    const auto tally = CommandClasses(literalsOnly);
    EXPECT_EQ(tally.size(), 2u) << "level 0 must emit literal runs and the stop command only";
    EXPECT_EQ(tally.count("literal run"), 1u);
    EXPECT_EQ(tally.count("stop"), 1u);
}

TEST(RefPackEncodeTest, DataOf16MiBGetsFourByteHeader) {
    // 2^24 bytes no longer fit the 3-byte size field.
    Bytes data(std::size_t(1) << 24);
    const Bytes noise = NoiseBytes(4096, 31);
    for (std::size_t i = 0; i < data.size(); i += 4096 * 4)
        std::copy(noise.begin(), noise.end(), data.begin() + std::ptrdiff_t(i));
    const Bytes stream = RefPackCompress(data.data(), data.size(), {.level = 1});
    ASSERT_GE(stream.size(), 6u);
    EXPECT_EQ(stream[0], 0x90);
    EXPECT_EQ(RefPackUnpackedSize(stream.data(), stream.size()), data.size());
    Bytes out(data.size());
    EXPECT_EQ(RefPackDecompress(out.data(), out.size(), stream.data(), stream.size()), data.size());
    EXPECT_TRUE(out == data);
}

}  // namespace
}  // namespace quarnel::test
