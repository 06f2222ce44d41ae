// A host for runs over the in-memory platform: fixed path texts, a progress
// bar that refuses a range the way the window's does, and the title-list step
// done with SaveModStrings, as the window does it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/extraction_host.h"
#include "maplist/mod_strings.h"
#include "platform/error.h"
#include "platform/platform.h"

namespace quarnel::hardening {

class RecordingHost : public ExtractionHost {
public:
    RecordingHost(Platform& platform, std::string archivePath, std::string mapsPath)
        : platform_(platform), archivePath_(std::move(archivePath)), mapsPath_(std::move(mapsPath)) {}

    std::string ArchivePath() override { return archivePath_; }
    std::string MapsPath() override { return mapsPath_; }
    void SetStatus(StatusMode mode) override { statuses.push_back(mode); }
    // The progress bar keeps min <= max; a setter that would break it raises.
    void SetProgressMax(std::int32_t max) override {
        if (max < progressMin) throw Error(kProgressRangeError);
        progressMax = max;
    }
    void SetProgressMin(std::int32_t min) override {
        if (min > progressMax) throw Error(kProgressRangeError);
        progressMin = min;
    }
    void SetProgressPosition(std::int32_t position) override { progressPosition = position; }
    void ProcessMessages() override { ++messagePasses; }
    void SaveTitleList(const std::string& archivePath) override { SaveModStrings(platform_, archivePath); }

    std::vector<StatusMode> statuses;
    std::int32_t progressMin = 0;
    std::int32_t progressMax = 100;  // the progress bar's own default range
    std::int32_t progressPosition = 0;
    int messagePasses = 0;

private:
    Platform& platform_;
    std::string archivePath_;
    std::string mapsPath_;
};

}  // namespace quarnel::hardening
