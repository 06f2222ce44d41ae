// What an extraction run asks of the program that hosts it: the window, or
// the command-line tool. The host answers each request when it is made, so a
// path edited in the middle of a run reaches the rest of that run.
#pragma once

#include <cstdint>
#include <string>

#include "ui/status_mode.h"

namespace quarnel {

class ExtractionHost {
public:
    virtual ~ExtractionHost() = default;

    // The text of the archive path field (bigPath).
    virtual std::string ArchivePath() = 0;
    // The text of the maps folder field (mapsPath).
    virtual std::string MapsPath() = 0;
    // Applies StatusArchiveError, StatusExtracting or StatusDone.
    virtual void SetStatus(StatusMode mode) = 0;
    // The progress bar, with the window's range rule (forms/progress_range.h):
    // SetProgressMax below the current minimum raises
    // Error("TProgressBar property out of range").
    virtual void SetProgressMax(std::int32_t max) = 0;
    virtual void SetProgressMin(std::int32_t min) = 0;
    virtual void SetProgressPosition(std::int32_t position) = 0;
    // Lets the host process every pending message once; returns when none is left.
    virtual void ProcessMessages() = 0;
    // Writes the title list as "mod.str" into the archive's folder.
    virtual void SaveTitleList(const std::string& archivePath) = 0;
};

}  // namespace quarnel
