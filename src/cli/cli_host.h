// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The run's host without a window: the paths are the arguments, the status
// needs no display (the outcome is reported at the end), and the only
// message is a stop signal, which ends the run after the entry just written,
// so that no temporary file is left and every file written is whole.
// The progress is a bar on a terminal, when one is given; the run keeps the
// range rule, and the bar shows what it is given.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "archive/extraction_host.h"
#include "base/error.h"
#include "platform/platform.h"

namespace quarnel {

// Catches SIGINT and SIGTERM from now on: the handler only notes the signal,
// and ProcessMessages, which the run calls after each entry, raises
// RunStopped. A signal that this process was started ignoring stays ignored,
// as whoever started it asked (a background job of a script, nohup).
void CatchStopSignals();

struct RunStopped {
    int signal;
};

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
    // Raises RunStopped after a stop signal.
    void ProcessMessages() override;
    // A title list that cannot be written does not end the run: the maps are
    // written by then, and the tool says so beside the failure.
    void SaveTitleList(const std::string& archivePath) override;

    const std::string& TitleListPath() const { return titleListPath_; }
    // The error as the window shows it, when the title list could not be written.
    const std::optional<Error>& TitleListFailed() const { return titleListFailure_; }
    // The entries of the archive, once the run has set the range.
    std::int64_t EntryCount() const { return std::int64_t{max_} - min_ + 1; }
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
    std::optional<Error> titleListFailure_;
};

}  // namespace quarnel
