// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Runs every registered benchmark, then prints speed ratios: for each name
// "<group>/fast" with a "<group>/simple" or "<group>/memcpy" beside it, the
// fast one's bytes per second over theirs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // A failed run sets no bytes counter, so it drops out here.
            if (run.run_type != Run::RT_Iteration) continue;
            const auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end()) rates_[run.benchmark_name()] = it->second.value;
        }
    }

    void PrintRatios() const {
        for (const auto& [name, rate] : rates_) {
            const std::string suffix = "/fast";
            if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            const std::string group = name.substr(0, name.size() - suffix.size());
            for (const char* other : {"simple", "memcpy"}) {
                const auto it = rates_.find(group + "/" + other);
                if (it != rates_.end() && it->second > 0)
                    std::printf("%-40s fast/%-6s = %.2fx\n", group.c_str(), other, rate / it->second);
            }
        }
    }

private:
    std::map<std::string, double> rates_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
