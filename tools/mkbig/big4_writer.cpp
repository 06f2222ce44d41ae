#include "mkbig/big4_writer.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace quarnel {

namespace {

constexpr std::uint64_t kMaxArchiveSize = std::numeric_limits<std::uint32_t>::max();

void PutU32BigEndian(std::uint8_t* out, std::uint32_t value) {
    out[0] = static_cast<std::uint8_t>(value >> 24);
    out[1] = static_cast<std::uint8_t>(value >> 16);
    out[2] = static_cast<std::uint8_t>(value >> 8);
    out[3] = static_cast<std::uint8_t>(value);
}

// Only the archive size in the header is little-endian.
void PutU32LittleEndian(std::uint8_t* out, std::uint32_t value) {
    out[0] = static_cast<std::uint8_t>(value);
    out[1] = static_cast<std::uint8_t>(value >> 8);
    out[2] = static_cast<std::uint8_t>(value >> 16);
    out[3] = static_cast<std::uint8_t>(value >> 24);
}

std::uint32_t Checked32(std::uint64_t value, const char* what) {
    if (value > kMaxArchiveSize) {
        throw std::length_error(std::string("BIG4 archive too large: ") + what +
                                " does not fit in 32 bits");
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace

std::vector<std::uint8_t> WriteBig4(const std::vector<Big4Entry>& entries,
                                    const Big4WriteOptions& options) {
    std::uint64_t tableSize = 0;
    for (const Big4Entry& entry : entries) {
        tableSize += kBig4EntryFieldsSize + entry.name.size() + (entry.nameNul ? 1 : 0);
    }
    const std::uint64_t infoSize = kBig4HeaderSize + tableSize;

    // Offsets of the data, laid out behind the table in the chosen order.
    std::vector<std::uint64_t> addrs(entries.size());
    std::uint64_t cursor = infoSize;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::size_t index =
            options.dataOrder == Big4DataOrder::Table ? i : entries.size() - 1 - i;
        addrs[index] = cursor;
        cursor += entries[index].data.size();
    }
    const std::uint64_t totalSize = cursor + options.trailing.size();
    Checked32(totalSize, "the archive size");
    Checked32(entries.size(), "the entry count");

    std::vector<std::uint8_t> out(static_cast<std::size_t>(totalSize));
    std::uint8_t* p = out.data();

    std::memcpy(p, kBig4Magic, sizeof kBig4Magic);
    PutU32LittleEndian(p + 4,
                       options.archiveSizeOverride.value_or(static_cast<std::uint32_t>(totalSize)));
    PutU32BigEndian(p + 8,
                    options.fileCountOverride.value_or(static_cast<std::uint32_t>(entries.size())));
    PutU32BigEndian(p + 12,
                    options.fileInfoSizeOverride.value_or(static_cast<std::uint32_t>(infoSize)));
    p += kBig4HeaderSize;

    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Big4Entry& entry = entries[i];
        PutU32BigEndian(p, entry.addrOverride.value_or(static_cast<std::uint32_t>(addrs[i])));
        PutU32BigEndian(p + 4, entry.sizeOverride.value_or(
                                   static_cast<std::uint32_t>(entry.data.size())));
        p += kBig4EntryFieldsSize;
        std::memcpy(p, entry.name.data(), entry.name.size());
        p += entry.name.size();
        if (entry.nameNul) {
            *p++ = 0;
        }
    }

    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i].data.empty()) {
            std::memcpy(out.data() + addrs[i], entries[i].data.data(), entries[i].data.size());
        }
    }
    if (!options.trailing.empty()) {
        std::memcpy(out.data() + cursor, options.trailing.data(), options.trailing.size());
    }
    return out;
}

}  // namespace quarnel
