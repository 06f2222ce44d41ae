// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Deterministic map-like content for the sample archive.
//
// The sample must behave like the game's campaign archive where it matters to
// the extraction and to its benchmarks: files of a few megabytes that RefPack
// shrinks by a factor of five or so, with long matches (terrain plateaus,
// repeated object names, script text) mixed with stretches of noise (texture
// blocks) that the encoder has to give up on. None of it has to load in the
// game. Every generator is a pure function of its seed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quarnel {

// splitmix64: small, fast, and the same sequence on every platform and
// compiler, which std's distributions do not promise.
class FixtureRandom {
public:
    explicit FixtureRandom(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next();
    // Uniform in [0, bound); bound > 0.
    std::uint32_t Below(std::uint32_t bound);
    // Uniform in [0, 1).
    double Unit();

private:
    std::uint64_t state_;
};

// A stable seed from a text (FNV-1a), so that each map keeps its content when
// others are added or reordered.
std::uint64_t SeedFromText(const std::string& text);

// A chunked "CkMp" map of about targetSize bytes (never less than a few KB,
// so that every chunk is present).
std::vector<std::uint8_t> MakeMapData(const std::string& mapName, std::uint64_t seed,
                                      std::size_t targetSize);

// The map's string table: labelled strings ended by "END", CR LF lines.
std::string MakeMapStrings(const std::string& mapName, std::uint64_t seed);

// A small XML file of object overrides, CR LF lines.
std::string MakeOverridesXml(const std::string& mapName, std::uint64_t seed);

// An uncompressed 24-bit TGA: smooth gradients with noise in the low bits.
std::vector<std::uint8_t> MakeArtImage(std::uint64_t seed, unsigned width, unsigned height);

}  // namespace quarnel
