// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The BIG4 archive reader. One object per run: it owns the open archive, so a
// second run started inside the first (while messages are pumped) has its own
// reader and cannot close the first run's file.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "archive/big4_format.h"
#include "archive/page_buffer.h"
#include "platform/file.h"
#include "platform/platform.h"

namespace quarnel {

// Reverses the four bytes of a 32-bit value (11 22 33 44 -> 44 33 22 11).
constexpr std::uint32_t SwapBytes32(std::uint32_t value) {
    return (value >> 24) | ((value >> 8) & 0x0000FF00u) | ((value << 8) & 0x00FF0000u) | (value << 24);
}

// The record of the entry being processed.
struct ArchivedFile {
    std::uint32_t Size = 0;   // stored bytes
    std::uint32_t Addr = 0;   // offset of the data in the archive
    std::uint32_t USize = 0;  // unpacked size; 0 when stored plain (set by the run)
    // The name's bytes in the archive's code page (the system's ANSI one),
    // NUL bytes after them; a 256-byte name has none.
    char Name[kNameFieldSize] = {};

    // The name's bytes: up to the first NUL, at most 256.
    std::string_view NameText() const { return {Name, strnlen(Name, kNameFieldSize)}; }
};

struct ArchiveHeader {
    std::uint32_t ArchiveSize = 0;   // little-endian in the file
    std::uint32_t FileCount = 0;     // big-endian
    std::uint32_t FileInfoSize = 0;  // big-endian
};

class Big4Reader {
public:
    // Going away with the archive still open (after a failure) closes it
    // without raising: the failure already on its way is the one reported.
    explicit Big4Reader(Platform& platform);
    Big4Reader(const Big4Reader&) = delete;
    Big4Reader& operator=(const Big4Reader&) = delete;

    // Opens the archive and reads the magic. True for "BIG4"; the file stays
    // open in both cases until CloseArchive.
    bool OpenArchive(const std::string& path);
    ArchiveHeader ReadArchiveHeader();
    // Fills Addr, Size and Name (after zeroing the record) and returns the
    // entry's stored bytes. A Size of 0 gives an empty buffer. A Size for which
    // no buffer can be had raises an Error naming the entry; nothing is read.
    PageBuffer ReadArchivedFile(ArchivedFile& record);
    // The name of the entry read last, in UTF-8: its bytes converted once,
    // from the code page by the platform (Platform::AnsiToUtf8), as soon as
    // they were read. Everything past the reader uses this form.
    const std::string& EntryName() const { return entryName_; }
    void CloseArchive();

private:
    // The table is read through a read-ahead window so that a name does not
    // cost one system call per byte; what is traced and where the end of the
    // file fails stay as if it were read a byte at a time.
    std::uint8_t NextTableByte();
    std::uint32_t NextTableWord();  // four bytes, big-endian
    void FillTableWindow();

    Platform& platform_;
    File file_;
    std::uint64_t actualSize_ = 0;
    std::vector<std::uint8_t> table_;  // the window's bytes
    std::uint64_t tableStart_ = 0;     // file offset of table_[0]
    std::uint64_t tableCursor_ = kBig4HeaderSize;  // file offset of the next table byte
    std::string entryName_;
};

}  // namespace quarnel
