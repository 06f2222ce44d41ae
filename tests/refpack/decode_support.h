// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the decoder tests: run a decoder on a stream held in an
// exactly sized buffer, into a destination whose spare room and tail are
// pre-filled, so that stray reads and writes show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quarnel::test {

using DecodeFn = std::size_t (*)(std::uint8_t* dst, std::size_t dstCapacity,
                                 const std::uint8_t* src, std::size_t srcLen);

struct NamedDecoder {
    const char* name;
    DecodeFn decode;
};

// Both decoders, for INSTANTIATE_TEST_SUITE_P.
std::vector<NamedDecoder> AllDecoders();

constexpr std::uint8_t kFill = 0xA5;        // what the destination held before
constexpr std::size_t kCanaryBytes = 32;    // beyond the capacity given to the decoder

struct Decoded {
    std::size_t count;
    std::vector<std::uint8_t> buffer;  // capacity + kCanaryBytes bytes, all of them
};

Decoded RunDecoder(DecodeFn decode, const std::vector<std::uint8_t>& stream, std::size_t capacity);

// Deterministic bytes with no short period, so that a wrong distance or
// length gives different output.
std::vector<std::uint8_t> NoiseBytes(std::size_t n, std::uint32_t seed = 1);

// Appends literal runs (FB = 112 bytes, smaller runs for the rest) for
// bytes whose count is a multiple of 4.
void AppendLiteralRuns(std::vector<std::uint8_t>& stream, const std::vector<std::uint8_t>& bytes);

}  // namespace quarnel::test
