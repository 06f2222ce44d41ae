// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes for fixtures, shared by the tests and the fuzz seeds: text as bytes,
// content that is or is not worth compressing, and the worked RefPack stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quarnel::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Bytes that never start with a RefPack signature, so the run stores them plain.
inline Bytes PlainBytes(std::size_t size, std::uint8_t seed) {
    Bytes bytes(size);
    std::uint32_t state = 0x9E3779B9u ^ seed;
    for (auto& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>('A' + (state >> 24) % 26);
    }
    return bytes;
}

// Text that compresses well, so its RefPack stream has matches as well as literals.
inline Bytes RepetitiveBytes(std::size_t size) {
    static const std::string line = "Object Tank 0042 Position 128.5 64.0 Owner PlayerAlly\r\n";
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(line[(i * 7 / 5) % line.size()]);
    return bytes;
}

// The worked RefPack stream: 3-byte sizes, declares 31 bytes (or
// `declared`) and produces kAbracadabra.
inline Bytes AbracadabraStream(std::uint32_t declared = 31) {
    return {0x10, 0xFB, static_cast<std::uint8_t>(declared >> 16), static_cast<std::uint8_t>(declared >> 8),
            static_cast<std::uint8_t>(declared),  // header, unpacked size 31
            0xE0, 'a',  'b',  'r',  'a',   // literal run of 4
            0x07, 0x06, 'c',  'a',  'd',   // short: 3 literals, copy 4 from 7 back
            0x87, 0x40, 0x0B, ' ',         // medium: 1 literal, copy 11 from 12 back
            0xC1, 0x00, 0x00, 0x00, '!',   // long: 1 literal, copy 5 from 1 back
            0xFE, '\r', '\n'};             // stop with 2 literals
}
inline const std::string kAbracadabra = "abracadabra abracadabra!!!!!!\r\n";

}  // namespace quarnel::test
