// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// An entry's bytes as a run writes them, unpacked where they are a RefPack
// stream: what the extraction run writes, and what taking a run back compares
// with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "archive/big4_reader.h"
#include "archive/page_buffer.h"
#include "platform/platform.h"

namespace quarnel {

// A stream unpacked: its file begins with `count` bytes of `pages`, the
// decoder's output up to USize, and holds USize bytes, the rest zeros.
struct Unpacked {
    PageBuffer pages;
    std::size_t count = 0;
};

// The unpacked bytes of an entry whose USize is not 0; nothing for one stored
// plain. The pages are sized by what the stream can produce, not by what it
// declares (RefPackMostOutput), with room for the decoder behind. A stream
// that produces fewer or more bytes than it declares is traced as a warning,
// not an error. Raises an Error naming the entry when no buffer can be had.
Unpacked Unpack(Platform& platform, const ArchivedFile& record, const std::string& name, const PageBuffer& stored);

// The size of the file a run writes for the entry: USize, or the Size stored
// bytes.
inline std::uint64_t OutputSize(const ArchivedFile& record) { return record.USize != 0 ? record.USize : record.Size; }

}  // namespace quarnel
