// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// RefPack: the probe and the decoder. The encoder is the fixture maker's
// (tools/mkbig/refpack_encode.h).
//
// Contract of the decoder, whatever the bytes say:
//   - it reads only src[0, srcLen) and never looks beyond it;
//   - it writes only dst[0, dstCapacity) and never beyond it;
//   - a match never reaches back before dst[0];
//   - bytes of dst beyond the returned count keep what they held.
// Each command is checked whole before any byte of it is written: its command
// bytes and literal bytes must be in the source, its literals and match must
// fit in the room left in the destination, and its distance must not exceed
// the bytes written so far. When a check fails, or the source ends without a
// stop command, decoding stops and the count written so far (before that
// command) is returned. A null source, or one shorter than its header, gives
// 0. For a well-formed stream the result equals the declared unpacked size.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quarnel {

// The declared unpacked size of a stream that begins 10 FB (3-byte size) or
// 90 FB (4-byte size); 0 for anything else, and for an entry shorter than the
// header its signature announces. Reads at most min(srcLen, 6) bytes.
std::uint32_t RefPackUnpackedSize(const std::uint8_t* src, std::size_t srcLen);

// The most a stream of srcLen bytes can unpack to, whatever its header
// declares: a command that consumes n stream bytes, its literals included,
// writes at most 257 n (a long command's 4 bytes repeat up to 1,028).
constexpr std::uint64_t RefPackMostOutput(std::size_t srcLen) { return std::uint64_t{srcLen} * 257; }

// Decodes a whole stream (header included) into dst. See the contract above.
// Uses the fast path where it is safe, and gives exactly the bytes and the
// count of RefPackDecompressSimple on every input.
std::size_t RefPackDecompress(std::uint8_t* dst, std::size_t dstCapacity,
                              const std::uint8_t* src, std::size_t srcLen);

// The reference decoder: the same contract, one byte at a time.
std::size_t RefPackDecompressSimple(std::uint8_t* dst, std::size_t dstCapacity,
                                    const std::uint8_t* src, std::size_t srcLen);

}  // namespace quarnel
