// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/real_streams.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace quarnel::test {
namespace {

constexpr std::size_t kWrapperBytes = 8;

RealStreamSet Read() {
    RealStreamSet set;
    set.folder = std::filesystem::path(QUARNEL_SHARED_DATA_DIR) / "real-refpack";
    set.folderFound = std::filesystem::is_directory(set.folder);
    if (!set.folderFound) return set;

    std::ifstream sums(set.folder / "SHA256SUMS.unpacked");
    if (!sums) {
        set.problem = "SHA256SUMS.unpacked cannot be read";
        return set;
    }
    std::string line;
    while (std::getline(sums, line)) {
        std::istringstream fields(line);
        RealStream one;
        if (!(fields >> one.digest >> one.name)) continue;
        std::ifstream in(set.folder / one.name, std::ios::binary);
        const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (file.size() <= kWrapperBytes || std::string(file.begin(), file.begin() + 4) != std::string("EAR\0", 4)) {
            set.problem = one.name + " is missing or has no \"EAR\\0\" header";
            return set;
        }
        one.unpackedSize = std::uint32_t{file[4]} | std::uint32_t{file[5]} << 8 | std::uint32_t{file[6]} << 16 |
                           std::uint32_t{file[7]} << 24;
        one.stream.assign(file.begin() + kWrapperBytes, file.end());
        set.streams.push_back(std::move(one));
    }
    if (set.streams.empty()) set.problem = "SHA256SUMS.unpacked lists no files";
    return set;
}

}  // namespace

const RealStreamSet& RealStreams() {
    static const RealStreamSet set = Read();
    return set;
}

}  // namespace quarnel::test
