// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/big4_reader.h"

#include <algorithm>

#include "archive/trace.h"
#include "base/error.h"
#include "base/translatable.h"

namespace quarnel {

namespace {

// Large enough that a whole campaign table arrives in one or two reads, small
// enough not to matter beside the entry buffers.
constexpr std::uint64_t kTableWindow = 64 * 1024;

std::uint32_t LittleEndian32(const std::uint8_t* bytes) {
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
           std::uint32_t{bytes[3]} << 24;
}

// A big-endian field: its four bytes taken as a little-endian number and then
// turned round, as the format's description reads it. Each step fixes its
// byte order, so the value is the same on any machine.
std::uint32_t ReadBigEndian32(File& file) {
    std::uint8_t bytes[4];
    file.Read(bytes, sizeof bytes);
    return SwapBytes32(LittleEndian32(bytes));
}

}  // namespace

Big4Reader::Big4Reader(Platform& platform) : platform_(platform) {}

bool Big4Reader::OpenArchive(const std::string& path) {
    platform_.Trace(trace::OpeningArchive(path));
    file_ = File::OpenRead(platform_, path);
    std::uint8_t magic[4];
    file_.Read(magic, sizeof magic);
    if (!std::equal(std::begin(magic), std::end(magic), std::begin(kBig4Magic))) return false;
    platform_.Trace(trace::HeaderOk());
    return true;
}

ArchiveHeader Big4Reader::ReadArchiveHeader() {
    ArchiveHeader header;
    std::uint8_t bytes[4];
    file_.Read(bytes, sizeof bytes);
    header.ArchiveSize = LittleEndian32(bytes);  // the one little-endian field
    platform_.Trace(trace::ArchiveSize(header.ArchiveSize));

    actualSize_ = file_.Size();
    if (actualSize_ != header.ArchiveSize)
        platform_.Trace(trace::ArchiveSizeMismatch(actualSize_, header.ArchiveSize));

    header.FileCount = ReadBigEndian32(file_);
    platform_.Trace(trace::FoundFiles(header.FileCount));
    header.FileInfoSize = ReadBigEndian32(file_);
    platform_.Trace(trace::FileInfoBlockSize(header.FileInfoSize));
    // Compared as 32-bit values, as the header states it; a file of 4 GiB or
    // more cannot be smaller than any FileInfoSize.
    if (actualSize_ <= 0xFFFFFFFFu && header.FileInfoSize > actualSize_)
        platform_.Trace(trace::HeaderBiggerThanArchive(header.FileInfoSize, actualSize_));

    table_.clear();
    tableStart_ = tableCursor_ = kBig4HeaderSize;
    return header;
}

void Big4Reader::FillTableWindow() {
    if (tableCursor_ >= actualSize_) throw IoFailure(kIoReadBeyondEnd);
    const std::uint64_t count = std::min(kTableWindow, actualSize_ - tableCursor_);
    table_.resize(static_cast<std::size_t>(count));
    // The entry data moved the file's position; the table goes on where it left off.
    file_.Seek(static_cast<std::uint32_t>(std::min<std::uint64_t>(tableCursor_, 0xFFFFFFFFu)));
    file_.Read(table_.data(), table_.size());
    tableStart_ = tableCursor_;
}

std::uint8_t Big4Reader::NextTableByte() {
    if (tableCursor_ < tableStart_ || tableCursor_ - tableStart_ >= table_.size()) FillTableWindow();
    return table_[static_cast<std::size_t>(tableCursor_++ - tableStart_)];
}

std::uint32_t Big4Reader::NextTableWord() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | NextTableByte();
    return value;
}

PageBuffer Big4Reader::ReadArchivedFile(ArchivedFile& record) {
    record = ArchivedFile{};
    record.Addr = NextTableWord();
    record.Size = NextTableWord();
    platform_.Trace(trace::CopyingName());

    // A NUL ends the name and is not stored; after 256 stored bytes no further
    // byte is looked at, so a NUL right behind them is the next entry's.
    for (std::size_t stored = 0; stored < kNameFieldSize; ++stored) {
        const std::uint8_t byte = NextTableByte();
        if (byte == 0) break;
        record.Name[stored] = static_cast<char>(byte);
    }
    entryName_ = platform_.AnsiToUtf8(record.NameText());
    platform_.Trace(trace::ReadingData());

    file_.Seek(record.Addr);
    // Decided before any memory is taken, so that a hostile Size in a small
    // archive fails the same way as the short read it would lead to, without
    // first committing gigabytes.
    if (record.Size != 0 && std::uint64_t{record.Addr} + record.Size > actualSize_)
        throw IoFailure(kIoReadBeyondEnd);

    // The read fills every byte of it; the rest of its last page reads 0.
    PageBuffer stored = PageBuffer::Obtain(platform_, record.Size);
    if (!stored.Ok())
        throw Error(N_("Not enough memory to read archived file \"%s\" (%s bytes)"),
                    {entryName_, std::to_string(record.Size)});
    if (record.Size != 0) file_.Read(stored.data(), record.Size);
    return stored;
}

void Big4Reader::CloseArchive() { file_.Close(); }

}  // namespace quarnel
