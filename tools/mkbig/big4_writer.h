// A BIG4 archive writer for fixtures: the sample archive, the tests, the fuzz
// seeds and the benchmarks.
//
// By default it writes a well-formed archive: "BIG4", the real total size
// (little-endian), the entry count and the size of the file information block
// (both big-endian), the table from offset 16 (Addr and Size big-endian, the
// name and its NUL), then every entry's stored bytes in table order. The
// options break exactly one of these promises each, so that a test can build
// the malformed archive it needs without writing bytes by hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/big4_format.h"

namespace quarnel {

struct Big4Entry {
    // The entry's name, bytes as they go into the table (backslash-separated).
    std::string name;
    // The bytes stored for the entry (already compressed where wanted).
    std::vector<std::uint8_t> data;
    // false: the name goes into the table without its terminating NUL, so the
    // reader runs on into whatever follows.
    bool nameNul = true;
    // Table values written instead of the real offset and length; the data
    // are laid out as usual either way.
    std::optional<std::uint32_t> addrOverride;
    std::optional<std::uint32_t> sizeOverride;
};

enum class Big4DataOrder {
    Table,    // data in the order of the table
    Reverse,  // the last entry's data first
};

struct Big4WriteOptions {
    Big4DataOrder dataOrder = Big4DataOrder::Table;
    // Header values written instead of the real ones.
    std::optional<std::uint32_t> archiveSizeOverride;
    std::optional<std::uint32_t> fileCountOverride;
    std::optional<std::uint32_t> fileInfoSizeOverride;
    // Bytes appended after the last entry's data. They count in the real
    // ArchiveSize, as they would in a file that was padded on disk.
    std::vector<std::uint8_t> trailing;
};

// The archive as bytes. Throws std::length_error when the archive would not
// fit the 32-bit fields of the format.
std::vector<std::uint8_t> WriteBig4(const std::vector<Big4Entry>& entries,
                                    const Big4WriteOptions& options = {});

}  // namespace quarnel
