// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_host.h"

#include "cli/stop_signals.h"
#include "maplist/mod_strings.h"

namespace quarnel {

void CliHost::SetProgressPosition(std::int32_t position) {
    if (bar_ == nullptr) return;
    constexpr int kWidth = 40;
    const std::int64_t span = std::int64_t{max_} - min_;
    const std::int64_t done = std::int64_t{position} - min_ + 1;
    const int filled = span < 0 ? 0 : static_cast<int>(done * kWidth / (span + 1));
    *bar_ << '\r' << '[' << std::string(filled, '#') << std::string(kWidth - filled, ' ') << "] " << done << '/'
          << span + 1 << std::flush;
    drawn_ = true;
}

void CliHost::ProcessMessages() {
    if (const int signal = StopSignal()) throw RunStopped{signal};
}

void CliHost::SaveTitleList(const std::string& archivePath) {
    titleListPath_ = ModStringsPath(archivePath);
    const ModStringsWrite write = WriteModStrings(platform_, titleListPath_);
    if (write.outcome == ModStringsWrite::Outcome::Written) return;
    titleListFailure_ = TitleListFailure{
        .error = ModStringsError(platform_, titleListPath_, write),
        .code = write.outcome == ModStringsWrite::Outcome::NotWritten ? kIoDiskFull : write.code};
}

void CliHost::EndBar() {
    if (bar_ != nullptr && drawn_) *bar_ << '\n' << std::flush;
    drawn_ = false;
}

}  // namespace quarnel
