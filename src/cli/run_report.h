// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// What quarnel-extract says at the end of a run: the summary of one that is
// done, and for one that failed or stopped, what happened, the file or
// folder concerned (once), and what to do.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "archive/extraction_run.h"
#include "base/error.h"
#include "cli/cli_host.h"
#include "platform/platform.h"

namespace quarnel {

// `mapsFolder` as the shell wrote it.
void WriteRunSummary(std::ostream& out, const ExtractionRun& run, const CliHost& host, const std::string& mapsFolder);

// An error that ended the work: "quarnel-extract: PATH: MESSAGE." (the path
// left out where the message names it), then the advice. `archivePath` is
// the core's path of the archive read, or empty; a full disk gets how much
// room the maps of that archive take.
void WriteRunFailure(std::ostream& err, Platform& platform, const Error& error, const std::string& archivePath);

// The maps are written, but the title list is not.
void WriteTitleListFailure(std::ostream& err, Platform& platform, const Error& failure,
                           const std::string& titleListPath);

// Stopped by a signal after the entry it was writing.
void WriteRunStopped(std::ostream& err, const ExtractionRun& run, const CliHost& host, int signal);

// The bytes that a run over the archive writes into the maps folder.
std::uint64_t BytesToWrite(Platform& platform, const std::string& archivePath);

}  // namespace quarnel
