// A tiny BIG4 writer for the tests, and the helpers to write archives byte by
// byte where the layout itself is the point.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/memory_platform.h"

namespace quarnel::testing {

using Bytes = std::vector<std::uint8_t>;

inline void PutBigEndian32(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}
inline void PutLittleEndian32(Bytes& out, std::uint32_t value) {
    for (int shift = 0; shift <= 24; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}
inline void PutText(Bytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }
inline Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

struct FixtureEntry {
    std::string name;  // written with a NUL after it
    Bytes data;
};

// A well-formed archive: header with the true sizes, the table, then the data
// of each entry in table order.
inline Bytes BuildBig4(const std::vector<FixtureEntry>& entries) {
    std::uint32_t infoSize = 16;
    for (const FixtureEntry& e : entries) infoSize += 8 + static_cast<std::uint32_t>(e.name.size()) + 1;
    std::uint32_t total = infoSize;
    for (const FixtureEntry& e : entries) total += static_cast<std::uint32_t>(e.data.size());

    Bytes out;
    PutText(out, "BIG4");
    PutLittleEndian32(out, total);
    PutBigEndian32(out, static_cast<std::uint32_t>(entries.size()));
    PutBigEndian32(out, infoSize);
    std::uint32_t addr = infoSize;
    for (const FixtureEntry& e : entries) {
        PutBigEndian32(out, addr);
        PutBigEndian32(out, static_cast<std::uint32_t>(e.data.size()));
        PutText(out, e.name);
        out.push_back(0);
        addr += static_cast<std::uint32_t>(e.data.size());
    }
    for (const FixtureEntry& e : entries) out.insert(out.end(), e.data.begin(), e.data.end());
    return out;
}

// The worked RefPack stream: 3-byte sizes, declares 31 bytes and produces
// "abracadabra abracadabra!!!!!!\r\n".
inline Bytes AbracadabraStream() {
    return {0x10, 0xFB, 0x00, 0x00, 0x1F,                    // header, unpacked size 31
            0xE0, 'a',  'b',  'r',  'a',                     // literal run of 4
            0x07, 0x06, 'c',  'a',  'd',                     // short: 3 literals, copy 4 from 7 back
            0x87, 0x40, 0x0B, ' ',                           // medium: 1 literal, copy 11 from 12 back
            0xC1, 0x00, 0x00, 0x00, '!',                     // long: 1 literal, copy 5 from 1 back
            0xFE, '\r', '\n'};                               // stop with 2 literals
}
inline const std::string kAbracadabra = "abracadabra abracadabra!!!!!!\r\n";

}  // namespace quarnel::testing
