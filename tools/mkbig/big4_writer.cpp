// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "mkbig/big4_writer.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace quarnel {

namespace {

constexpr std::uint64_t kMaxArchiveSize = std::numeric_limits<std::uint32_t>::max();

void PutBigEndian32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// Only the archive size in the header is little-endian.
void PutLittleEndian32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t Checked32(std::uint64_t value, const char* what) {
    if (value > kMaxArchiveSize) {
        throw std::length_error(std::string("BIG4 archive too large: ") + what + " does not fit in 32 bits");
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace

void AppendBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void AppendLittleEndian32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift <= 24; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void AppendText(std::vector<std::uint8_t>& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

Big4Layout LayOutBig4(const std::vector<Big4Entry>& entries, const Big4WriteOptions& options) {
    Big4Layout layout;
    std::uint64_t at = kBig4HeaderSize;
    for (const Big4Entry& entry : entries) {
        layout.recordAt.push_back(at);
        layout.nameAt.push_back(at + kBig4EntryFieldsSize);
        at += kBig4EntryFieldsSize + entry.name.size() + (entry.nameNul ? 1 : 0);
    }
    layout.tableEnd = at;

    // The data lie behind the table in the chosen order.
    layout.dataAt.resize(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::size_t index = options.dataOrder == Big4DataOrder::Table ? i : entries.size() - 1 - i;
        layout.dataAt[index] = at;
        at += entries[index].data.size();
    }
    layout.dataEnd = at;
    return layout;
}

std::vector<std::uint8_t> WriteBig4(const std::vector<Big4Entry>& entries, const Big4WriteOptions& options) {
    const Big4Layout layout = LayOutBig4(entries, options);
    const std::uint64_t totalSize = layout.dataEnd + options.trailing.size();
    Checked32(totalSize, "the archive size");
    Checked32(entries.size(), "the entry count");

    const auto real = [](std::uint64_t value) { return static_cast<std::uint32_t>(value); };
    std::vector<std::uint8_t> out(static_cast<std::size_t>(totalSize));
    std::memcpy(out.data(), kBig4Magic, sizeof kBig4Magic);
    PutLittleEndian32(out, kBig4ArchiveSizeAt, options.archiveSizeOverride.value_or(real(totalSize)));
    PutBigEndian32(out, kBig4FileCountAt, options.fileCountOverride.value_or(real(entries.size())));
    PutBigEndian32(out, kBig4FileInfoSizeAt, options.fileInfoSizeOverride.value_or(real(layout.tableEnd)));

    // A name's NUL is already there: the archive starts out zero-filled.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Big4Entry& entry = entries[i];
        const auto addrAt = static_cast<std::size_t>(layout.recordAt[i]);
        PutBigEndian32(out, addrAt, entry.addrOverride.value_or(real(layout.dataAt[i])));
        PutBigEndian32(out, addrAt + 4, entry.sizeOverride.value_or(real(entry.data.size())));  // Size follows Addr
        if (!entry.name.empty()) std::memcpy(out.data() + layout.nameAt[i], entry.name.data(), entry.name.size());
    }

    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].data.empty()) {
            std::memcpy(out.data() + layout.dataAt[i], entries[i].data.data(), entries[i].data.size());
        }
    }
    if (!options.trailing.empty()) {
        std::memcpy(out.data() + layout.dataEnd, options.trailing.data(), options.trailing.size());
    }
    return out;
}

}  // namespace quarnel
