// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The BIG4 archive layout, named once for the reader and the fixture writer.
//
//   offset  0  "BIG4"
//           4  ArchiveSize   4 bytes, little-endian (the only such field)
//           8  FileCount     4 bytes, big-endian
//          12  FileInfoSize  4 bytes, big-endian
//          16  the table: for each entry Addr and Size (4 bytes each,
//              big-endian), then its name, ended by a NUL unless the name
//              fills all 256 bytes of its field
//  the entries' data lie wherever their Addr points.
#pragma once

#include <cstddef>

namespace quarnel {

inline constexpr char kBig4Magic[4] = {'B', 'I', 'G', '4'};
// Where the header's three numbers lie.
inline constexpr std::size_t kBig4ArchiveSizeAt = 4;
inline constexpr std::size_t kBig4FileCountAt = 8;
inline constexpr std::size_t kBig4FileInfoSizeAt = 12;
// The header's size, and so the offset of the table.
inline constexpr std::size_t kBig4HeaderSize = 16;
// Addr and Size before each name in the table.
inline constexpr std::size_t kBig4EntryFieldsSize = 8;
// The most name bytes an entry has; a NUL after them belongs to the next entry.
inline constexpr std::size_t kNameFieldSize = 256;

}  // namespace quarnel
