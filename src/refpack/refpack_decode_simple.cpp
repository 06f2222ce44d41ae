// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The reference decoder. It follows the stream one byte at a time and is the
// yardstick that RefPackDecompress is tested against; keep it plain.
#include "refpack/refpack.h"
#include "refpack/refpack_format.h"

namespace quarnel {

std::size_t RefPackDecompressSimple(std::uint8_t* dst, std::size_t dstCapacity,
                                    const std::uint8_t* src, std::size_t srcLen) {
    using namespace refpack;
    if (src == nullptr || srcLen < 2) return 0;
    std::size_t in = HeaderLength(src[0]);
    if (srcLen < in) return 0;

    std::size_t out = 0;
    while (in < srcLen) {
        if (srcLen - in < CommandBytes(src[in])) break;
        const Command cmd = ReadCommand(src + in);
        // Everything is checked before the first byte of the command is
        // written, so a broken command leaves the destination as it was.
        if (srcLen - in - cmd.commandBytes < cmd.literals) break;
        if (dstCapacity - out < cmd.literals) break;
        if (dstCapacity - out - cmd.literals < cmd.length) break;
        if (cmd.distance > out + cmd.literals) break;

        in += cmd.commandBytes;
        for (std::size_t i = 0; i < cmd.literals; ++i) dst[out++] = src[in++];
        // Forward, one byte at a time: a distance shorter than the length
        // reads bytes this same copy has just written.
        for (std::size_t i = 0; i < cmd.length; ++i, ++out) dst[out] = dst[out - cmd.distance];
        if (cmd.stop) break;
    }
    return out;
}

}  // namespace quarnel
