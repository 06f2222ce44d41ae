// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "refpack/decode_support.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "refpack/refpack.h"

namespace quarnel::test {

std::vector<NamedDecoder> AllDecoders() {
    return {{"Simple", &RefPackDecompressSimple}, {"Fast", &RefPackDecompress}};
}

Decoded RunDecoder(DecodeFn decode, const std::vector<std::uint8_t>& stream, std::size_t capacity) {
    // A heap block of exactly the stream's size, so that a sanitizer build
    // reports any read past its end.
    std::unique_ptr<std::uint8_t[]> src(new std::uint8_t[std::max<std::size_t>(stream.size(), 1)]);
    if (!stream.empty()) std::memcpy(src.get(), stream.data(), stream.size());
    Decoded result{0, std::vector<std::uint8_t>(capacity + kCanaryBytes, kFill)};
    result.count = decode(result.buffer.data(), capacity, src.get(), stream.size());
    return result;
}

std::vector<std::uint8_t> NoiseBytes(std::size_t n, std::uint32_t seed) {
    std::vector<std::uint8_t> bytes(n);
    std::uint32_t x = seed * 2654435761u + 0x9E3779B9u;
    for (auto& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = std::uint8_t(x >> 24);
    }
    return bytes;
}

void AppendLiteralRuns(std::vector<std::uint8_t>& stream, const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() % 4 != 0) throw std::invalid_argument("literal runs carry multiples of 4");
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t run = std::min<std::size_t>(112, bytes.size() - at);
        stream.push_back(std::uint8_t(0xE0 + run / 4 - 1));
        stream.insert(stream.end(), bytes.begin() + std::ptrdiff_t(at),
                      bytes.begin() + std::ptrdiff_t(at + run));
        at += run;
    }
}

}  // namespace quarnel::test
