// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The fast decoder against the simple one, over streams made to reach every
// copy case (short distances, overlaps, literal words at the buffer ends) and
// then broken in random ways. The whole destination is compared, spare room
// included, so an overshooting store shows even when the count agrees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "refpack/decode_support.h"
#include "mkbig/refpack_encode.h"
#include "refpack/refpack.h"

namespace quarnel::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::size_t Pick(std::mt19937& rng, std::size_t lo, std::size_t hi) {
    return std::uniform_int_distribution<std::size_t>(lo, hi)(rng);
}

// A stream of valid commands of every class, with distances that mostly stay
// inside the output and favour the short ones that need pattern copies.
Bytes RandomStream(std::mt19937& rng, std::size_t& produced) {
    static const std::uint8_t kFlags[] = {0x10, 0x90, 0x11, 0x91};
    const std::uint8_t flags = kFlags[Pick(rng, 0, 3)];
    Bytes s = {flags, 0xFB};
    const std::size_t sizeBytes = ((flags & 0x80) ? 4 : 3) * ((flags & 1) ? 2 : 1);
    for (std::size_t i = 0; i < sizeBytes; ++i) s.push_back(std::uint8_t(Pick(rng, 0, 255)));

    const std::size_t alphabet = Pick(rng, 1, 256);
    auto literal = [&] { return std::uint8_t(Pick(rng, 0, alphabet - 1)); };
    produced = 0;
    const std::size_t commands = Pick(rng, 0, 400);
    for (std::size_t n = 0; n < commands; ++n) {
        const std::size_t kind = Pick(rng, 0, 9);
        const std::size_t lit = Pick(rng, 0, 3);
        if (kind < 2 || produced + lit == 0) {
            const std::size_t run = Pick(rng, 0, 27);
            s.push_back(std::uint8_t(0xE0 + run));
            for (std::size_t i = 0; i < (run + 1) * 4; ++i) s.push_back(literal());
            produced += (run + 1) * 4;
            continue;
        }
        const std::size_t reach = produced + lit;
        auto distance = [&](std::size_t maxDistance) {
            const std::size_t top = std::min(reach, maxDistance);
            return Pick(rng, 0, 3) == 0 ? Pick(rng, 1, top) : Pick(rng, 1, std::min<std::size_t>(top, 9));
        };
        std::size_t length;
        if (kind < 6) {
            length = Pick(rng, 3, 10);
            const std::size_t d = distance(1024) - 1;
            s.push_back(std::uint8_t((d >> 8) << 5 | (length - 3) << 2 | lit));
            s.push_back(std::uint8_t(d));
        } else if (kind < 8) {
            length = Pick(rng, 4, 67);
            const std::size_t d = distance(16384) - 1;
            s.push_back(std::uint8_t(0x80 | (length - 4)));
            s.push_back(std::uint8_t(lit << 6 | d >> 8));
            s.push_back(std::uint8_t(d));
        } else {
            length = Pick(rng, 5, 1028);
            const std::size_t d = distance(131072) - 1;
            const std::size_t l = length - 5;
            s.push_back(std::uint8_t(0xC0 | ((d >> 16) & 1) << 4 | (l >> 8) << 2 | lit));
            s.push_back(std::uint8_t(d >> 8));
            s.push_back(std::uint8_t(d));
            s.push_back(std::uint8_t(l));
        }
        for (std::size_t i = 0; i < lit; ++i) s.push_back(literal());
        produced += lit + length;
    }
    if (Pick(rng, 0, 7) != 0) {
        const std::size_t lit = Pick(rng, 0, 3);
        s.push_back(std::uint8_t(0xFC | lit));
        for (std::size_t i = 0; i < lit; ++i) s.push_back(literal());
        produced += lit;
    }
    return s;
}

void Mutate(std::mt19937& rng, Bytes& s) {
    switch (Pick(rng, 0, 3)) {
        case 0:
            break;  // left whole
        case 1:
            s.resize(Pick(rng, 0, s.size()));
            break;
        default:
            for (std::size_t n = Pick(rng, 1, 4); n > 0 && !s.empty(); --n)
                s[Pick(rng, 0, s.size() - 1)] ^= std::uint8_t(Pick(rng, 1, 255));
            break;
    }
}

std::size_t PickCapacity(std::mt19937& rng, std::size_t produced) {
    switch (Pick(rng, 0, 3)) {
        case 0: return produced;
        case 1: return produced + Pick(rng, 1, 4096);
        default: return Pick(rng, 0, produced + 16);
    }
}

void ExpectSameAsSimple(const Bytes& stream, std::size_t capacity) {
    const Decoded simple = RunDecoder(&RefPackDecompressSimple, stream, capacity);
    const Decoded fast = RunDecoder(&RefPackDecompress, stream, capacity);
    ASSERT_EQ(fast.count, simple.count) << "capacity " << capacity << ", stream size " << stream.size();
    const auto diff = std::mismatch(fast.buffer.begin(), fast.buffer.end(), simple.buffer.begin());
    ASSERT_TRUE(diff.first == fast.buffer.end())
        << "first difference at byte " << (diff.first - fast.buffer.begin()) << " of "
        << fast.buffer.size() << ", count " << fast.count;
}

TEST(RefPackDifferentialTest, FastMatchesSimpleOnRandomAndBrokenStreams) {
    std::mt19937 rng(20261216);
    for (int iteration = 0; iteration < 3000; ++iteration) {
        SCOPED_TRACE(iteration);
        std::size_t produced = 0;
        Bytes stream = RandomStream(rng, produced);
        Mutate(rng, stream);
        ExpectSameAsSimple(stream, PickCapacity(rng, produced));
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST(RefPackDifferentialTest, FastMatchesSimpleOnBrokenEncoderOutput) {
    std::mt19937 rng(7);
    // Text-like data with repeats near and far, as our encoder writes it.
    Bytes data;
    const Bytes words = NoiseBytes(4000, 5);
    while (data.size() < 200000) {
        const std::size_t at = Pick(rng, 0, words.size() - 64);
        data.insert(data.end(), words.begin() + std::ptrdiff_t(at),
                    words.begin() + std::ptrdiff_t(at + Pick(rng, 1, 64)));
        data.insert(data.end(), Pick(rng, 0, 40), std::uint8_t(Pick(rng, 0, 3)));
    }
    const Bytes encoded = RefPackCompress(data.data(), data.size());
    for (int iteration = 0; iteration < 300; ++iteration) {
        SCOPED_TRACE(iteration);
        Bytes stream = encoded;
        Mutate(rng, stream);
        ExpectSameAsSimple(stream, PickCapacity(rng, data.size()));
        if (::testing::Test::HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace quarnel::test
