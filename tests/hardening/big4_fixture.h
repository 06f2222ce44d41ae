// Small BIG4 archives for the hardening tests and the fuzz corpus.
//
// BuildBig4 lays out a well-formed archive: the 16-byte header, the table
// from offset 16, then every entry's data back to back in table order. The
// hostile cases start from it and overwrite single fields, or write their
// bytes by hand with ByteWriter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quarnel::hardening {

struct FixtureEntry {
    std::string name;
    std::vector<std::uint8_t> data;
};

class ByteWriter {
public:
    ByteWriter& Text(const std::string& text) {
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return *this;
    }
    ByteWriter& Byte(std::uint8_t value) {
        bytes_.push_back(value);
        return *this;
    }
    ByteWriter& Bytes(const std::vector<std::uint8_t>& data) {
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        return *this;
    }
    ByteWriter& BE32(std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes_.push_back(static_cast<std::uint8_t>(value >> shift));
        return *this;
    }
    ByteWriter& LE32(std::uint32_t value) {
        for (int shift = 0; shift <= 24; shift += 8) bytes_.push_back(static_cast<std::uint8_t>(value >> shift));
        return *this;
    }
    std::size_t size() const { return bytes_.size(); }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

inline void PutBE32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

struct Big4Layout {
    std::vector<std::uint8_t> bytes;
    std::vector<std::size_t> tableOffset;  // where each entry's Addr field lies
    std::vector<std::uint32_t> addr;       // where each entry's data lie
    std::vector<std::uint32_t> size;       // each entry's stored bytes
    std::size_t tableEnd = 0;
};

inline Big4Layout BuildBig4(const std::vector<FixtureEntry>& entries) {
    std::size_t tableEnd = 16;
    for (const auto& entry : entries) tableEnd += 8 + entry.name.size() + 1;
    std::size_t total = tableEnd;
    for (const auto& entry : entries) total += entry.data.size();

    Big4Layout layout;
    layout.tableEnd = tableEnd;
    ByteWriter w;
    w.Text("BIG4")
        .LE32(static_cast<std::uint32_t>(total))           // ArchiveSize, little-endian
        .BE32(static_cast<std::uint32_t>(entries.size()))  // FileCount
        .BE32(static_cast<std::uint32_t>(tableEnd));       // FileInfoSize: header + table
    std::size_t dataAt = tableEnd;
    for (const auto& entry : entries) {
        layout.tableOffset.push_back(w.size());
        layout.addr.push_back(static_cast<std::uint32_t>(dataAt));
        layout.size.push_back(static_cast<std::uint32_t>(entry.data.size()));
        w.BE32(static_cast<std::uint32_t>(dataAt)).BE32(static_cast<std::uint32_t>(entry.data.size()));
        w.Text(entry.name).Byte(0);
        dataAt += entry.data.size();
    }
    for (const auto& entry : entries) w.Bytes(entry.data);
    layout.bytes = w.bytes();
    return layout;
}

// Bytes that never start with a RefPack signature, so the run stores them plain.
inline std::vector<std::uint8_t> PlainBytes(std::size_t size, std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(size);
    std::uint32_t state = 0x9E3779B9u ^ seed;
    for (auto& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>('A' + (state >> 24) % 26);
    }
    return bytes;
}

// Text that compresses well, so its RefPack stream has matches as well as literals.
inline std::vector<std::uint8_t> RepetitiveBytes(std::size_t size) {
    static const std::string line = "Object Tank 0042 Position 128.5 64.0 Owner PlayerAlly\r\n";
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(line[(i * 7 / 5) % line.size()]);
    return bytes;
}

}  // namespace quarnel::hardening
