// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The one BIG4 archive writer for fixtures. mkbig writes its archives with it
// (the sample archive, and through it the benchmarks' archives); the unit and
// hardening tests, the fuzz seeds and the end-to-end driver write theirs.
// It builds for the Windows driver as well, so it uses nothing POSIX.
//
// By default it writes a well-formed archive: "BIG4", the real total size
// (little-endian), the entry count and the size of the file information block
// (both big-endian), the table from offset 16 (Addr and Size big-endian, the
// name and its NUL), then every entry's stored bytes in table order. The
// options break exactly one of these promises each, so that a test can build
// the malformed archive it needs without writing bytes by hand; LayOutBig4
// tells where every part lies, for the shapes that point one part at another.
// Where the bytes themselves are the point, the Append functions write single
// fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/big4_format.h"

namespace quarnel {

// Single fields, appended at the end.
void AppendBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t value);
void AppendLittleEndian32(std::vector<std::uint8_t>& out, std::uint32_t value);
void AppendText(std::vector<std::uint8_t>& out, std::string_view text);

struct Big4Entry {
    // The entry's name, bytes as they go into the table (backslash-separated).
    std::string name{};
    // The bytes stored for the entry (already compressed where wanted).
    std::vector<std::uint8_t> data{};
    // false: the name goes into the table without its terminating NUL, so the
    // reader runs on into whatever follows.
    bool nameNul = true;
    // Table values written instead of the real offset and length; the data
    // are laid out as usual either way.
    std::optional<std::uint32_t> addrOverride{};
    std::optional<std::uint32_t> sizeOverride{};
};

enum class Big4DataOrder {
    Table,    // data in the order of the table
    Reverse,  // the last entry's data first
};

struct Big4WriteOptions {
    Big4DataOrder dataOrder = Big4DataOrder::Table;
    // Header values written instead of the real ones.
    std::optional<std::uint32_t> archiveSizeOverride{};
    std::optional<std::uint32_t> fileCountOverride{};
    std::optional<std::uint32_t> fileInfoSizeOverride{};
    // Bytes appended after the last entry's data. They count in the real
    // ArchiveSize, as they would in a file that was padded on disk.
    std::vector<std::uint8_t> trailing{};
};

// Where WriteBig4 puts each part, as offsets into the archive.
struct Big4Layout {
    std::vector<std::uint64_t> recordAt;  // each entry's Addr field in the table
    std::vector<std::uint64_t> nameAt;    // each entry's name in the table
    std::vector<std::uint64_t> dataAt;    // each entry's data
    std::uint64_t tableEnd = 0;           // header and table: the real FileInfoSize
    std::uint64_t dataEnd = 0;            // the end of the last data, before any trailing bytes
};

Big4Layout LayOutBig4(const std::vector<Big4Entry>& entries, const Big4WriteOptions& options = {});

// The archive as bytes. Throws std::length_error when the archive would not
// fit the 32-bit fields of the format.
std::vector<std::uint8_t> WriteBig4(const std::vector<Big4Entry>& entries,
                                    const Big4WriteOptions& options = {});

}  // namespace quarnel
