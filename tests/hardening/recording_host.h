// A host for runs over the in-memory platform: fixed path texts, a progress
// bar that refuses a range the way the window's does, and the title-list step
// done with SaveModStrings, as the window does it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/extraction_host.h"
#include "forms/progress_range.h"
#include "maplist/mod_strings.h"
#include "platform/platform.h"

namespace quarnel::hardening {

class RecordingHost : public ExtractionHost {
public:
    RecordingHost(Platform& platform, std::string archivePath, std::string mapsPath)
        : platform_(platform), archivePath_(std::move(archivePath)), mapsPath_(std::move(mapsPath)) {}

    std::string ArchivePath() override { return archivePath_; }
    std::string MapsPath() override { return mapsPath_; }
    void SetStatus(StatusMode mode) override { statuses.push_back(mode); }
    void SetProgressMax(std::int32_t max) override { progress.SetMax(max); }
    void SetProgressMin(std::int32_t min) override { progress.SetMin(min); }
    void SetProgressPosition(std::int32_t position) override { progress.SetPosition(position); }
    void ProcessMessages() override { ++messagePasses; }
    void SaveTitleList(const std::string& archivePath) override { SaveModStrings(platform_, archivePath); }

    std::vector<StatusMode> statuses;
    forms::ProgressRange progress;  // refuses a range the way the window's bar does
    int messagePasses = 0;

private:
    Platform& platform_;
    std::string archivePath_;
    std::string mapsPath_;
};

}  // namespace quarnel::hardening
