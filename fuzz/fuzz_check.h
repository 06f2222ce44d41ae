// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// What the fuzz targets share: a check that stops the run with a message,
// and how an input is split into a destination capacity and a stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(cond)                                                           \
    do {                                                                           \
        if (!(cond)) {                                                             \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                          \
        }                                                                          \
    } while (0)

namespace quarnel::fuzz {

// The first 3 bytes choose the destination capacity: bytes 1 and 2 give a
// 16-bit value, and byte 0 scales it by up to 8, so that small capacities
// (the careful path, overruns) and large ones (the fast loop) both come up.
// The rest is the stream.
struct DecodeInput {
    std::size_t capacity;
    const std::uint8_t* stream;
    std::size_t streamSize;
    std::uint8_t fill;
};

inline bool SplitDecodeInput(const std::uint8_t* data, std::size_t size, DecodeInput& in) {
    if (size < 3) return false;
    const std::size_t value = std::size_t(data[1]) | std::size_t(data[2]) << 8;
    in.capacity = value << (data[0] & 3);
    in.stream = data + 3;
    in.streamSize = size - 3;
    in.fill = std::uint8_t(data[0] ^ 0x5A);
    return true;
}

}  // namespace quarnel::fuzz
