// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// What a run writes, entry by entry: the one walk over an opened archive that
// the extraction run and the way back from it share, so that they cannot
// disagree on which entries are written, where, and with which bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "archive/big4_reader.h"
#include "archive/page_buffer.h"
#include "archive/unpack.h"
#include "base/error.h"
#include "platform/page_allocator.h"
#include "platform/platform.h"

namespace quarnel {

// Where a run writes an entry for a maps folder, or why it writes nothing.
struct EntryOutput {
    enum class Verdict {
        Written,      // at `path`
        Skipped,      // outside the maps folder or not a plain relative path: the run goes on
        PathTooLong,  // more than kMaxPathLength UTF-16 units: the run stops with PathTooLongError
    };
    Verdict verdict = Verdict::Skipped;
    std::string path;  // MakeOutputName's, which the run traces for every entry
};

// The error that stops a run at an entry whose output path is too long; it
// concerns that path.
Error PathTooLongError(const std::string& name, const std::string& outputPath);

// One entry, read and unpacked. It holds its page buffers until Release or
// until it goes away.
class WalkedEntry {
public:
    const ArchivedFile& Record() const { return record_; }
    // In UTF-8 (Big4Reader::EntryName).
    const std::string& Name() const { return name_; }
    // The bytes a run writes: the unpacked ones, or those stored plain.
    const std::uint8_t* Bytes() const;
    std::size_t ByteCount() const;
    // The size of the file a run writes: ByteCount(), and zeros behind them
    // up to the USize of a stream that stops short.
    std::uint64_t FileSize() const;
    // Where a run writes the entry for this maps folder (its text as the
    // player gave it), or why it does not.
    EntryOutput OutputFor(const std::string& mapsPath) const;
    // Gives the buffers back: the stored one first, then the unpacked one.
    void Release();

private:
    friend class OutputWalk;
    ArchivedFile record_;
    std::string name_;
    PageBuffer stored_;
    Unpacked unpacked_;
};

class OutputWalk {
public:
    // Over an archive whose header `reader` has read, with `count` entries
    // in table order. The pages kept from one entry for the next go back to
    // the system when the walk goes away, whether it ended or failed.
    OutputWalk(Platform& platform, Big4Reader& reader, std::uint32_t count);
    ~OutputWalk() { platform_.Pages().ReleaseKept(); }
    OutputWalk(const OutputWalk&) = delete;
    OutputWalk& operator=(const OutputWalk&) = delete;

    bool AtEnd() const { return next_ == count_; }
    // Reads the next entry and unpacks it, with the trace lines of a run up
    // to "Decompressing archived file." and a size mismatch's warning.
    // Raises what the reader and the unpacking raise.
    WalkedEntry Next();

private:
    Platform& platform_;
    Big4Reader& reader_;
    std::uint32_t count_;
    std::uint32_t next_ = 0;
};

}  // namespace quarnel
