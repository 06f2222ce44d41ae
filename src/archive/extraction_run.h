// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// One whole extraction: test and open the archive, read its header, and for
// every entry read, unpack, name, create the folder, write, release; then the
// title list. Everything the window would answer is asked of the host. The
// folders it writes into are held as the removal holds them
// (output_folders.h).
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "archive/extraction_host.h"
#include "archive/output_walk.h"
#include "platform/platform.h"

namespace quarnel {

class OutputFolders;

class ExtractionRun {
public:
    ExtractionRun(Platform& platform, ExtractionHost& host);
    // Runs to the end, or raises quarnel::Error at the step that failed,
    // naming the archive, the output file or the title list it concerns.
    RunOutcome Run();

    // What the last Run did with the entries, for a host that reports it.
    std::uint32_t EntriesWritten() const { return written_; }
    // Outside the maps folder or not a plain relative path (IsWrittenIntoMapsFolder).
    std::uint32_t EntriesSkipped() const { return skipped_; }
    // The folders right below the maps folder that entries were written into.
    std::size_t MapFoldersWritten() const { return mapFolders_.size(); }

private:
    void ExtractEntry(OutputWalk& walk, OutputFolders& folders, std::uint32_t index);

    Platform& platform_;
    ExtractionHost& host_;
    std::uint32_t written_ = 0;
    std::uint32_t skipped_ = 0;
    std::set<std::string> writtenPaths_;  // by PathKey, so far in this run
    std::set<std::string> mapFolders_;    // by PathKey of the name below the official folder
};

}  // namespace quarnel
