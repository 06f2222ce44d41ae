// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Fixtures for both decoders. Each runs twice where it matters: alone, so
// that the fast decoder takes its careful path, and with padding behind it
// and spare room in the destination, so that it takes the fast loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "refpack/decode_support.h"
#include "refpack/refpack.h"

namespace quarnel::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Header3(std::size_t size) {
    return {0x10, 0xFB, std::uint8_t(size >> 16), std::uint8_t(size >> 8), std::uint8_t(size)};
}

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Two full literal runs behind a command leave the fast loop enough source.
const Bytes& PaddingBytes() {
    static const Bytes bytes = NoiseBytes(224, 99);
    return bytes;
}

void ExpectDecoded(const Decoded& d, const Bytes& expected, std::size_t capacity) {
    ASSERT_EQ(d.count, expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), d.buffer.begin()))
        << "decoded bytes differ";
    const auto firstTouched = std::find_if(d.buffer.begin() + std::ptrdiff_t(d.count), d.buffer.end(),
                                           [](std::uint8_t b) { return b != kFill; });
    EXPECT_EQ(firstTouched, d.buffer.end())
        << "byte " << (firstTouched - d.buffer.begin()) << " beyond the count was written"
        << (std::size_t(firstTouched - d.buffer.begin()) >= capacity ? " (past the capacity)" : "");
}

class RefPackDecodeTest : public ::testing::TestWithParam<NamedDecoder> {
protected:
    DecodeFn decode() const { return GetParam().decode; }
};

TEST_P(RefPackDecodeTest, WorkedExampleGivesAbracadabra) {
    const Bytes stream = {
        0x10, 0xFB, 0x00, 0x00, 0x1F,        // 3-byte sizes, unpacked size 31
        0xE0, 0x61, 0x62, 0x72, 0x61,        // literal run of 4: "abra"
        0x07, 0x06, 0x63, 0x61, 0x64,        // short: "cad", then length 4 from distance 7
        0x87, 0x40, 0x0B, 0x20,              // medium: " ", then length 11 from distance 12
        0xC1, 0x00, 0x00, 0x00, 0x21,        // long: "!", then length 5 from distance 1
        0xFE, 0x0D, 0x0A,                    // stop with "\r\n"
    };
    const Bytes expected = ToBytes("abracadabra abracadabra!!!!!!\r\n");
    ASSERT_EQ(RefPackUnpackedSize(stream.data(), stream.size()), 31u);
    ExpectDecoded(RunDecoder(decode(), stream, 31), expected, 31);
    // Room to spare, as the extraction gives it, and a second call that
    // must not see anything left over from the first.
    const Decoded first = RunDecoder(decode(), stream, 31 + 4096);
    ExpectDecoded(first, expected, 31 + 4096);
    EXPECT_EQ(RunDecoder(decode(), stream, 31 + 4096).buffer, first.buffer);
}

// One command after `seed` bytes of noise, then a stop. The expected output
// is the seed, the literals, then `length` bytes copied forward one at a time
// from absolute position `from` (worked out by hand from the command bytes).
struct ClassCase {
    const char* name;
    std::size_t seed;
    Bytes command;   // command bytes and their literals
    Bytes literals;  // the literals again, as they land in the output
    std::size_t from;
    std::size_t length;
};

const std::vector<ClassCase>& ClassCases() {
    static const std::vector<ClassCase> cases = {
        // c0 0|00|000|00 c1 00: no literals, length 3, distance 1.
        {"ShortShortest", 4, {0x00, 0x00}, {}, 3, 3},
        // c0 0|11|111|11 c1 FF: 3 literals, length 10, distance 3*256+255+1 = 1024.
        {"ShortLongestFarthest", 1024, {0x7F, 0xFF, 'x', 'y', 'z'}, {'x', 'y', 'z'}, 3, 10},
        // 1C 00: no literals, length 10, distance 1: the last byte eleven times in all.
        {"ShortRepeatsLastByte", 4, {0x1C, 0x00}, {}, 3, 10},
        // 1D 00 'q': the stream's only byte so far is its own literal.
        {"ShortRepeatsItsOwnLiteral", 0, {0x1D, 0x00, 'q'}, {'q'}, 0, 10},
        // Distance exactly reaching the first byte of the destination.
        {"ShortReachesFirstByte", 4, {0x01, 0x04, 'e'}, {'e'}, 0, 3},
        // 80 00 00: medium, no literals, length 4, distance 1.
        {"MediumShortest", 4, {0x80, 0x00, 0x00}, {}, 3, 4},
        // 80 C0 05: c1 = C0 gives 3 literals; length 4, distance 6.
        {"MediumThreeLiterals", 4, {0x80, 0xC0, 0x05, 'a', 'b', 'c'}, {'a', 'b', 'c'}, 1, 4},
        // BF FF FF: 3 literals, length 63+4 = 67, distance 63*256+255+1 = 16384.
        {"MediumLongestFarthest", 16384, {0xBF, 0xFF, 0xFF, 'x', 'y', 'z'}, {'x', 'y', 'z'}, 3, 67},
        // 9A 00 08: length 30, distance 9: overlapping, distance of 8 or more.
        {"MediumOverlappingDistanceNine", 12, {0x9A, 0x00, 0x08}, {}, 3, 30},
        // C0 00 00 00: long, no literals, length 5, distance 1.
        {"LongShortest", 4, {0xC0, 0x00, 0x00, 0x00}, {}, 3, 5},
        // C0 00 02 0F: length 20, distance 3: a short repeating pattern.
        {"LongOverlappingDistanceThree", 4, {0xC0, 0x00, 0x02, 0x0F}, {}, 1, 20},
        // CC 00 06 FF: length 3*256+255+5 = 1028 from distance 7.
        {"LongLongestOverlapping", 8, {0xCC, 0x00, 0x06, 0xFF}, {}, 1, 1028},
        // D0 00 00 00: bit 4 of c0 adds 65536: distance 65537, length 5.
        {"LongBitFourReachesPast64K", 65540, {0xD0, 0x00, 0x00, 0x00}, {}, 3, 5},
        // DF FF FF FF: 3 literals, length 1028, distance 65536+65535+1 = 131072.
        {"LongLongestFarthest", 131072, {0xDF, 0xFF, 0xFF, 0xFF, 'x', 'y', 'z'}, {'x', 'y', 'z'}, 3, 1028},
        // E0: 4 literals; FB: 112 literals.
        {"LiteralRunShortest", 4, {0xE0, 'a', 'b', 'c', 'd'}, {'a', 'b', 'c', 'd'}, 0, 0},
    };
    return cases;
}

ClassCase LongestLiteralRun() {
    ClassCase c{"LiteralRunLongest", 4, {0xFB}, NoiseBytes(112, 7), 0, 0};
    c.command.insert(c.command.end(), c.literals.begin(), c.literals.end());
    return c;
}

TEST_P(RefPackDecodeTest, EachCommandClassAtItsBoundaries) {
    std::vector<ClassCase> cases = ClassCases();
    cases.push_back(LongestLiteralRun());
    for (const ClassCase& c : cases) {
        for (const bool padded : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (padded ? " (padded)" : " (alone)"));
            const Bytes seed = NoiseBytes(c.seed, std::uint32_t(c.seed) + 3);
            Bytes expected = seed;
            expected.insert(expected.end(), c.literals.begin(), c.literals.end());
            for (std::size_t i = 0; i < c.length; ++i) expected.push_back(expected[c.from + i]);
            Bytes stream = Header3(expected.size());
            AppendLiteralRuns(stream, seed);
            stream.insert(stream.end(), c.command.begin(), c.command.end());
            if (padded) {
                AppendLiteralRuns(stream, PaddingBytes());
                expected.insert(expected.end(), PaddingBytes().begin(), PaddingBytes().end());
            }
            stream.push_back(0xFC);
            const std::size_t capacity = expected.size() + (padded ? 2048 : 0);
            ExpectDecoded(RunDecoder(decode(), stream, capacity), expected, capacity);
        }
    }
}

TEST_P(RefPackDecodeTest, StopCommandsCarryZeroToThreeLiteralsAndEndTheStream) {
    for (std::uint8_t stop = 0xFC; stop != 0; ++stop) {
        for (const bool padded : {false, true}) {
            const std::size_t literals = stop & 3u;
            SCOPED_TRACE(std::to_string(int(stop)) + (padded ? " (padded)" : " (alone)"));
            Bytes stream = Header3(4 + literals);
            stream.insert(stream.end(), {0xE0, 'a', 'b', 'c', 'd', stop, '1', '2', '3'});
            // Left over after the stop: must never be read as commands. The
            // padded stream has enough of it for the fast loop to meet the stop.
            if (padded) {
                AppendLiteralRuns(stream, PaddingBytes());
            } else {
                stream.insert(stream.end(), {0xE0, 'w', 'x', 'y', 'z', 0xFC});
            }
            Bytes expected = ToBytes("abcd");
            expected.insert(expected.end(), stream.begin() + 11, stream.begin() + 11 + std::ptrdiff_t(literals));
            const std::size_t capacity = padded ? 2048 : 64;
            ExpectDecoded(RunDecoder(decode(), stream, capacity), expected, capacity);
        }
    }
}

// The densest stream: one literal, then long commands of 4 bytes that repeat
// it 1,028 times each. It decodes whole into what RefPackMostOutput allows
// for its length; a bound of 256 per byte would cut it short.
TEST_P(RefPackDecodeTest, DensestStreamFitsInWhatItsLengthCanProduce) {
    constexpr std::size_t kCommands = 1000;
    constexpr std::size_t kProduced = 1 + 1028 * (kCommands + 1);
    Bytes stream = Header3(kProduced);
    const Bytes first = {0xCD, 0x00, 0x00, 0xFF, 'x'};  // long: 1 literal, then 1,028 from 1 back
    stream.insert(stream.end(), first.begin(), first.end());
    for (std::size_t i = 0; i < kCommands; ++i) stream.insert(stream.end(), {0xCC, 0x00, 0x00, 0xFF});
    stream.push_back(0xFC);
    const auto capacity = static_cast<std::size_t>(RefPackMostOutput(stream.size()));
    ExpectDecoded(RunDecoder(decode(), stream, capacity), Bytes(kProduced, 'x'), capacity);
}

TEST_P(RefPackDecodeTest, FirstCommandStopGivesNothing) {
    const Bytes stream = {0x10, 0xFB, 0x00, 0x00, 0x00, 0xFC};
    ExpectDecoded(RunDecoder(decode(), stream, 16), {}, 16);
}

// The same body behind each header; the size fields hold values that, read
// as commands, would stop the stream at once (FF) or break it.
TEST_P(RefPackDecodeTest, HeaderFlagsSetFieldWidthsAndCompressedSizeIsSkipped) {
    struct HeaderCase {
        const char* name;
        Bytes header;
    };
    const std::vector<HeaderCase> cases = {
        {"ThreeByte", {0x10, 0xFB, 0x00, 0x00, 0x05}},
        {"FourByte", {0x90, 0xFB, 0xFF, 0x00, 0x00, 0x05}},
        {"ThreeByteWithCompressedSize", {0x11, 0xFB, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x05}},
        {"FourByteWithCompressedSize", {0x91, 0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x05}},
        // Only bits 0x80 and 0x01 of the flags count, and byte 1 not at all.
        {"OtherFlagBitsAndSignatureIgnored", {0x7F, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x05}},
        {"WideWithOtherBits", {0xC1, 0xFA, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x05}},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes stream = c.header;
        stream.insert(stream.end(), {0xE0, 'w', 'x', 'y', 'z', 0xFD, '!'});
        ExpectDecoded(RunDecoder(decode(), stream, 8), ToBytes("wxyz!"), 8);
    }
}

// Broken streams: the decoder returns what it wrote before the command that
// fails, and leaves everything after that alone.
struct BrokenCase {
    const char* name;
    Bytes body;            // after the 10 FB 00 00 08 header
    std::size_t capacity;
    std::string expected;  // output up to the failing command
    bool paddable;         // failure is not at the stream's end: also run it padded
};

TEST_P(RefPackDecodeTest, BrokenStreamStopsBeforeTheFailingCommand) {
    const std::vector<BrokenCase> cases = {
        {"NoStopCommand", {0xE0, 'a', 'b', 'c', 'd'}, 64, "abcd", false},
        {"TruncatedInShortCommand", {0xE0, 'a', 'b', 'c', 'd', 0x00}, 64, "abcd", false},
        {"TruncatedInMediumCommand", {0xE0, 'a', 'b', 'c', 'd', 0x80, 0x00}, 64, "abcd", false},
        {"TruncatedInLongCommand", {0xE0, 'a', 'b', 'c', 'd', 0xC0, 0x00, 0x00}, 64, "abcd", false},
        {"TruncatedInLiteralRun", {0xE0, 'a', 'b', 'c', 'd', 0xE1, 'e', 'f', 'g'}, 64, "abcd", false},
        {"TruncatedInMatchLiterals", {0xE0, 'a', 'b', 'c', 'd', 0x03, 0x00, 'e', 'f'}, 64, "abcd", false},
        {"TruncatedInStopLiterals", {0xE0, 'a', 'b', 'c', 'd', 0xFF, 'e', 'f'}, 64, "abcd", false},
        // 00 04: distance 5 with 4 bytes written.
        {"DistanceBeforeStart", {0xE0, 'a', 'b', 'c', 'd', 0x00, 0x04}, 64, "abcd", true},
        // 01 05 'e': distance 6, and only 5 bytes once the literal is in.
        {"DistanceBeforeStartAfterLiterals", {0xE0, 'a', 'b', 'c', 'd', 0x01, 0x05, 'e'}, 64, "abcd", true},
        // D0 00 00 00: distance 65537.
        {"LongDistanceBeforeStart", {0xE0, 'a', 'b', 'c', 'd', 0xD0, 0x00, 0x00, 0x00}, 64, "abcd", true},
        {"MatchAsFirstCommand", {0x00, 0x00, 0xE0, 'a', 'b', 'c', 'd'}, 64, "", true},
        // 04 00: length 4 from distance 1 needs 8 bytes in all.
        {"MatchOneByteTooBig", {0xE0, 'a', 'b', 'c', 'd', 0x04, 0x00, 0xFC}, 7, "abcd", false},
        {"MatchFitsExactly", {0xE0, 'a', 'b', 'c', 'd', 0x04, 0x00, 0xFC}, 8, "abcddddd", false},
        {"LiteralRunOneByteTooBig", {0xE1, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0xFC}, 7, "", false},
        {"MatchLiteralsFitButMatchDoesNot", {0xE0, 'a', 'b', 'c', 'd', 0x03, 0x00, 'e', 'f', 'g', 0xFC}, 9, "abcd", false},
        {"StopLiteralsOneByteTooBig", {0xE0, 'a', 'b', 'c', 'd', 0xFF, 'e', 'f', 'g'}, 6, "abcd", false},
        {"NoRoomAtAll", {0xE0, 'a', 'b', 'c', 'd', 0xFC}, 0, "", false},
    };
    for (const BrokenCase& c : cases) {
        for (const bool padded : {false, true}) {
            if (padded && !c.paddable) continue;
            SCOPED_TRACE(std::string(c.name) + (padded ? " (padded)" : " (alone)"));
            Bytes stream = Header3(8);
            stream.insert(stream.end(), c.body.begin(), c.body.end());
            if (padded) AppendLiteralRuns(stream, PaddingBytes());
            const std::size_t capacity = c.capacity + (padded ? 2048 : 0);
            ExpectDecoded(RunDecoder(decode(), stream, capacity), ToBytes(c.expected), capacity);
        }
    }
}

TEST_P(RefPackDecodeTest, SourceWithoutWholeHeaderGivesZero) {
    const std::vector<Bytes> cases = {
        {},
        {0x10},
        {0x10, 0xFB, 0x00, 0x00},                                   // needs 5
        {0x90, 0xFB, 0x00, 0x00, 0x05},                             // needs 6
        {0x11, 0xFB, 0x00, 0x00, 0x05, 0x00, 0x00},                 // needs 8
        {0x91, 0xFB, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00},     // needs 10
    };
    for (const Bytes& stream : cases) {
        SCOPED_TRACE(stream.size());
        ExpectDecoded(RunDecoder(decode(), stream, 16), {}, 16);
    }
    Bytes dst(16, kFill);
    EXPECT_EQ(decode()(dst.data(), dst.size(), nullptr, 100), 0u);
    EXPECT_EQ(dst, Bytes(16, kFill));
}

INSTANTIATE_TEST_SUITE_P(BothDecoders, RefPackDecodeTest, ::testing::ValuesIn(AllDecoders()),
                         [](const ::testing::TestParamInfo<NamedDecoder>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace quarnel::test
