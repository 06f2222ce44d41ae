// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The RefPack encoder, for the fixtures: the sample archive, the tests, the
// fuzz seeds and the benchmarks. The program itself only decodes
// (refpack/refpack.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quarnel {

struct RefPackEncodeOptions {
    // 0 = literals only, 1 = greedy, 9 = best (lazy matching, longer chains).
    int level = 9;
    // Use the 90 FB header with 4-byte sizes even when 3 bytes would do.
    bool fourByteSizes = false;
    // Add the compressed-size field (flags bit 0x01). The probe does not accept
    // such streams, so the extraction stores them as they are.
    bool compressedSizeField = false;
};

// Encodes data as one RefPack stream, header included. Data of 2^24 bytes or
// more always get the 4-byte header.
std::vector<std::uint8_t> RefPackCompress(const std::uint8_t* data, std::size_t size,
                                          const RefPackEncodeOptions& options = {});

}  // namespace quarnel
