// A host for the extraction run that answers like the window and writes down
// what it was asked, in order.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "archive/extraction_host.h"
#include "forms/progress_range.h"
#include "maplist/mod_strings.h"
#include "platform/platform.h"

namespace quarnel::testing {

class RecordingHost : public ExtractionHost {
    Platform& platform_;

public:
    RecordingHost(Platform& platform, std::string archivePath, std::string mapsPath)
        : platform_(platform), archivePath(std::move(archivePath)), mapsPath(std::move(mapsPath)) {}

    std::string ArchivePath() override {
        ++archivePathReads;
        return archivePath;
    }
    std::string MapsPath() override {
        ++mapsPathReads;
        return mapsPath;
    }
    void SetStatus(StatusMode mode) override { events.push_back("status " + std::to_string(mode)); }
    void SetProgressMax(std::int32_t max) override {
        events.push_back("max " + std::to_string(max));
        progress.SetMax(max);
    }
    void SetProgressMin(std::int32_t min) override {
        events.push_back("min " + std::to_string(min));
        progress.SetMin(min);
    }
    void SetProgressPosition(std::int32_t position) override {
        events.push_back("position " + std::to_string(position));
        progress.SetPosition(position);
    }
    void ProcessMessages() override {
        events.push_back("messages");
        if (onMessages) onMessages();
    }
    void SaveTitleList(const std::string& path) override {
        events.push_back("title list " + path);
        SaveModStrings(platform_, path);
    }

    // What the fields hold; a test may change them, as a user's edit would.
    std::string archivePath;
    std::string mapsPath;
    std::function<void()> onMessages;

    std::vector<std::string> events;
    int archivePathReads = 0;
    int mapsPathReads = 0;
    forms::ProgressRange progress;
};

}  // namespace quarnel::testing
