// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// What an extraction run asks of the program that hosts it: the window, or
// the command-line tool. The host answers each request when it is made, so a
// path edited in the middle of a run reaches the rest of that run.
#pragma once

#include <cstdint>
#include <string>

namespace quarnel {

// Where a run stands, as it tells its host. The window shows each on its
// status line; the command-line tool has no status line and reports the
// run's outcome instead.
enum class RunStatus {
    ArchiveNotFound,  // the archive test failed; the run ends without a word more
    Extracting,       // the archive's header is read and its entries come next
    Done,             // every entry is written and the title list saved
};

class ExtractionHost {
public:
    virtual ~ExtractionHost() = default;

    // The text of the archive path field (bigPath).
    virtual std::string ArchivePath() = 0;
    // The text of the maps folder field (mapsPath).
    virtual std::string MapsPath() = 0;
    virtual void ShowStatus(RunStatus status) = 0;
    // The progress bar. The run keeps the range rule itself
    // (archive/progress_range.h) and asks only for what the rule accepts:
    // the maximum, then the minimum, then positions inside the range.
    virtual void SetProgressMax(std::int32_t max) = 0;
    virtual void SetProgressMin(std::int32_t min) = 0;
    virtual void SetProgressPosition(std::int32_t position) = 0;
    // Lets the host process every pending message once; returns when none is left.
    virtual void ProcessMessages() = 0;
    // Writes the title list as "mod.str" into the archive's folder.
    virtual void SaveTitleList(const std::string& archivePath) = 0;
};

}  // namespace quarnel
