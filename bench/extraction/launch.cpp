// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// bench_launch RUNS [--quiet] [--fresh DIR] -- COMMAND [ARGS...]
//
// Runs COMMAND RUNS times, one after the other, and prints the best and the
// median wall-clock time and the peak resident set of the child. The peak is
// the kernel's own count for each child (wait4), so the launcher's memory
// never mixes in. --quiet sends the child's output to /dev/null. --fresh DIR
// empties DIR before each run, outside the clock (see PrepareFreshFolder),
// and runs the command inside it; DIR's contents are lost.
// Exits 1 when a run fails: a failed extraction measures nothing.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "bench_archive.h"

namespace {

struct RunResult {
    double seconds = 0;
    long peakKiB = 0;
    int status = 0;
};

RunResult RunOnce(char** command, bool quiet, const char* freshDir) {
    if (freshDir != nullptr) quarnel::bench::PrepareFreshFolder(freshDir);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        if (quiet) {
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) {
                dup2(null, STDOUT_FILENO);
                dup2(null, STDERR_FILENO);
            }
        }
        if (freshDir != nullptr && chdir(freshDir) != 0) _exit(126);
        execvp(command[0], command);
        std::fprintf(stderr, "bench_launch: cannot run %s: %s\n", command[0], std::strerror(errno));
        _exit(127);
    }
    RunResult result;
    rusage usage{};
    if (wait4(pid, &result.status, 0, &usage) != pid)
        throw std::runtime_error(std::string("wait4: ") + std::strerror(errno));
    result.seconds = quarnel::bench::SecondsSince(start);
    result.peakKiB = usage.ru_maxrss;  // kibibytes on Linux
    return result;
}

int Main(int argc, char** argv) {
    int dashes = 0;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--") == 0) {
            dashes = i;
            break;
        }
    if (dashes < 2 || dashes + 1 >= argc) {
        std::fprintf(stderr, "usage: bench_launch RUNS [--quiet] -- COMMAND [ARGS...]\n");
        return 2;
    }
    const int runs = quarnel::bench::ParseRuns(argv[1], 1);
    bool quiet = false;
    const char* freshDir = nullptr;
    for (int i = 2; i < dashes; ++i) {
        if (std::strcmp(argv[i], "--quiet") == 0) {
            quiet = true;
        } else if (std::strcmp(argv[i], "--fresh") == 0 && i + 1 < dashes) {
            freshDir = argv[++i];
        } else {
            std::fprintf(stderr, "bench_launch: unknown option %s\n", argv[i]);
            return 2;
        }
    }

    std::vector<double> times;
    long peakKiB = 0;
    for (int run = 0; run < runs; ++run) {
        const RunResult r = RunOnce(argv + dashes + 1, quiet, freshDir);
        if (!WIFEXITED(r.status) || WEXITSTATUS(r.status) != 0) {
            std::fprintf(stderr, "bench_launch: run %d of %s failed (status 0x%x)\n", run + 1, argv[dashes + 1],
                         static_cast<unsigned>(r.status));
            return 1;
        }
        times.push_back(r.seconds);
        peakKiB = std::max(peakKiB, r.peakKiB);
    }
    std::sort(times.begin(), times.end());
    std::printf("launch: best=%.6f s median=%.6f s runs=%d peak_rss=%lld\n", times.front(), times[times.size() / 2],
                runs, static_cast<long long>(peakKiB) * 1024);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Main(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_launch: %s\n", e.what());
        return 1;
    }
}
