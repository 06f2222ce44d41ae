// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// bench_simple_decode ARCHIVE [RUNS] [--fast]
//
// Unpacks every compressed entry of ARCHIVE with the byte-at-a-time reference
// decoder (or, with --fast, with the decoder the extraction uses) and prints
// the best of RUNS passes (default 5). The entries are in memory and the
// destination's pages are touched before the clock starts, so the figure is
// the decoder's alone.
//
// It also prints what the other measurements need to know of the archive:
// `output` (the bytes an extraction writes) and `largest` (the largest entry's
// stored size plus the bytes its stream really produces, which bounds the
// extraction's buffers: a stream that declares more holds no more).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_archive.h"
#include "refpack/refpack.h"

namespace {

constexpr std::size_t kDecoderSpare = 4096;

struct Stream {
    std::vector<std::uint8_t> stored;
    std::uint32_t unpacked = 0;
    std::size_t room = 0;  // as the extraction sizes it: what the stream can produce, at most
};

int Main(int argc, char** argv) {
    std::vector<const char*> args;
    bool fast = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--fast") == 0)
            fast = true;
        else
            args.push_back(argv[i]);
    }
    if (args.empty() || args.size() > 2) {
        std::fprintf(stderr, "usage: bench_simple_decode ARCHIVE [RUNS] [--fast]\n");
        return 2;
    }
    const int runs = quarnel::bench::ParseRuns(args.size() == 2 ? args[1] : nullptr, 5);
    const std::vector<std::uint8_t> archive = quarnel::bench::ReadWholeFile(args[0]);
    const std::vector<quarnel::bench::Entry> entries = quarnel::bench::ParseBig4Table(archive);

    std::vector<Stream> streams;
    std::uint64_t outputBytes = 0;
    std::uint64_t unpackedBytes = 0;
    std::uint64_t largest = 0;
    std::size_t largestRoom = 0;
    for (const quarnel::bench::Entry& entry : entries) {
        const std::uint8_t* stored = archive.data() + entry.addr;
        const std::uint32_t unpacked = quarnel::RefPackUnpackedSize(stored, entry.size);
        outputBytes += unpacked != 0 ? unpacked : entry.size;
        if (unpacked == 0) {
            largest = std::max<std::uint64_t>(largest, entry.size);
            continue;
        }
        unpackedBytes += unpacked;
        const auto room =
            static_cast<std::size_t>(std::min<std::uint64_t>(unpacked, quarnel::RefPackMostOutput(entry.size)));
        largestRoom = std::max(largestRoom, room);
        streams.push_back({{stored, stored + entry.size}, unpacked, room});
    }

    // One destination for all, touched now: the pass then measures decoding,
    // not the kernel handing out zeroed pages.
    std::vector<std::uint8_t> dst(largestRoom + kDecoderSpare, 0);
    auto decode = fast ? &quarnel::RefPackDecompress : &quarnel::RefPackDecompressSimple;
    for (const Stream& s : streams) {
        const std::size_t produced = decode(dst.data(), s.room + kDecoderSpare, s.stored.data(), s.stored.size());
        largest = std::max<std::uint64_t>(largest, s.stored.size() + produced);
    }

    double best = 0;
    std::size_t shortStreams = 0;
    for (int run = 0; run < runs; ++run) {
        shortStreams = 0;
        const auto start = std::chrono::steady_clock::now();
        for (const Stream& s : streams) {
            // The count is looked at, so the calls cannot be dropped, and a
            // stream that does not decode whole is reported: its figure
            // would flatter the decoder.
            const std::size_t count = decode(dst.data(), s.room + kDecoderSpare, s.stored.data(), s.stored.size());
            if (count != s.unpacked) ++shortStreams;
        }
        const double seconds = quarnel::bench::SecondsSince(start);
        if (run == 0 || seconds < best) best = seconds;
    }

    std::printf("%s: best=%.6f s runs=%d entries=%zu compressed=%zu unpacked=%llu output=%llu largest=%llu "
                "rate=%.1f MB/s short=%zu\n",
                fast ? "fast_decode" : "simple_decode", best, runs, entries.size(), streams.size(),
                static_cast<unsigned long long>(unpackedBytes), static_cast<unsigned long long>(outputBytes),
                static_cast<unsigned long long>(largest), best > 0 ? unpackedBytes / best / 1e6 : 0.0,
                shortStreams);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Main(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_simple_decode: %s\n", e.what());
        return 1;
    }
}
