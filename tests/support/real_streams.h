// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The streams of the game editor's own encoder, not ours, which live beside
// the project (QUARNEL_SHARED_DATA_DIR/real-refpack, a CMake cache variable
// whose default is ../shared/data) and never in it. Each file holds "EAR\0",
// the unpacked size as a little-endian u32, then the bare stream;
// SHA256SUMS.unpacked gives the digest of each file's unpacked bytes.
//
// The tests that read them derive their fixture from RealStreamsTest: where
// the folder is missing they skip, saying where they looked, unless the
// environment variable CI is set, where the run must have them and fails.
// A folder that is there but does not hold what it should always fails.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quarnel::test {

struct RealStream {
    std::string name;  // the file's name, "CHI01.map"
    std::uint32_t unpackedSize = 0;
    std::vector<std::uint8_t> stream;  // the bare RefPack stream
    std::string digest;                // SHA-256 of the unpacked bytes, lower-case hex
};

struct RealStreamSet {
    std::filesystem::path folder;
    bool folderFound = false;
    std::string problem;  // what is wrong with a folder that is there; "" when nothing is
    std::vector<RealStream> streams;
};

// Read once in a process, in the order of SHA256SUMS.unpacked.
const RealStreamSet& RealStreams();

class RealStreamsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const RealStreamSet& set = RealStreams();
        if (!set.folderFound) {
            const std::string why = "no streams of the real encoder at " + set.folder.string() +
                                    " (they live beside the project, not in it; set QUARNEL_SHARED_DATA_DIR)";
            if (std::getenv("CI") != nullptr) FAIL() << why << ", and CI must have them";
            GTEST_SKIP() << why;
        }
        ASSERT_EQ(set.problem, "") << set.folder;
    }

    const std::vector<RealStream>& Streams() const { return RealStreams().streams; }
};

}  // namespace quarnel::test
