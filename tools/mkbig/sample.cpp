// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "mkbig/sample.h"

#include <algorithm>
#include <cmath>

#include "mkbig/map_data.h"
#include "mkbig/refpack_encode.h"

namespace quarnel {

namespace {

constexpr const char* kArchiveFolder = "data\\maps\\official\\";
constexpr const char* kCampaignPrefix = "camp_";
constexpr const char* kCoopPrefix = "MAP_MP_COOP_";

constexpr double kMiB = 1024.0 * 1024.0;
// Large maps get the wide header, as the game's own large maps do; the limit
// moves with the scale so that a small sample still holds both kinds.
constexpr double kWideHeaderFrom = 2.0 * kMiB;

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

}  // namespace

std::vector<SampleFile> MakeSampleFiles(double scale) {
    std::vector<SampleFile> files;
    for (const char* id : kSampleMapIds) {
        const std::string campName = std::string(kCampaignPrefix) + id;
        const std::string coopName = std::string(kCoopPrefix) + id;
        const std::string inFolder = std::string(kArchiveFolder) + campName + "\\";
        const std::string outFolder = coopName + "/";
        const std::uint64_t seed = SeedFromText(campName);
        FixtureRandom random(seed);

        const double mapSize = (1.25 + 2.0 * random.Unit()) * kMiB * scale;
        SampleFile map;
        map.archiveName = inFolder + campName + ".map";
        map.outputName = outFolder + coopName + ".map";
        map.content = MakeMapData(campName, seed, static_cast<std::size_t>(mapSize));
        map.storage = static_cast<double>(map.content.size()) >= kWideHeaderFrom * scale
                          ? SampleStorage::RefPackWide
                          : SampleStorage::RefPack;
        files.push_back(std::move(map));

        // The name keeps "camp_" inside it ("map.str" does not), so both
        // kinds of file name are in the sample.
        files.push_back({inFolder + "map.str", outFolder + "map.str",
                         Bytes(MakeMapStrings(campName, seed + 1)), SampleStorage::Plain});

        const double side = std::sqrt(scale);
        const unsigned width = std::max(8u, static_cast<unsigned>(128 * side));
        const unsigned height = std::max(8u, static_cast<unsigned>((96 + random.Below(64)) * side));
        files.push_back({inFolder + campName + "_art.tga", outFolder + coopName + "_art.tga",
                         MakeArtImage(seed + 2, width, height), SampleStorage::RefPack});

        files.push_back({inFolder + "overrides.xml", outFolder + "overrides.xml",
                         Bytes(MakeOverridesXml(campName, seed + 3)), SampleStorage::Plain});
    }
    return files;
}

std::vector<Big4Entry> SampleEntries(const std::vector<SampleFile>& files, int level) {
    std::vector<Big4Entry> entries;
    entries.reserve(files.size());
    for (const SampleFile& file : files) {
        Big4Entry entry;
        entry.name = file.archiveName;
        if (file.storage == SampleStorage::Plain) {
            entry.data = file.content;
        } else {
            RefPackEncodeOptions options;
            options.level = level;
            options.fourByteSizes = file.storage == SampleStorage::RefPackWide;
            entry.data = RefPackCompress(file.content.data(), file.content.size(), options);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace quarnel
