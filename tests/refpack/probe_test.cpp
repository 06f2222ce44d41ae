// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "refpack/refpack.h"

namespace quarnel {
namespace {

struct ProbeCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::uint32_t expected;
};

class RefPackProbeTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(RefPackProbeTest, ReadsDeclaredSizeOnlyForTheTwoPlainSignatures) {
    const ProbeCase& c = GetParam();
    // Exactly sized, so a read past the entry's end shows under a sanitizer.
    std::vector<std::uint8_t> entry(c.bytes);
    entry.shrink_to_fit();
    EXPECT_EQ(RefPackUnpackedSize(entry.empty() ? nullptr : entry.data(), entry.size()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Signatures, RefPackProbeTest,
    ::testing::Values(
        ProbeCase{"ThreeByteSize", {0x10, 0xFB, 0x00, 0x00, 0x1F, 0xE0}, 31},
        ProbeCase{"FourByteSize", {0x90, 0xFB, 0x00, 0x01, 0x00, 0x00, 0xE0}, 65536},
        // The size bytes are big-endian; a little-endian read gives 0x1F0000.
        ProbeCase{"ThreeByteSizeIsBigEndian", {0x10, 0xFB, 0x01, 0x02, 0x03}, 0x010203},
        ProbeCase{"FourByteSizeUsesAllFourBytes", {0x90, 0xFB, 0xFF, 0xFF, 0xFF, 0xFE}, 0xFFFFFFFE},
        // 10 FB with a 3-byte size reads only 5 bytes: a sixth is not part of it.
        ProbeCase{"ThreeByteSizeIgnoresSixthByte", {0x10, 0xFB, 0x00, 0x00, 0x1F, 0xFF}, 31},
        ProbeCase{"DeclaredZero", {0x10, 0xFB, 0x00, 0x00, 0x00}, 0},
        ProbeCase{"SignatureBytesSwapped", {0xFB, 0x10, 0x00, 0x00, 0x1F}, 0},
        ProbeCase{"CompressedSizeFieldThreeByte", {0x11, 0xFB, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x1F}, 0},
        ProbeCase{"CompressedSizeFieldFourByte", {0x91, 0xFB, 0x00, 0x00, 0x00, 0x1F, 0x00, 0x00}, 0},
        ProbeCase{"OtherFlags", {0x50, 0xFB, 0x00, 0x00, 0x1F}, 0},
        ProbeCase{"OtherSignature", {0x10, 0xFA, 0x00, 0x00, 0x1F}, 0},
        ProbeCase{"PlainText", {'C', 'k', 'M', 'p', ' ', 't', 'e', 'x', 't'}, 0},
        ProbeCase{"ThreeByteHeaderCutShort", {0x10, 0xFB, 0x00, 0x00}, 0},
        ProbeCase{"FourByteHeaderCutShort", {0x90, 0xFB, 0x00, 0x01, 0x00}, 0},
        ProbeCase{"SignatureOnly", {0x10, 0xFB}, 0},
        ProbeCase{"OneByte", {0x10}, 0},
        ProbeCase{"Empty", {}, 0}),
    [](const ::testing::TestParamInfo<ProbeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quarnel
