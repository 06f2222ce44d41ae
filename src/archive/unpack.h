// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// An entry's bytes as a run writes them, unpacked where they are a RefPack
// stream: what the extraction run writes, and what taking a run back compares
// with.
#pragma once

#include <string>

#include "archive/big4_reader.h"
#include "archive/page_buffer.h"
#include "platform/platform.h"

namespace quarnel {

// The unpacked bytes of an entry whose USize is not 0; an empty buffer for
// one stored plain. The buffer holds USize bytes that count, followed by
// room for the decoder, all of them written: a stream that stops short ends
// in zeros. A stream that produces fewer or more bytes than it declares is
// traced as a warning, not an error. Raises an Error naming the entry when
// no buffer can be had for its declared size.
PageBuffer Unpack(Platform& platform, const ArchivedFile& record, const std::string& name, const PageBuffer& stored);

// The bytes a run writes for the entry: USize bytes of `unpacked`, or the
// Size stored bytes.
inline const std::uint8_t* OutputBytes(const ArchivedFile& record, const PageBuffer& stored,
                                       const PageBuffer& unpacked) {
    return record.USize != 0 ? unpacked.data() : stored.data();
}
inline std::uint64_t OutputSize(const ArchivedFile& record) {
    return record.USize != 0 ? record.USize : record.Size;
}

}  // namespace quarnel
