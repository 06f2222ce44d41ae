// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/unpack.h"

#include <algorithm>

#include "archive/trace.h"
#include "base/error.h"
#include "base/translatable.h"
#include "refpack/refpack.h"

namespace quarnel {

namespace {

// Room behind the bytes that count. The decoder never writes past the buffer
// it is given, so this is not room for an overrun: a stream that produces
// more than it declares may go on into it (the file still gets the declared
// size, and the difference is warned about), and the decoder's fast loop,
// which needs room ahead of its output, keeps going to the end of what counts.
constexpr std::uint64_t kUnpackSpare = 4096;

}  // namespace

Unpacked Unpack(Platform& platform, const ArchivedFile& record, const std::string& name, const PageBuffer& stored) {
    if (record.USize == 0) return {};
    // 64-bit, so that neither sum can wrap into a small buffer.
    const std::uint64_t counted = std::min<std::uint64_t>(record.USize, RefPackMostOutput(record.Size));
    Unpacked unpacked{PageBuffer::Obtain(platform, counted + kUnpackSpare)};
    if (!unpacked.pages.Ok())
        throw Error(N_("Not enough memory to unpack archived file \"%s\" (%s bytes)"),
                    {name, std::to_string(unpacked.pages.size())});
    const std::size_t produced = RefPackDecompress(
        unpacked.pages.data(), static_cast<std::size_t>(unpacked.pages.size()), stored.data(), record.Size);
    if (produced != record.USize) platform.Trace(trace::DecompressedSizeMismatch(produced, record.USize));
    unpacked.count = std::min<std::size_t>(produced, record.USize);
    return unpacked;
}

}  // namespace quarnel
