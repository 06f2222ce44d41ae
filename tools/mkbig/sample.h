// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The sample campaign archive: the 27 campaign maps in the folder layout of
// the game's MapsCampaign.big, with generated content, and the tree that an
// extraction into a maps folder must produce from it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "mkbig/big4_writer.h"

namespace quarnel {

// The maps' identifiers without the "MAP_MP_COOP_" (or "camp_") prefix, in
// the order of the co-op title list.
inline constexpr std::array<const char*, 27> kSampleMapIds = {
    "s01_leningradcanals_tulm", "s02_krasna45_tulm",        "s03_vladivostok_oskel",
    "s04_geneva_brenv",         "s05_mykonos_faxen",        "s06_iceland_brenv",
    "s07_mountfuji_quorp",      "s08_easterisland_lidrey",  "s09_newyork_tulm",
    "a01_brightonbeach_faxen",  "a02_cannes_faxen",         "a03_heidelberg_faxen",
    "a04_gibraltar_zanet",      "a05_northsea_quorp",       "a06_mountrushmore_quorp",
    "a07_tokyoharbor_oskel",    "a08_havana_tulm",          "a09_leningrad_tulm",
    "j01_russianvillage_quorp", "j02_stalingrad_lidrey",    "j03_odessa_lidrey",
    "j04_pearlharbor_oskel",    "j05_deepocean_oskel",      "j06_losangeles_quorp",
    "j07_yokohama_lidrey",      "j08_kremlin_lidrey",       "j09_amsterdam_brenv",
};

enum class SampleStorage {
    Plain,        // stored as it is
    RefPack,      // compressed, 10 FB header (3-byte sizes)
    RefPackWide,  // compressed, 90 FB header (4-byte sizes)
};

struct SampleFile {
    // The entry's name in the archive, e.g. data\maps\official\camp_x\camp_x.map.
    std::string archiveName;
    // Where extraction puts it, relative to the maps folder, with "/" between
    // folder and file: MAP_MP_COOP_x/MAP_MP_COOP_x.map.
    std::string outputName;
    // The unpacked bytes.
    std::vector<std::uint8_t> content;
    SampleStorage storage = SampleStorage::Plain;
};

// scale 1 gives maps of 1.25 to 3.25 MiB (about 63 MiB unpacked in all); the
// content of every file is a pure function of its name and the scale.
std::vector<SampleFile> MakeSampleFiles(double scale);

// The archive entries: compressed at the given level where the file asks for
// it, in the order of the files.
std::vector<Big4Entry> SampleEntries(const std::vector<SampleFile>& files, int level);

}  // namespace quarnel
