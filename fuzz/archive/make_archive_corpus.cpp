// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the seed archives of the extraction fuzz target:
//   make_archive_corpus OUTPUT_FOLDER
// Each seed is a small valid archive that reaches a different part of the run.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "mkbig/big4_writer.h"
#include "mkbig/refpack_encode.h"
#include "support/fixture_data.h"

namespace {

using quarnel::Big4Entry;
using quarnel::test::PlainBytes;
using quarnel::test::RepetitiveBytes;

std::vector<std::uint8_t> Compressed(const std::vector<std::uint8_t>& data, bool fourByteSizes = false) {
    quarnel::RefPackEncodeOptions options;
    options.fourByteSizes = fourByteSizes;
    return quarnel::RefPackCompress(data.data(), data.size(), options);
}

bool Write(const std::string& folder, const char* name, const std::vector<Big4Entry>& entries) {
    const std::vector<std::uint8_t> bytes = quarnel::WriteBig4(entries);
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_archive_corpus OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = true;
    ok &= Write(folder, "maps_plain_and_compressed.big",
                {{"data\\maps\\official\\camp_s01\\camp_s01.map", PlainBytes(120, 1)},
                 {"data\\maps\\official\\camp_s01\\camp_s01_art.tga", Compressed(RepetitiveBytes(400))},
                 {"data\\maps\\official\\camp_s02\\camp_s02.map", PlainBytes(60, 2)}});
    ok &= Write(folder, "four_byte_header.big",
                {{"data\\maps\\official\\camp_a01\\map.xml", Compressed(RepetitiveBytes(300), true)}});
    ok &= Write(folder, "relative_and_skipped_names.big",
                {{"..\\outside.txt", PlainBytes(8, 4)},
                 {"C:\\outside.txt", PlainBytes(8, 5)},
                 {"data\\maps\\official\\readme.txt", {}},
                 {"data\\other\\camp_x01.ini", PlainBytes(20, 3)}});
    ok &= Write(folder, "long_name.big",
                {{"data\\maps\\official\\" + std::string(236, 'n'), PlainBytes(10, 6)},
                 {"data\\maps\\official\\camp_j01\\camp_j01.map", PlainBytes(10, 7)}});
    ok &= Write(folder, "no_entries.big", {});
    // An entry of a temporary name's shape beside the file it would stand
    // for, one into a folder the player has, and names a run skips.
    ok &= Write(folder, "temporary_name_shapes.big",
                {{"data\\maps\\official\\camp_s01\\~abcdefghOP_s01.map", PlainBytes(12, 8)},
                 {"data\\maps\\official\\camp_s01\\camp_s01.map", PlainBytes(12, 9)},
                 {"data\\maps\\official\\camp_s02\\x.txt", PlainBytes(4, 10)},
                 {".bashrc", PlainBytes(4, 11)},
                 {"data\\maps\\official\\camp_s01\\NUL.map", PlainBytes(4, 12)}});
    // Streams that stop short of what they declare: the file ends in zeros
    // no buffer holds, 4 GiB of them for seven bytes.
    ok &= Write(folder, "declares_more_than_it_produces.big",
                {{"data\\maps\\official\\camp_z01\\short.map", quarnel::test::AbracadabraStream(100000)},
                 {"data\\maps\\official\\camp_z01\\huge.map", {0x90, 0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFC}}});
    // One folder named in two cases: a run writes both entries into it, and
    // the removal must take it back as one folder.
    ok &= Write(folder, "folder_named_in_two_cases.big",
                {{"data\\maps\\official\\camp_s00\\a.map", PlainBytes(4, 13)},
                 {"data\\maps\\official\\camp_S00\\b.map", PlainBytes(4, 14)}});
    return ok ? 0 : 1;
}
