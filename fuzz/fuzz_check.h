// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// What the fuzz targets share: a check that stops the run with a message,
// strict UTF-8, and how an input is split into a destination capacity and a
// stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#define FUZZ_CHECK(cond)                                                           \
    do {                                                                           \
        if (!(cond)) {                                                             \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                          \
        }                                                                          \
    } while (0)

namespace quarnel::fuzz {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
// Calls `each` with every code point.
template <typename Each>
bool ForEachCodePoint(std::string_view text, Each each) {
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
        const std::uint8_t lead = byte(at);
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                            : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
        if (length == 0 || text.size() - at < length) return false;
        std::uint32_t c = length == 1 ? lead : lead & (0x7Fu >> length);
        for (std::size_t i = 1; i < length; ++i) {
            if ((byte(at + i) & 0xC0) != 0x80) return false;
            c = c << 6 | (byte(at + i) & 0x3Fu);
        }
        const std::uint32_t min = length == 1 ? 0 : length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        each(c);
        at += length;
    }
    return true;
}

inline bool IsUtf8(std::string_view text) {
    return ForEachCodePoint(text, [](std::uint32_t) {});
}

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
