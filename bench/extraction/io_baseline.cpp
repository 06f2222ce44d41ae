// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// bench_io_baseline ARCHIVE OUTDIR [RUNS]
//
// The least any extraction of ARCHIVE into OUTDIR must spend on the file
// system: per entry one read of its stored bytes and one write of its output
// bytes into a file created at the extraction's output path. Everything else
// (parsing the table, unpacking, making the folders, touching the buffers) is
// done before the clock starts, so the figure holds system calls only.
// OUTDIR is emptied before each pass: its contents are lost.
// Prints the best of RUNS passes (default 5).

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_archive.h"

namespace {

using quarnel::bench::Entry;

struct Job {
    std::uint32_t addr = 0;
    std::uint32_t size = 0;
    std::string path;                 // empty: the extraction does not write it
    std::vector<std::uint8_t> bytes;  // what the output file receives
};

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// One call for the whole count; the loop only guards against a short transfer,
// which a regular file on a local disk does not give.
void ReadAt(int fd, std::uint8_t* buffer, std::size_t count, off_t offset) {
    while (count > 0) {
        const ssize_t got = pread(fd, buffer, count, offset);
        if (got <= 0) Fail("read");
        buffer += got;
        count -= static_cast<std::size_t>(got);
        offset += got;
    }
}

void WriteAll(int fd, const std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t put = write(fd, bytes, count);
        if (put <= 0) Fail("write");
        bytes += put;
        count -= static_cast<std::size_t>(put);
    }
}

double OnePass(const std::string& archivePath, const std::vector<Job>& jobs, std::vector<std::uint8_t>& readBuffer) {
    const auto start = std::chrono::steady_clock::now();
    const int archive = open(archivePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (archive < 0) Fail("open " + archivePath);
    for (const Job& job : jobs) {
        ReadAt(archive, readBuffer.data(), job.size, job.addr);
        if (job.path.empty()) continue;
        const int out = open(job.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (out < 0) Fail("create " + job.path);
        WriteAll(out, job.bytes.data(), job.bytes.size());
        if (close(out) != 0) Fail("close " + job.path);
    }
    close(archive);
    return quarnel::bench::SecondsSince(start);
}

int Main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: bench_io_baseline ARCHIVE OUTDIR [RUNS]\n");
        return 2;
    }
    const std::string archivePath = argv[1];
    const std::string outDir = argv[2];
    const int runs = quarnel::bench::ParseRuns(argc == 4 ? argv[3] : nullptr, 5);

    const std::vector<std::uint8_t> archive = quarnel::bench::ReadWholeFile(archivePath);
    std::vector<Job> jobs;
    std::set<std::string> folders;
    std::uint64_t readBytes = 0;
    std::uint64_t writtenBytes = 0;
    std::size_t largestStored = 0;
    for (const Entry& entry : quarnel::bench::ParseBig4Table(archive)) {
        Job job;
        job.addr = entry.addr;
        job.size = entry.size;
        job.path = quarnel::bench::OutputPath(entry.name, outDir);
        if (!job.path.empty()) {
            job.bytes = quarnel::bench::OutputBytes(archive.data() + entry.addr, entry.size);
            folders.insert(std::filesystem::path(job.path).parent_path().string());
        }
        readBytes += job.size;
        writtenBytes += job.bytes.size();
        largestStored = std::max<std::size_t>(largestStored, job.size);
        jobs.push_back(std::move(job));
    }
    // Touched once, so that no page fault of the read buffer lands in a pass.
    std::vector<std::uint8_t> readBuffer(std::max<std::size_t>(largestStored, 1), 0);

    double best = 0;
    for (int run = 0; run < runs; ++run) {
        quarnel::bench::PrepareFreshFolder(outDir, folders);
        const double seconds = OnePass(archivePath, jobs, readBuffer);
        if (run == 0 || seconds < best) best = seconds;
    }
    std::printf("io_baseline: best=%.6f s runs=%d entries=%zu read=%llu written=%llu\n", best, runs,
                jobs.size(), static_cast<unsigned long long>(readBytes),
                static_cast<unsigned long long>(writtenBytes));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Main(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_io_baseline: %s\n", e.what());
        return 1;
    }
}
