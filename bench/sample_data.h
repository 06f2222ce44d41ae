// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Deterministic sample data for benchmarks: map-like binary data, text, and
// incompressible bytes. Header-only so that any benchmark can include it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace quarnel::bench {

// splitmix64: small, fast, and the same on every platform.
class SampleRng {
public:
    explicit SampleRng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::uint32_t Below(std::uint32_t n) { return std::uint32_t(Next() % n); }

private:
    std::uint64_t state_;
};

namespace detail {

inline void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

inline void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}

inline void PutF32(std::vector<std::uint8_t>& out, float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    PutU32(out, v);
}

inline void PutString(std::vector<std::uint8_t>& out, const std::string& s) {
    PutU16(out, std::uint16_t(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

// A block of terrain heights: rows of little-endian u16 that change slowly
// from one cell to the next, with flat stretches and the odd bump, as
// height maps do.
inline void TerrainBlock(std::vector<std::uint8_t>& out, SampleRng& rng) {
    const int width = 128 + int(rng.Below(128)), rows = 16;
    const double phase = double(rng.Below(1000));
    const bool flat = rng.Below(3) == 0;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < width; ++x) {
            const double h = flat ? 512 : 512 + 64 * std::sin((x + phase) / 37.0) * std::cos((y + phase) / 29.0);
            PutU16(out, std::uint16_t(int(h) / 4 * 4 + (rng.Below(32) == 0 ? 1 : 0)));
        }
    }
}

// Object records: a type name out of a small set, a position on a grid,
// an angle, and a few named properties.
inline void ObjectBlock(std::vector<std::uint8_t>& out, SampleRng& rng) {
    static const char* const kTypes[] = {
        "AlliedBarracks", "SovietOreRefinery", "CivilianHouse02", "TreeLarge_Pine",
        "RockOutcrop03", "NeutralTechOilDerrick", "BridgeSegmentA", "WaypointMarker",
    };
    static const char* const kKeys[] = {"objectInitialHealth", "objectTeamName", "objectSelectable",
                                        "uniqueID", "objectName"};
    for (int n = 0, count = 8 + int(rng.Below(24)); n < count; ++n) {
        PutU32(out, 0x4F424A31);  // record tag
        PutString(out, kTypes[rng.Below(8)]);
        PutF32(out, float(rng.Below(400)) * 10.0f);
        PutF32(out, float(rng.Below(400)) * 10.0f);
        PutF32(out, 0.0f);
        PutF32(out, float(rng.Below(8)) * 0.785398f);
        for (int p = 0, props = 2 + int(rng.Below(3)); p < props; ++p) {
            PutString(out, kKeys[rng.Below(5)]);
            PutU32(out, rng.Below(4) == 0 ? rng.Below(100000) : 100);
        }
    }
}

// Blend tiles: runs of u16 tile indices out of a small set, with an
// occasional blend entry of random flags.
inline void TileBlock(std::vector<std::uint8_t>& out, SampleRng& rng) {
    const std::uint16_t base = std::uint16_t(rng.Below(64) * 16);
    for (int n = 0, runs = 64; n < runs; ++n) {
        const std::uint16_t tile = std::uint16_t(base + rng.Below(4));
        for (int i = 0, length = 4 + int(rng.Below(60)); i < length; ++i) PutU16(out, tile);
        if (rng.Below(4) == 0) PutU32(out, std::uint32_t(rng.Next()));
    }
}

}  // namespace detail

// Binary data shaped like a map file: height rows, object records and
// blend tiles, interleaved.
inline std::vector<std::uint8_t> MapLikeData(std::size_t size, std::uint64_t seed = 1) {
    SampleRng rng(seed);
    std::vector<std::uint8_t> out;
    out.reserve(size + 65536);
    while (out.size() < size) {
        const std::uint32_t kind = rng.Below(10);
        if (kind < 4) {
            detail::TerrainBlock(out, rng);
        } else if (kind < 7) {
            detail::ObjectBlock(out, rng);
        } else {
            detail::TileBlock(out, rng);
        }
    }
    out.resize(size);
    return out;
}

// English-like text: sentences of words drawn from a small vocabulary.
inline std::vector<std::uint8_t> TextData(std::size_t size, std::uint64_t seed = 2) {
    static const char* const kWords[] = {
        "the", "allied", "forces", "must", "hold", "the", "bridge", "until", "reinforcements",
        "arrive", "commander", "soviet", "empire", "of", "rising", "sun", "naval", "yard", "ore",
        "refinery", "power", "plant", "and", "a", "to", "in", "destroy", "all", "enemy", "structures",
        "protect", "convoy", "river", "north", "east", "objective", "complete", "mission", "failed",
    };
    constexpr std::uint32_t kCount = sizeof(kWords) / sizeof(kWords[0]);
    SampleRng rng(seed);
    std::string text;
    text.reserve(size + 64);
    while (text.size() < size) {
        const int words = 5 + int(rng.Below(12));
        for (int w = 0; w < words; ++w) {
            std::string word = kWords[rng.Below(kCount)];
            if (w == 0) word[0] = char(word[0] - 'a' + 'A');
            text += word;
            text += w + 1 == words ? (rng.Below(4) == 0 ? ".\r\n" : ". ") : " ";
        }
    }
    text.resize(size);
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Bytes without structure: every match is an accident.
inline std::vector<std::uint8_t> IncompressibleData(std::size_t size, std::uint64_t seed = 3) {
    SampleRng rng(seed);
    std::vector<std::uint8_t> out(size);
    for (std::size_t i = 0; i < size; i += 8) {
        const std::uint64_t v = rng.Next();
        std::memcpy(out.data() + i, &v, std::min<std::size_t>(8, size - i));
    }
    return out;
}

}  // namespace quarnel::bench
