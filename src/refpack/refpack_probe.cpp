// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "refpack/refpack.h"
#include "refpack/refpack_format.h"

namespace quarnel {

std::uint32_t RefPackUnpackedSize(const std::uint8_t* src, std::size_t srcLen) {
    using namespace refpack;
    if (src == nullptr || srcLen < 2 || src[1] != kSignature) return 0;
    // Only the two plain signatures count: a stream with a compressed-size
    // field (11 FB, 91 FB) is stored as it is by the extraction.
    std::size_t width;
    if (src[0] == kFlagsThreeByteSizes) {
        width = 3;
    } else if (src[0] == kFlagsFourByteSizes) {
        width = 4;
    } else {
        return 0;
    }
    // An entry cut short inside its own header is not a stream we can size.
    if (srcLen < 2 + width) return 0;
    std::uint32_t size = 0;
    for (std::size_t i = 0; i < width; ++i) size = (size << 8) | src[2 + i];
    return size;
}

}  // namespace quarnel
