// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/unpack.h"

#include "archive/trace.h"
#include "base/error.h"
#include "base/translatable.h"
#include "refpack/refpack.h"

namespace quarnel {

namespace {

// Room behind the declared size. The decoder never writes past the buffer it
// is given, so this is not room for an overrun: a stream that produces more
// than it declares may go on into it (the file still gets the declared size,
// and the difference is warned about), and the decoder's fast loop, which
// needs room ahead of its output, keeps going up to the declared end.
constexpr std::uint64_t kUnpackSpare = 4096;

}  // namespace

PageBuffer Unpack(Platform& platform, const ArchivedFile& record, const std::string& name, const PageBuffer& stored) {
    if (record.USize == 0) return {};
    // 64-bit, so a declared size near 4 GiB cannot wrap into a small buffer.
    PageBuffer unpacked = PageBuffer::Obtain(platform, record.USize, kUnpackSpare);
    if (!unpacked.Ok())
        throw Error(N_("Not enough memory to unpack archived file \"%s\" (%s bytes)"),
                    {name, std::to_string(unpacked.capacity())});
    const std::size_t produced = RefPackDecompress(unpacked.data(), static_cast<std::size_t>(unpacked.capacity()),
                                                   stored.data(), record.Size);
    // The decoder leaves what lies behind its output as it was: pages an
    // earlier entry used. A stream that stops short must still end in zeros.
    unpacked.ClearFrom(produced);
    if (produced != record.USize) platform.Trace(trace::DecompressedSizeMismatch(produced, record.USize));
    return unpacked;
}

}  // namespace quarnel
