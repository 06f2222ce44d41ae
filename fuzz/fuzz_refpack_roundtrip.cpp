// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Compress, then decompress with both decoders: the data must come back, the
// count must be its size, and the header must say what the options asked.
#include <cstring>
#include <vector>

#include "fuzz_check.h"
#include "mkbig/refpack_encode.h"
#include "refpack/refpack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // Byte 0: level (low nibble, mod 10), 4-byte sizes (0x10), compressed-size field (0x20).
    quarnel::RefPackEncodeOptions options;
    options.level = (data[0] & 0x0F) % 10;
    options.fourByteSizes = (data[0] & 0x10) != 0;
    options.compressedSizeField = (data[0] & 0x20) != 0;
    const std::uint8_t* payload = data + 1;
    const std::size_t n = size - 1;

    const std::vector<std::uint8_t> stream = quarnel::RefPackCompress(payload, n, options);
    const std::uint8_t flags = std::uint8_t((options.fourByteSizes ? 0x90 : 0x10) |
                                            (options.compressedSizeField ? 0x01 : 0x00));
    FUZZ_CHECK(stream.size() >= 6 && stream[0] == flags && stream[1] == 0xFB);
    FUZZ_CHECK(quarnel::RefPackUnpackedSize(stream.data(), stream.size()) ==
               (options.compressedSizeField ? 0u : n));

    for (auto decode : {&quarnel::RefPackDecompressSimple, &quarnel::RefPackDecompress}) {
        // Exactly the data's size: a stream that needs more room fails here.
        std::vector<std::uint8_t> out(n);
        const std::size_t count = decode(out.data(), out.size(), stream.data(), stream.size());
        FUZZ_CHECK(count == n);
        FUZZ_CHECK(n == 0 || std::memcmp(out.data(), payload, n) == 0);
    }
    return 0;
}
