// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The fast decoder. It must give exactly the bytes and the count of
// RefPackDecompressSimple on every input, broken streams included, so it
// follows two rules:
//   - every command is checked whole before any byte of it is written, with
//     the same checks as the simple decoder;
//   - when decoding stops, no byte past the count differs from what it was.
//     A wide store past a command's end would be harmless if a later command
//     overwrote it, but the last command of a stream has no later command.
// The fast loop runs while both buffers have more room left than one command
// can use. It copies in whole 16-byte words that may run past the command's
// end, and when it stops it puts back the bytes past the end (SpillGuard).
// The careful loop, for the rest, writes exactly: the last word of a copy
// overlaps the one before it instead of running over. Short distances are
// written from a pattern held in registers, and a table decodes the command
// byte.
#include <algorithm>
#include <bit>
#include <cstring>

#include "refpack/refpack.h"
#include "refpack/refpack_format.h"

namespace quarnel {
namespace {

using refpack::HeaderLength;

inline void Copy4(std::uint8_t* d, const std::uint8_t* s) {
    std::uint32_t v;
    std::memcpy(&v, s, 4);
    std::memcpy(d, &v, 4);
}

inline void Copy8(std::uint8_t* d, const std::uint8_t* s) {
    std::uint64_t v;
    std::memcpy(&v, s, 8);
    std::memcpy(d, &v, 8);
}

inline void Copy16(std::uint8_t* d, const std::uint8_t* s) {
    std::uint64_t a, b;
    std::memcpy(&a, s, 8);
    std::memcpy(&b, s + 8, 8);
    std::memcpy(d, &a, 8);
    std::memcpy(d + 8, &b, 8);
}

// Copies n bytes between regions that do not overlap and writes nothing past
// d + n: the last word is placed to end at n and overlaps the previous one.
// For n = 20: bytes 0..16, then bytes 4..20.
inline void CopyExact(std::uint8_t* d, const std::uint8_t* s, std::size_t n) {
    if (n >= 16) {
        for (std::size_t i = 0; i + 16 < n; i += 16) Copy16(d + i, s + i);
        Copy16(d + n - 16, s + n - 16);
    } else if (n >= 8) {
        Copy8(d, s);
        Copy8(d + n - 8, s + n - 8);
    } else if (n >= 4) {
        Copy4(d, s);
        Copy4(d + n - 4, s + n - 4);
    } else {
        for (std::size_t i = 0; i < n; ++i) d[i] = s[i];
    }
}

inline void Store64(std::uint8_t* d, std::uint64_t v) { std::memcpy(d, &v, 8); }

inline void Store32(std::uint8_t* d, std::uint64_t v) {
    const std::uint32_t w = std::uint32_t(v);
    std::memcpy(d, &w, 4);
}

// For a distance of 1..7: the 8 bytes of the repeating output that begin
// `offset` bytes (0 <= offset < distance) into the pattern, where `pattern`
// holds the pattern from offset 0. Byte j of the result is pattern byte
// (offset + j) % distance: the low part comes from shifting the pattern down,
// the high part from the same pattern shifted up by distance - offset.
inline std::uint64_t PatternAt(std::uint64_t pattern, std::size_t distance, std::size_t offset) {
    if (offset == 0) return pattern;
    return (pattern >> (8 * offset)) | (pattern << (8 * (distance - offset)));
}

struct ShortDistance {
    std::uint8_t stride;       // largest multiple of the distance that is <= 16
    std::uint8_t phase[16];    // (-r) mod distance, for r = 0..15
    std::uint8_t mod[16];      // r mod distance, to spare a division per match
};

struct ShortDistanceTable {
    ShortDistance entry[8];
    constexpr ShortDistanceTable() : entry{} {
        for (unsigned d = 1; d < 8; ++d) {
            entry[d].stride = std::uint8_t(16 / d * d);
            for (unsigned r = 0; r < 16; ++r) {
                entry[d].phase[r] = std::uint8_t((d - r % d) % d);
                entry[d].mod[r] = std::uint8_t(r % d);
            }
        }
    }
};

constexpr ShortDistanceTable kShortDistances;

// Writes op[0, length) as the forward byte-at-a-time copy from op - distance
// would, touching nothing past op + length. The bytes before op are final.
inline void CopyMatch(std::uint8_t* op, std::size_t distance, std::size_t length) {
    const std::uint8_t* from = op - distance;
    if (distance >= length) {
        // The source lies wholly before op: a plain copy.
        CopyExact(op, from, length);
        return;
    }
    if (distance >= 8) {
        // Overlapping, but each block reads only bytes that earlier blocks
        // have finished. Distance 10, length 20, 8-byte blocks: block 0
        // writes op[0..8) from op[-10..-2); block 1 writes op[8..16) from
        // op[-2..6), which block 0 has just written; the last block writes
        // op[12..20) from op[2..10), rewriting op[12..16) with the same bytes.
        std::size_t i = 0;
        if (distance >= 16) {
            for (; i + 16 < length; i += 16) Copy16(op + i, from + i);
            Copy16(op + length - 16, from + length - 16);
        } else {
            for (; i + 8 < length; i += 8) Copy8(op + i, from + i);
            Copy8(op + length - 8, from + length - 8);
        }
        return;
    }
    if constexpr (std::endian::native != std::endian::little) {
        for (std::size_t i = 0; i < length; ++i) op[i] = from[i];
        return;
    }
    // Distance 1..7: the output repeats its last `distance` bytes, so it is
    // written from a pattern held in registers instead of from itself.
    // "ab" (distance 2), length 6: pattern "abababab", output "ababab".
    // The pattern is doubled until it fills 8 bytes: distance 3, "abc" ->
    // "abcabc" -> "abcabcab".
    std::uint64_t pattern = 0;
    for (std::size_t k = 0; k < distance; ++k) pattern |= std::uint64_t(from[k]) << (8 * k);
    pattern |= pattern << (8 * distance);
    if (distance < 4) pattern |= pattern << (16 * distance);
    if (distance < 2) pattern |= pattern << (32 * distance);
    const ShortDistance& table = kShortDistances.entry[distance];
    if (length < 8) {
        // 2..7 bytes (length > distance): whole words would run over.
        if (length >= 4) {
            Store32(op, pattern);
            Store32(op + length - 4, PatternAt(pattern, distance, table.mod[length - 4]));
        } else {
            for (std::size_t i = 0; i < length; ++i) op[i] = std::uint8_t(pattern >> (8 * i));
        }
        return;
    }
    // Two 8-byte words make 16 bytes of pattern. A block written `stride`
    // bytes (a multiple of the distance) after the last one starts at the
    // same place in the pattern, so the words never change; the last block
    // ends exactly at `length`, in the phase that its start calls for.
    const std::uint64_t second = PatternAt(pattern, distance, table.mod[8]);
    if (length < 16) {
        Store64(op, pattern);
        Store64(op + length - 8, PatternAt(pattern, distance, table.mod[length - 8]));
        return;
    }
    std::size_t i = 0;
    for (; i + 16 < length; i += table.stride) {
        Store64(op + i, pattern);
        Store64(op + i + 8, second);
    }
    // i is a multiple of the distance and i >= length - 16, so the last
    // block starts (i - (length - 16)) bytes before a pattern boundary.
    const std::size_t phase = table.phase[i - (length - 16)];
    Store64(op + length - 16, PatternAt(pattern, distance, phase));
    Store64(op + length - 8, PatternAt(pattern, distance, table.mod[phase + 8]));
}

// What the command byte says, laid out so that the three match classes are
// decoded with the same arithmetic and no branch:
//   literals = literals | (c1 >> 6 & literalMaskC1)        (medium: from c1)
//   length   = lengthBase + (c3 & lengthMaskC3)            (long: plus c3)
//   distance = distanceBase + ((c1 & c1Mask) << c1Shift) + (c2 & c2Mask)
struct CommandInfo {
    std::uint8_t commandBytes;
    std::uint8_t literals;
    std::uint8_t literalMaskC1;
    std::uint8_t lengthMaskC3;
    std::uint8_t c1Mask;
    std::uint8_t c1Shift;
    std::uint8_t c2Mask;
    bool noMatch;                 // literal run or stop
    std::uint16_t lengthBase;
    std::uint32_t distanceBase;   // high bits of the distance, plus 1
};

constexpr CommandInfo Describe(unsigned c0) {
    if (!(c0 & 0x80))  // short: distance (c0 bits 5-6):c1
        return {2, std::uint8_t(c0 & 3), 0, 0, 0xFF, 0, 0, false,
                std::uint16_t(((c0 >> 2) & 7) + 3), std::uint32_t(((c0 >> 5) & 3) * 256 + 1)};
    if (!(c0 & 0x40))  // medium: distance (c1 low 6 bits):c2
        return {3, 0, 3, 0, 0x3F, 8, 0xFF, false, std::uint16_t((c0 & 0x3F) + 4), 1};
    if (!(c0 & 0x20))  // long: distance (c0 bit 4):c1:c2
        return {4, std::uint8_t(c0 & 3), 0, 0xFF, 0xFF, 8, 0xFF, false,
                std::uint16_t(((c0 >> 2) & 3) * 256 + 5), std::uint32_t(((c0 >> 4) & 1) * 65536 + 1)};
    if (c0 >= refpack::kFirstStopCommand) return {1, std::uint8_t(c0 & 3), 0, 0, 0, 0, 0, true, 0, 0};
    return {1, std::uint8_t(((c0 & 0x1F) + 1) * 4), 0, 0, 0, 0, 0, true, 0, 0};
}

struct CommandTable {
    CommandInfo entry[256];
    constexpr CommandTable() : entry{} {
        for (unsigned c0 = 0; c0 < 256; ++c0) entry[c0] = Describe(c0);
    }
};

constexpr CommandTable kCommands;

// The fast loop copies in whole words and may store up to kSpill - 1 bytes
// past the end of a command, so the bytes past the output position that it
// may have changed are always those of [out, out + kSpill), and nothing from
// out + kSpill on has been touched. SpillGuard keeps the original bytes of
// that window and puts them back when the fast loop ends.
//
// Before each command it copies the next kSpill untouched bytes, from
// max(end, base + kSpill), into a small ring indexed by position, so the
// originals of every position that a command may dirty are saved while still
// clean. It only stores to the ring and reads it back once, at the end:
// reading back bytes that were just stored would stall on the store buffer.
// Every slot is written twice, a lap apart, so that a copy that runs over the
// ring's end can be read back from the start.
constexpr std::size_t kSpill = 16;
constexpr std::size_t kPrefetchAhead = 1024;

class SpillGuard {
public:
    SpillGuard(std::uint8_t* dst, std::size_t out) : dst_(dst), base_(out) { Save(out); }

    // Before a command whose output ends at `end` writes anything.
    void Advance(std::size_t end) {
        Save(end > base_ + kSpill ? end : base_ + kSpill);
        base_ = end;
#if defined(__GNUC__)
        // The saved bytes lie ahead of the output, in memory that is often
        // cold; asking for it early keeps the loop from waiting on it.
        __builtin_prefetch(dst_ + end + kPrefetchAhead, 1);
#endif
    }

    // Puts back the window past the last command's end.
    void Restore() const {
        for (std::size_t k = 0; k < kSpill; ++k) dst_[base_ + k] = ring_[kLap + ((base_ + k) & (kLap - 1))];
    }

private:
    // Saves never reach more than 2 * kSpill past the output position, so a
    // slot is not reused while the window still needs it.
    static constexpr std::size_t kLap = 64;
    static_assert(kLap >= 4 * kSpill && (kLap & (kLap - 1)) == 0);

    void Save(std::size_t position) {
        std::uint8_t bytes[kSpill];
        std::memcpy(bytes, dst_ + position, kSpill);
        const std::size_t slot = position & (kLap - 1);
        std::memcpy(ring_ + kLap + slot, bytes, kSpill);  // may run into the tail
        std::memcpy(ring_ + slot, bytes, kSpill);         // the same, one lap back
    }

    std::uint8_t* dst_;
    std::size_t base_;
    std::uint8_t ring_[2 * kLap + kSpill];
};

// Copies `length` bytes of match to op, 16 bytes at a time and past the end
// (less than 16 bytes past it). See CopyMatch for why each distance class
// reads only finished bytes.
inline void WildMatch(std::uint8_t* op, std::size_t distance, std::size_t length) {
    const std::uint8_t* from = op - distance;
    std::size_t i = 0;
    if (distance >= 16) {
        // Up to 32 bytes, the usual case, without a loop: one word from the
        // start, and one that ends exactly at the end (its source ends at
        // most 16 bytes past op, which the first word has written).
        Copy16(op, from);
        if (length <= 16) return;
        if (length <= 32) {
            Copy16(op + length - 16, from + length - 16);
            return;
        }
        for (i = 16; i < length; i += 16) Copy16(op + i, from + i);
        return;
    }
    if (distance >= 8) {
        do {
            Copy8(op + i, from + i);
            i += 8;
        } while (i < length);
        return;
    }
    if constexpr (std::endian::native != std::endian::little) {
        for (; i < length; ++i) op[i] = from[i];
        return;
    }
    // One 8-byte read: the bytes past op that it takes in lie inside the
    // fast loop's room and are masked off.
    std::uint64_t pattern;
    std::memcpy(&pattern, from, 8);
    pattern &= ~std::uint64_t(0) >> (64 - 8 * distance);
    pattern |= pattern << (8 * distance);
    if (distance < 4) pattern |= pattern << (16 * distance);
    if (distance < 2) pattern |= pattern << (32 * distance);
    const ShortDistance& table = kShortDistances.entry[distance];
    const std::uint64_t second = PatternAt(pattern, distance, table.mod[8]);
    do {
        Store64(op + i, pattern);
        Store64(op + i + 8, second);
        i += table.stride;
    } while (i < length);
}

// Source: the longest command and the longest literal run, which are read
// 16 bytes at a time. Destination: the literals a match carries and the
// longest match, plus the spill window past them.
constexpr std::size_t kCopyWord = 16;
constexpr std::size_t kSourceMargin = refpack::kMaxCommandBytes + refpack::kMaxLiteralRun + kCopyWord;
constexpr std::size_t kDestMargin = refpack::kMaxAttachedLiterals + refpack::kLongMaxLength + kSpill;

// Checked decoding from (in, out) to the end of the stream, for the tail that
// the fast loop leaves, and for a command that the fast loop refused.
std::size_t DecodeCareful(std::uint8_t* dst, std::size_t dstCapacity, const std::uint8_t* src,
                          std::size_t srcLen, std::size_t in, std::size_t out) {
    while (in < srcLen) {
        if (srcLen - in < refpack::CommandBytes(src[in])) break;
        const refpack::Command cmd = refpack::ReadCommand(src + in);
        if (srcLen - in - cmd.commandBytes < cmd.literals) break;
        if (dstCapacity - out < cmd.literals) break;
        if (dstCapacity - out - cmd.literals < cmd.length) break;
        if (cmd.distance > out + cmd.literals) break;

        in += cmd.commandBytes;
        CopyExact(dst + out, src + in, cmd.literals);
        in += cmd.literals;
        out += cmd.literals;
        if (cmd.length != 0) {
            CopyMatch(dst + out, cmd.distance, cmd.length);
            out += cmd.length;
        }
        if (cmd.stop) break;
    }
    return out;
}

}  // namespace

std::size_t RefPackDecompress(std::uint8_t* dst, std::size_t dstCapacity,
                              const std::uint8_t* src, std::size_t srcLen) {
    if (src == nullptr || srcLen < 2) return 0;
    std::size_t in = HeaderLength(src[0]);
    if (srcLen < in) return 0;

    std::size_t out = 0;
    if (srcLen - in >= kSourceMargin && dstCapacity >= kDestMargin) {
        SpillGuard guard(dst, out);
        // With this much room left in both buffers no command can run out
        // of either, so only the distance needs a check.
        while (srcLen - in >= kSourceMargin && dstCapacity - out >= kDestMargin) {
            const std::uint8_t* ip = src + in;
            const CommandInfo& info = kCommands.entry[ip[0]];
            if (info.noMatch) {
                const std::size_t literals = info.literals;
                guard.Advance(out + literals);
                for (std::size_t i = 0; i < literals; i += 16) Copy16(dst + out + i, ip + 1 + i);
                out += literals;
                in += 1 + literals;
                if (ip[0] >= refpack::kFirstStopCommand) {
                    guard.Restore();
                    return out;
                }
                continue;
            }
            const std::size_t literals = info.literals | ((ip[1] >> 6) & info.literalMaskC1);
            const std::size_t length = info.lengthBase + (ip[3] & info.lengthMaskC3);
            const std::size_t distance = info.distanceBase +
                                         (std::size_t(ip[1] & info.c1Mask) << info.c1Shift) +
                                         (ip[2] & info.c2Mask);
            // A match from before the destination's start: let the careful
            // loop refuse it, so that both decoders stop at the same place.
            if (distance > out + literals) break;
            guard.Advance(out + literals + length);
            // 0..3 literals go as one 4-byte word. What it writes past them
            // is overwritten by the match (at least 3 long) before the match
            // reads it, or lies past the end and is put back.
            Copy4(dst + out, ip + info.commandBytes);
            in += info.commandBytes + literals;
            out += literals;
            WildMatch(dst + out, distance, length);
            out += length;
        }
        guard.Restore();
    }
    return DecodeCareful(dst, dstCapacity, src, srcLen, in, out);
}

}  // namespace quarnel
