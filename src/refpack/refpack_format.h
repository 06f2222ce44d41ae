// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The RefPack stream layout, shared by the probe, the two decoders and the
// fixture maker's encoder (tools/mkbig/refpack_encode.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace quarnel::refpack {

constexpr std::uint8_t kSignature = 0xFB;
constexpr std::uint8_t kFlagsThreeByteSizes = 0x10;   // "10 FB"
constexpr std::uint8_t kFlagsFourByteSizes = 0x90;    // "90 FB"
constexpr std::uint8_t kFlagWideSizes = 0x80;         // both size fields are 4 bytes
constexpr std::uint8_t kFlagCompressedSize = 0x01;    // a compressed-size field comes first

constexpr std::size_t kWindowSize = 131072;            // farthest a long command reaches back

// The command classes, told apart by the high bits of the first byte c0:
//   0xxxxxxx  short    2 bytes
//   10xxxxxx  medium   3 bytes
//   110xxxxx  long     4 bytes
//   111xxxxx  a run of literals (E0..FB), or a stop with 0..3 of them (FC..FF)
constexpr std::uint8_t kMediumCommand = 0x80;
constexpr std::uint8_t kLongCommand = 0xC0;
constexpr std::uint8_t kLiteralRunCommand = 0xE0;
constexpr std::size_t kMaxCommandBytes = 4;            // a long command's

// Limits of each command class, as the encoder must honour them.
constexpr std::size_t kShortMinLength = 3, kShortMaxLength = 10, kShortMaxDistance = 1024;
constexpr std::size_t kMediumMinLength = 4, kMediumMaxLength = 67, kMediumMaxDistance = 16384;
constexpr std::size_t kLongMinLength = 5, kLongMaxLength = 1028, kLongMaxDistance = kWindowSize;
constexpr std::size_t kMaxAttachedLiterals = 3;        // literals a match command carries
constexpr std::size_t kMaxLiteralRun = 112;            // E0..FB carry 4..112 in steps of 4
constexpr std::uint8_t kFirstStopCommand = 0xFC;

// Where the commands begin: 2 bytes of flags and signature, the optional
// compressed size, then the unpacked size. The decoder trusts only the flags.
constexpr std::size_t HeaderLength(std::uint8_t flags) {
    const std::size_t width = (flags & kFlagWideSizes) ? 4 : 3;
    return 2 + ((flags & kFlagCompressedSize) ? width : 0) + width;
}

// One command, split into what the decoders need before copying anything.
struct Command {
    std::size_t commandBytes;  // c0 and the bytes after it, before the literals
    std::size_t literals;
    std::size_t length;        // match length, 0 for literal runs and stops
    std::size_t distance;      // 0 when there is no match
    bool stop;
};

// Decodes the command whose bytes start at p. The caller has made sure that
// CommandBytes(p[0]) bytes are readable.
constexpr std::size_t CommandBytes(std::uint8_t c0) {
    if (!(c0 & 0x80)) return 2;
    if (!(c0 & 0x40)) return 3;
    if (!(c0 & 0x20)) return 4;
    return 1;
}

inline Command ReadCommand(const std::uint8_t* p) {
    const std::uint8_t c0 = p[0];
    if (!(c0 & 0x80)) {
        return {.commandBytes = 2,
                .literals = std::size_t(c0 & 3),
                .length = std::size_t(((c0 >> 2) & 7) + 3),
                .distance = std::size_t(((c0 >> 5) & 3) * 256 + p[1] + 1),
                .stop = false};
    }
    if (!(c0 & 0x40)) {
        return {.commandBytes = 3,
                .literals = std::size_t(p[1] >> 6),
                .length = std::size_t((c0 & 0x3F) + 4),
                .distance = std::size_t((p[1] & 0x3F) * 256 + p[2] + 1),
                .stop = false};
    }
    if (!(c0 & 0x20)) {
        return {.commandBytes = 4,
                .literals = std::size_t(c0 & 3),
                .length = std::size_t(((c0 >> 2) & 3) * 256 + p[3] + 5),
                .distance = std::size_t(((c0 >> 4) & 1) * 65536 + p[1] * 256 + p[2] + 1),
                .stop = false};
    }
    const std::size_t run = std::size_t((c0 & 0x1F) + 1) * 4;
    if (run > kMaxLiteralRun) {
        return {.commandBytes = 1, .literals = std::size_t(c0 & 3), .length = 0, .distance = 0, .stop = true};
    }
    return {.commandBytes = 1, .literals = run, .length = 0, .distance = 0, .stop = false};
}

}  // namespace quarnel::refpack
