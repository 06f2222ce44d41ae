// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The run's host without a window: the paths are the arguments, the status
// needs no display (the outcome is reported at the end), and there are no
// messages. The progress is a bar on a terminal, when one is given; the run
// keeps the range rule, and the bar shows what it is given.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>

#include "archive/extraction_host.h"
#include "platform/platform.h"

namespace quarnel {

class CliHost : public ExtractionHost {
public:
    CliHost(Platform& platform, std::string archivePath, std::string mapsPath, std::ostream* bar)
        : platform_(platform), archivePath_(std::move(archivePath)), mapsPath_(std::move(mapsPath)), bar_(bar) {}
    ~CliHost() override { EndBar(); }

    std::string ArchivePath() override { return archivePath_; }
    std::string MapsPath() override { return mapsPath_; }
    void ShowStatus(RunStatus) override {}
    void SetProgressMax(std::int32_t max) override { max_ = max; }
    void SetProgressMin(std::int32_t min) override { min_ = min; }
    void SetProgressPosition(std::int32_t position) override;
    void ProcessMessages() override {}
    void SaveTitleList(const std::string& archivePath) override;

    const std::string& TitleListPath() const { return titleListPath_; }
    // Ends the bar's line, if a bar was drawn.
    void EndBar();

private:
    Platform& platform_;
    std::string archivePath_;
    std::string mapsPath_;
    std::ostream* bar_;
    bool drawn_ = false;
    std::int32_t min_ = 0;
    std::int32_t max_ = 0;
    std::string titleListPath_;
};

}  // namespace quarnel
