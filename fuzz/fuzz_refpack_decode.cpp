// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Both decoders on arbitrary bytes, into a destination of exactly the
// chosen capacity with canary bytes on both sides: nothing may be read past
// the stream, nothing written outside [0, count), and the count may not
// exceed the capacity. Under AddressSanitizer the canaries are also poisoned
// while the decoder runs, so that a read of them is reported too.
#include <cstring>
#include <memory>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define QUARNEL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define QUARNEL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#endif
#endif
#ifndef QUARNEL_POISON
#define QUARNEL_POISON(p, n) ((void)(p), (void)(n))
#define QUARNEL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

#include "fuzz_check.h"
#include "refpack/refpack.h"

namespace {

constexpr std::size_t kCanary = 64;
constexpr std::uint8_t kCanaryByte = 0xC3;

void CheckDecoder(std::size_t (*decode)(std::uint8_t*, std::size_t, const std::uint8_t*, std::size_t),
                  const quarnel::fuzz::DecodeInput& in) {
    const std::size_t total = in.capacity + 2 * kCanary;
    std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[total]);
    std::memset(block.get(), kCanaryByte, kCanary);
    std::memset(block.get() + kCanary, in.fill, in.capacity);
    std::memset(block.get() + kCanary + in.capacity, kCanaryByte, kCanary);
    // Exactly sized copy of the stream, so that a read past it is reported.
    std::unique_ptr<std::uint8_t[]> stream(new std::uint8_t[in.streamSize ? in.streamSize : 1]);
    if (in.streamSize) std::memcpy(stream.get(), in.stream, in.streamSize);

    QUARNEL_POISON(block.get(), kCanary);
    QUARNEL_POISON(block.get() + kCanary + in.capacity, kCanary);
    const std::size_t count = decode(block.get() + kCanary, in.capacity, stream.get(), in.streamSize);
    QUARNEL_UNPOISON(block.get(), total);
    FUZZ_CHECK(count <= in.capacity);
    for (std::size_t i = 0; i < kCanary; ++i) {
        FUZZ_CHECK(block[i] == kCanaryByte);
        FUZZ_CHECK(block[kCanary + in.capacity + i] == kCanaryByte);
    }
    for (std::size_t i = count; i < in.capacity; ++i) FUZZ_CHECK(block[kCanary + i] == in.fill);
    // The probe must not read past a short entry either.
    (void)quarnel::RefPackUnpackedSize(stream.get(), in.streamSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quarnel::fuzz::DecodeInput in;
    if (!quarnel::fuzz::SplitDecodeInput(data, size, in)) return 0;
    CheckDecoder(&quarnel::RefPackDecompressSimple, in);
    CheckDecoder(&quarnel::RefPackDecompress, in);
    return 0;
}
