// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The fast decoder against the simple one: the same count and the same bytes
// in the whole destination, spare room included.
#include <cstring>
#include <vector>

#include "fuzz_check.h"
#include "refpack/refpack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quarnel::fuzz::DecodeInput in;
    if (!quarnel::fuzz::SplitDecodeInput(data, size, in)) return 0;
    std::vector<std::uint8_t> simple(in.capacity, in.fill);
    std::vector<std::uint8_t> fast(in.capacity, in.fill);
    const std::size_t simpleCount =
        quarnel::RefPackDecompressSimple(simple.data(), in.capacity, in.stream, in.streamSize);
    const std::size_t fastCount = quarnel::RefPackDecompress(fast.data(), in.capacity, in.stream, in.streamSize);
    FUZZ_CHECK(fastCount == simpleCount);
    FUZZ_CHECK(fast == simple);
    return 0;
}
