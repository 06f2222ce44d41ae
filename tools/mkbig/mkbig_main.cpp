// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// mkbig: makes BIG4 archives for tests and benchmarks.
//
//   mkbig sample OUT.big [--scale F] [--tree DIR]
//   mkbig pack OUT.big NAME=FILE [NAME=FILE ...] [--compress] [--level N] [--size-field]

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "mkbig/big4_writer.h"
#include "mkbig/sample.h"
#include "mkbig/refpack_encode.h"

namespace {

using quarnel::Big4Entry;

constexpr const char* kUsage =
    "Usage:\n"
    "  mkbig sample OUT.big [--scale F] [--tree DIR]\n"
    "      Writes the sample campaign archive: the 27 campaign map folders, each\n"
    "      with its map (RefPack-compressed), art (compressed), map.str and\n"
    "      overrides.xml (stored plain). --scale F sizes the content (default 1:\n"
    "      maps of 1.25 to 3.25 MiB, about 63 MiB in all; 0 < F <= 8). --tree DIR\n"
    "      writes the files that an extraction into the maps folder DIR must\n"
    "      produce, for comparison byte for byte.\n"
    "  mkbig pack OUT.big NAME=FILE [NAME=FILE ...] [--compress] [--level N] [--size-field]\n"
    "      Writes an archive of the given files, in the order given. NAME is the\n"
    "      entry's name in the archive, with backslashes (data\\maps\\official\\...).\n"
    "      --compress stores every entry RefPack-compressed, at --level N (0 to 9,\n"
    "      default 9); --size-field adds the compressed-size field to each stream.\n"
    "  mkbig --help\n";

constexpr int kDefaultLevel = 9;
constexpr double kMaxScale = 8.0;

// Bad use of the command line: reported with a pointer to --help.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        throw std::runtime_error("cannot create " + path.string() + ": " + std::strerror(errno));
    }
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (in.bad()) {
        throw std::runtime_error("cannot read " + path);
    }
    return bytes;
}

// The value after an option; moves the index onto it.
std::string OptionValue(const std::vector<std::string>& args, std::size_t& i) {
    if (i + 1 >= args.size()) {
        throw UsageError(args[i] + " needs a value");
    }
    return args[++i];
}

double ParseScale(const std::string& text) {
    char* end = nullptr;
    const double scale = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(scale > 0.0) || scale > kMaxScale) {
        throw UsageError("--scale takes a number above 0 and at most 8, not '" + text + "'");
    }
    return scale;
}

int ParseLevel(const std::string& text) {
    if (text.size() != 1 || text[0] < '0' || text[0] > '9') {
        throw UsageError("--level takes a number from 0 to 9, not '" + text + "'");
    }
    return text[0] - '0';
}

std::uint64_t TotalSize(const std::vector<Big4Entry>& entries) {
    std::uint64_t total = 0;
    for (const Big4Entry& entry : entries) {
        total += entry.data.size();
    }
    return total;
}

int RunSample(const std::vector<std::string>& args) {
    std::string out;
    std::string tree;
    double scale = 1.0;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--scale") {
            scale = ParseScale(OptionValue(args, i));
        } else if (args[i] == "--tree") {
            tree = OptionValue(args, i);
            if (tree.empty()) {
                throw UsageError("--tree needs a folder");
            }
        } else if (args[i].rfind("--", 0) == 0) {
            throw UsageError("unknown option for sample: " + args[i]);
        } else if (out.empty()) {
            out = args[i];
        } else {
            throw UsageError("sample takes one output file, but got also '" + args[i] + "'");
        }
    }
    if (out.empty()) {
        throw UsageError("sample needs an output file");
    }

    const std::vector<quarnel::SampleFile> files = quarnel::MakeSampleFiles(scale);
    const std::vector<Big4Entry> entries = quarnel::SampleEntries(files, kDefaultLevel);
    WriteFile(out, quarnel::WriteBig4(entries));

    std::uint64_t unpacked = 0;
    std::size_t compressed = 0;
    for (const quarnel::SampleFile& file : files) {
        unpacked += file.content.size();
        compressed += file.storage == quarnel::SampleStorage::Plain ? 0 : 1;
        if (!tree.empty()) {
            const std::filesystem::path path =
                std::filesystem::path(tree) / std::filesystem::path(file.outputName);
            std::filesystem::create_directories(path.parent_path());
            WriteFile(path, file.content);
        }
    }
    std::cout << "mkbig: wrote " << out << ": " << entries.size() << " entries (" << compressed
              << " compressed), " << TotalSize(entries) << " bytes stored, " << unpacked
              << " bytes unpacked\n";
    return 0;
}

int RunPack(const std::vector<std::string>& args) {
    std::string out;
    std::vector<std::pair<std::string, std::string>> inputs;
    bool compress = false;
    bool levelGiven = false;
    bool sizeField = false;
    int level = kDefaultLevel;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--compress") {
            compress = true;
        } else if (args[i] == "--level") {
            level = ParseLevel(OptionValue(args, i));
            levelGiven = true;
        } else if (args[i] == "--size-field") {
            sizeField = true;
        } else if (args[i].rfind("--", 0) == 0) {
            throw UsageError("unknown option for pack: " + args[i]);
        } else if (out.empty()) {
            out = args[i];
        } else {
            const std::size_t eq = args[i].find('=');
            if (eq == std::string::npos || eq == 0 || eq + 1 == args[i].size()) {
                throw UsageError("an entry is NAME=FILE, not '" + args[i] + "'");
            }
            inputs.emplace_back(args[i].substr(0, eq), args[i].substr(eq + 1));
        }
    }
    if (out.empty()) {
        throw UsageError("pack needs an output file");
    }
    if (inputs.empty()) {
        throw UsageError("pack needs at least one NAME=FILE");
    }
    if ((levelGiven || sizeField) && !compress) {
        throw UsageError("--level and --size-field go with --compress");
    }

    quarnel::RefPackEncodeOptions options;
    options.level = level;
    options.compressedSizeField = sizeField;
    std::vector<Big4Entry> entries;
    for (const auto& [name, file] : inputs) {
        Big4Entry entry;
        entry.name = name;
        entry.data = ReadFile(file);
        if (compress) {
            entry.data = quarnel::RefPackCompress(entry.data.data(), entry.data.size(), options);
        }
        entries.push_back(std::move(entry));
    }
    WriteFile(out, quarnel::WriteBig4(entries));
    std::cout << "mkbig: wrote " << out << ": " << entries.size() << " entries, "
              << TotalSize(entries) << " bytes stored\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.empty()) {
            throw UsageError("no command given");
        }
        if (args[0] == "--help" || args[0] == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (args[0] == "sample") {
            return RunSample(args);
        }
        if (args[0] == "pack") {
            return RunPack(args);
        }
        throw UsageError("unknown command '" + args[0] + "'");
    } catch (const UsageError& e) {
        std::cerr << "mkbig: " << e.what() << "\nTry 'mkbig --help'.\n";
    } catch (const std::exception& e) {
        std::cerr << "mkbig: " << e.what() << "\n";
    }
    return 1;
}
