// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_host.h"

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

void CliHost::SaveTitleList(const std::string& archivePath) {
    SaveModStrings(platform_, archivePath);
    titleListPath_ = ModStringsPath(archivePath);
}

void CliHost::EndBar() {
    if (bar_ != nullptr && drawn_) *bar_ << '\n' << std::flush;
    drawn_ = false;
}

}  // namespace quarnel
