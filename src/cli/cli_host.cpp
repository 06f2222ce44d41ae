// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_host.h"

#include <csignal>
#include <initializer_list>

#include "maplist/mod_strings.h"

namespace quarnel {
namespace {

volatile std::sig_atomic_t caught = 0;

extern "C" void NoteSignal(int signal) { caught = signal; }

}  // namespace

void CatchStopSignals() {
    for (const int signal : {SIGINT, SIGTERM}) {
        struct sigaction before {};
        if (::sigaction(signal, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = NoteSignal;
        sigemptyset(&action.sa_mask);
        // The write or read under way goes on rather than failing with EINTR.
        action.sa_flags = SA_RESTART;
        ::sigaction(signal, &action, nullptr);
    }
}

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
    if (caught != 0) throw RunStopped{caught};
}

void CliHost::SaveTitleList(const std::string& archivePath) {
    titleListPath_ = ModStringsPath(archivePath);
    const ModStringsWrite write = WriteModStrings(platform_, titleListPath_);
    if (write.outcome == ModStringsWrite::Outcome::Written) return;
    titleListFailure_ = ModStringsError(platform_, titleListPath_, write);
}

void CliHost::EndBar() {
    if (bar_ != nullptr && drawn_) *bar_ << '\n' << std::flush;
    drawn_ = false;
}

}  // namespace quarnel
