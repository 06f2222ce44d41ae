// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding speed in output bytes per second, for the fast decoder, the
// simple one, and memcpy of the same output as the ceiling; and encoding
// speed per level. Every set is encoded with our encoder at level 9.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "mkbig/refpack_encode.h"
#include "refpack/refpack.h"
#include "sample_data.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
// About the size of the largest campaign maps.
constexpr std::size_t kSetSize = std::size_t(1) << 20;

struct SampleSet {
    Bytes data;
    Bytes stream;
};

const SampleSet& Set(const std::string& name) {
    static std::map<std::string, SampleSet> sets;
    auto it = sets.find(name);
    if (it == sets.end()) {
        SampleSet s;
        if (name == "map") s.data = quarnel::bench::MapLikeData(kSetSize);
        else if (name == "text") s.data = quarnel::bench::TextData(kSetSize);
        else s.data = quarnel::bench::IncompressibleData(kSetSize);
        s.stream = quarnel::RefPackCompress(s.data.data(), s.data.size(), {.level = 9});
        it = sets.emplace(name, std::move(s)).first;
    }
    return it->second;
}

template <auto Decode>
void DecodeSet(benchmark::State& state, const std::string& name) {
    const SampleSet& set = Set(name);
    // The destination the extraction gives: declared size plus 4096.
    Bytes out(set.data.size() + 4096);
    for (auto _ : state) {
        const std::size_t n = Decode(out.data(), out.size(), set.stream.data(), set.stream.size());
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
        if (n != set.data.size()) {
            state.SkipWithError("decoded size differs");
            return;
        }
    }
    if (std::memcmp(out.data(), set.data.data(), set.data.size()) != 0) {
        state.SkipWithError("decoded bytes differ");
        return;
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(set.data.size()));
    state.counters["ratio"] = double(set.stream.size()) / double(set.data.size());
}

void CopySet(benchmark::State& state, const std::string& name) {
    const SampleSet& set = Set(name);
    Bytes out(set.data.size() + 4096);
    for (auto _ : state) {
        std::memcpy(out.data(), set.data.data(), set.data.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(set.data.size()));
}

void EncodeSet(benchmark::State& state, const std::string& name) {
    const SampleSet& set = Set(name);
    const int level = int(state.range(0));
    std::size_t size = 0;
    for (auto _ : state) {
        const Bytes stream = quarnel::RefPackCompress(set.data.data(), set.data.size(), {.level = level});
        size = stream.size();
        benchmark::DoNotOptimize(stream.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(set.data.size()));
    state.counters["ratio"] = double(size) / double(set.data.size());
}

const bool kRegistered = [] {
    for (const std::string name : {"map", "text", "incompressible"}) {
        const std::string group = "RefPackDecode/" + name;
        benchmark::RegisterBenchmark((group + "/fast").c_str(), DecodeSet<&quarnel::RefPackDecompress>, name)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((group + "/simple").c_str(),
                                     DecodeSet<&quarnel::RefPackDecompressSimple>, name)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((group + "/memcpy").c_str(), CopySet, name)->Unit(benchmark::kMillisecond);
    }
    for (const std::string name : {"map", "text", "incompressible"}) {
        benchmark::RegisterBenchmark(("RefPackEncode/" + name).c_str(), EncodeSet, name)
            ->Arg(1)
            ->Arg(9)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
