// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Streams written by the game editor's own encoder, not by ours.
#include <gtest/gtest.h>

#include "refpack/decode_support.h"
#include "refpack/refpack.h"
#include "support/real_streams.h"
#include "support/sha256.h"

namespace quarnel::test {
namespace {

using RefPackRealStreamsTest = RealStreamsTest;

TEST_F(RefPackRealStreamsTest, EditorStreamsDecodeToPublishedDigests) {
    for (const RealStream& real : Streams()) {
        SCOPED_TRACE(real.name);
        ASSERT_EQ(RefPackUnpackedSize(real.stream.data(), real.stream.size()), real.unpackedSize);
        for (const NamedDecoder& d : AllDecoders()) {
            // The destination the extraction gives: declared size plus 4096.
            const Decoded out = RunDecoder(d.decode, real.stream, real.unpackedSize + 4096);
            ASSERT_EQ(out.count, real.unpackedSize) << d.name;
            EXPECT_EQ(Sha256Hex(out.buffer.data(), out.count), real.digest) << d.name;
        }
    }
}

}  // namespace
}  // namespace quarnel::test
