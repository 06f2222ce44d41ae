// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// What a run writes, entry by entry: the one walk over an archive that the
// extraction run and the way back from it share, from its opening steps on,
// so that they cannot disagree on which entries are written, where, and with
// which bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/big4_reader.h"
#include "archive/page_buffer.h"
#include "archive/unpack.h"
#include "base/error.h"
#include "platform/page_allocator.h"
#include "platform/platform.h"

namespace quarnel {

// How a walk's opening steps ended, and so how a run ended without raising.
// The window says nothing for the two quiet endings; the command-line tool
// reports them.
enum class RunOutcome {
    Done,             // every entry follows (a run: every entry written and the title list saved)
    ArchiveNotFound,  // the archive test failed
    NotBig4,          // the file's magic is not "BIG4"; nothing else happened
};

// Where a run writes an entry for a maps folder, if it does.
struct EntryOutput {
    bool written = false;  // else outside the maps folder or not a plain relative path: the run goes on
    std::string path;      // MakeOutputName's, which the run traces for every entry
    // For a written entry: the maps folder's text with its backslash, the
    // folders below it on the way to the file, and the file's name.
    std::string maps;
    std::vector<std::string> folders;
    std::string name;
    // How many of `folders` come before the name's last backslash: the last
    // of them is the one level a run creates, the maps folder itself for 0.
    // A "/" behind it ends no folder of the run's.
    std::size_t created = 0;
};

// The error that stops a run at an entry whose output path is too long; it
// concerns that path.
Error PathTooLongError(const std::string& name, const std::string& outputPath);

// One entry, read and unpacked. It holds its page buffers until Release or
// until it goes away.
class WalkedEntry {
public:
    // In UTF-8 (Big4Reader::EntryName).
    const std::string& Name() const { return name_; }
    // The bytes a run writes: the unpacked ones, or those stored plain.
    const std::uint8_t* Bytes() const;
    std::size_t ByteCount() const;
    // The size of the file a run writes: ByteCount(), and zeros behind them
    // up to the USize of a stream that stops short.
    std::uint64_t FileSize() const;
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
    // The pages kept from one entry for the next go back to the system when
    // the walk goes away, whether it ended or failed.
    OutputWalk(Platform& platform, const std::string& archivePath);
    ~OutputWalk() { platform_.Pages().ReleaseKept(); }
    OutputWalk(const OutputWalk&) = delete;
    OutputWalk& operator=(const OutputWalk&) = delete;

    // The opening steps: the archive test (tracing "Error, archive not
    // found." when it fails), the opening with its magic, and the header.
    // Done when the entries follow. Raises the reader's failures, naming the
    // archive.
    RunOutcome Open();
    std::uint32_t Count() const { return count_; }
    bool AtEnd() const { return next_ == count_; }
    // Reads the next entry and unpacks it, with the trace lines of a run up
    // to "Decompressing archived file." and a size mismatch's warning.
    // Raises what the reader and the unpacking raise.
    WalkedEntry Next();
    // Where a run writes the entry for this maps folder (its text as the
    // player gave it), traced as "Output File Name: ". Raises
    // PathTooLongError, where a run stops.
    EntryOutput OutputFor(const WalkedEntry& entry, const std::string& mapsPath);
    // Closes the archive; raises the close's failure, naming the archive.
    void Close();

private:
    Platform& platform_;
    std::string archivePath_;
    // The reader belongs to this walk alone: a run started from the window's
    // messages has its own and leaves this one's file and position alone.
    Big4Reader reader_;
    std::uint32_t count_ = 0;
    std::uint32_t next_ = 0;
};

}  // namespace quarnel
