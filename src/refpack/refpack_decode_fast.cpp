// The fast decoder. It must give exactly the bytes and the count of
// RefPackDecompressSimple on every input, broken streams included, so it
// follows two rules:
//   - every command is checked whole before any byte of it is written, with
//     the same checks as the simple decoder;
//   - no copy writes beyond the end of the command that it belongs to. A
//     wider store past the end would be harmless only if a later command
//     overwrote it, and the last command of a stream has no later command.
// Speed comes from whole-word copies that end exactly where the command ends
// (the last word of a copy overlaps the one before it instead of running
// over), from pattern replication for short distances, and from a command
// table that saves the class tests. The source and destination checks are
// left out while both buffers have more room than one command can use; the
// rest of the stream goes through the careful loop.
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
        // Overlapping, but each 8-byte block reads only bytes that earlier
        // blocks have finished. Distance 10, length 20: block 0 writes
        // op[0..8) from op[-10..-2); block 1 writes op[8..16) from op[-2..6),
        // which block 0 has just written; the last block writes op[12..20)
        // from op[2..10), rewriting op[12..16) with the same bytes.
        std::size_t i = 0;
        for (; i + 8 < length; i += 8) Copy8(op + i, from + i);
        Copy8(op + length - 8, from + length - 8);
        return;
    }
    // Distance 1..7: the output repeats the last `distance` bytes, so write
    // it from a pattern instead of from itself. "ab" with distance 2 and
    // length 6 gives pattern "abababab...", and op[0..6) = "ababab". Byte i
    // of the output is pattern[i % distance]; a block that starts at output
    // i starts at pattern offset i % distance, which is at most 6, so a
    // 16-byte pattern serves every 8-byte block.
    std::uint8_t pattern[16];
    for (std::size_t k = 0; k < distance; ++k) pattern[k] = from[k];
    for (std::size_t k = distance; k < 16; ++k) pattern[k] = pattern[k - distance];
    if (length < 8) {
        // length > distance >= 1, so length is 2..7: pattern offset equals i.
        if (length >= 4) {
            Copy4(op, pattern);
            Copy4(op + length - 4, pattern + length - 4);
        } else {
            for (std::size_t i = 0; i < length; ++i) op[i] = pattern[i];
        }
        return;
    }
    const std::size_t step = 8 % distance;
    std::size_t offset = 0;
    for (std::size_t i = 0; i + 8 < length; i += 8) {
        Copy8(op + i, pattern + offset);
        offset += step;
        if (offset >= distance) offset -= distance;
    }
    Copy8(op + length - 8, pattern + (length - 8) % distance);
}

// What the command byte alone says. Medium commands take their literal count
// from c1, so theirs is filled in later.
enum Kind : std::uint8_t { kShort, kMedium, kLong, kLiteralRun, kStop };

struct CommandInfo {
    Kind kind;
    std::uint8_t commandBytes;
    std::uint8_t literals;
    std::uint16_t lengthBase;     // length without c3 (long) or the whole length
    std::uint32_t distanceBase;   // high part of distance, plus 1
};

constexpr CommandInfo Describe(unsigned c0) {
    if (!(c0 & 0x80))
        return {kShort, 2, std::uint8_t(c0 & 3), std::uint16_t(((c0 >> 2) & 7) + 3),
                std::uint32_t(((c0 >> 5) & 3) * 256 + 1)};
    if (!(c0 & 0x40)) return {kMedium, 3, 0, std::uint16_t((c0 & 0x3F) + 4), 1};
    if (!(c0 & 0x20))
        return {kLong, 4, std::uint8_t(c0 & 3), std::uint16_t(((c0 >> 2) & 3) * 256 + 5),
                std::uint32_t(((c0 >> 4) & 1) * 65536 + 1)};
    if (c0 >= refpack::kFirstStopCommand) return {kStop, 1, std::uint8_t(c0 & 3), 0, 0};
    return {kLiteralRun, 1, std::uint8_t(((c0 & 0x1F) + 1) * 4), 0, 0};
}

struct CommandTable {
    CommandInfo entry[256];
    constexpr CommandTable() : entry{} {
        for (unsigned c0 = 0; c0 < 256; ++c0) entry[c0] = Describe(c0);
    }
};

constexpr CommandTable kCommands;

// One command can use at most 4 command bytes plus 112 literal bytes of
// source (the fast loop also reads a 4-byte word for 1..3 literals), and at
// most 3 + 1,028 bytes of destination. With this much room left neither
// buffer needs a check.
constexpr std::size_t kSourceMargin = 128;
constexpr std::size_t kDestMargin = 1040;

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
    while (srcLen - in >= kSourceMargin && dstCapacity - out >= kDestMargin) {
        const std::uint8_t* ip = src + in;
        const CommandInfo info = kCommands.entry[ip[0]];
        std::size_t literals = info.literals;
        std::size_t length = info.lengthBase;
        std::size_t distance;
        switch (info.kind) {
            case kShort:
                distance = info.distanceBase + ip[1];
                break;
            case kMedium:
                literals = ip[1] >> 6;
                distance = std::size_t(ip[1] & 0x3F) * 256 + ip[2] + 1;
                break;
            case kLong:
                length += ip[3];
                distance = info.distanceBase + std::size_t(ip[1]) * 256 + ip[2];
                break;
            case kLiteralRun:
                CopyExact(dst + out, ip + 1, literals);
                in += 1 + literals;
                out += literals;
                continue;
            case kStop:
            default:
                for (std::size_t i = 0; i < literals; ++i) dst[out + i] = ip[1 + i];
                return out + literals;
        }
        // A match from before the destination's start: let the careful loop
        // refuse it, so that both decoders stop at the same place.
        if (distance > out + literals) break;
        // 1..3 literals go as one 4-byte word. The spare byte lands where the
        // match starts (every match is at least 3 long), and the match
        // overwrites it before reading it, since a match never reads its own
        // output ahead of writing it.
        if (literals != 0) Copy4(dst + out, ip + info.commandBytes);
        in += info.commandBytes + literals;
        out += literals;
        CopyMatch(dst + out, distance, length);
        out += length;
    }
    return DecodeCareful(dst, dstCapacity, src, srcLen, in, out);
}

}  // namespace quarnel
