// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// A host for the extraction run that answers like the window and writes down
// what it was asked, in order: fixed path texts (which a test may change in
// the middle of a run, as a user's edit would), a progress range that keeps
// the rule, as the window's bar does, and the title list saved with
// SaveModStrings, as the window saves it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "archive/extraction_host.h"
#include "archive/progress_range.h"
#include "platform/platform.h"

namespace quarnel::test {

class RecordingHost : public ExtractionHost {
public:
    RecordingHost(Platform& platform, std::string archivePath, std::string mapsPath);

    std::string ArchivePath() override;
    std::string MapsPath() override;
    void ShowStatus(RunStatus status) override;
    void SetProgressMax(std::int32_t max) override;
    void SetProgressMin(std::int32_t min) override;
    void SetProgressPosition(std::int32_t position) override;
    void ProcessMessages() override;
    void SaveTitleList(const std::string& path) override;

    // What the fields hold.
    std::string archivePath;
    std::string mapsPath;
    // Runs inside ProcessMessages, as a handler of a pending message would.
    std::function<void()> onMessages;

    // Every request in order: "status Extracting", "max 5", "min 0",
    // "position 3", "messages", "title list <path>".
    std::vector<std::string> events;
    int archivePathReads = 0;
    int mapsPathReads = 0;
    ProgressRange progress;

private:
    Platform& platform_;
};

}  // namespace quarnel::test
