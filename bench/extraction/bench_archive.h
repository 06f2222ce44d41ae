// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// What the whole-extraction benchmarks share: a small BIG4 table parser of
// their own (so that a fault in the reader under test cannot also hide in the
// baseline it is measured against), the output layout, and a clock.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace quarnel::bench {

struct Entry {
    std::string name;       // as stored, backslashes and all
    std::uint32_t addr = 0;
    std::uint32_t size = 0;
};

// The whole file, or std::runtime_error naming the path.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path);

// The entry table of an archive held in memory. Raises std::runtime_error for
// a file that is not BIG4, a table cut short, or data beyond the file's end:
// the extraction could not measure such an archive either.
std::vector<Entry> ParseBig4Table(const std::vector<std::uint8_t>& archive);

// Where the extraction, given `outDir` as the maps folder and run from inside
// it, puts the entry: "data\maps\official\" becomes the folder, every "\camp_"
// becomes "\MAP_MP_COOP_" (both without regard to case), and backslashes turn
// into slashes as the POSIX platform turns them. Empty for a name that the
// extraction does not write (absolute, with a drive, or with "..").
std::string OutputPath(const std::string& name, const std::string& outDir);

// An entry's bytes as they reach its output file: the unpacked bytes for a
// RefPack stream (exactly the declared size, decoded by the reference
// decoder), the stored bytes otherwise.
std::vector<std::uint8_t> OutputBytes(const std::uint8_t* stored, std::size_t size);

// Makes `dir` an empty folder holding only the empty `subfolders` (full
// paths inside it), and writes every dirty page of the file system
// back, before a timed pass and outside its clock. Each pass writes into a
// fresh folder: replacing files whose blocks are on disk, or whose pages the
// kernel is still writing back, makes the truncation wait for the disk, by
// an amount that depends on when the kernel's flusher last ran and that
// dwarfs the writes themselves on a disk mounted with discard.
void PrepareFreshFolder(const std::string& dir, const std::set<std::string>& subfolders = {});

// Parses "RUNS" from argv, 1 or more; `fallback` when absent.
int ParseRuns(const char* text, int fallback);

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace quarnel::bench
