// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench_archive.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>

#include "refpack/refpack.h"

namespace quarnel::bench {
namespace {

constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kEntryFieldsSize = 8;  // Addr and Size
constexpr std::size_t kMaxNameBytes = 256;
constexpr std::size_t kDecoderSpare = 4096;  // the room the extraction gives the decoder

std::uint32_t ReadBigEndian32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

// Every occurrence of `pattern`, compared without regard to ASCII case and
// never overlapping, becomes `replacement`.
std::string ReplaceAllNoCase(const std::string& text, std::string_view pattern,
                             std::string_view replacement) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        bool match = text.size() - i >= pattern.size();
        for (std::size_t k = 0; match && k < pattern.size(); ++k)
            match = std::toupper(static_cast<unsigned char>(text[i + k])) ==
                    std::toupper(static_cast<unsigned char>(pattern[k]));
        if (match) {
            out += replacement;
            i += pattern.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

bool IsWritten(std::string_view name) {
    if (name.empty()) return false;  // no file name to create
    if (name.front() == '\\' || name.front() == '/') return false;
    if (name.find(':') != std::string_view::npos) return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error("cannot read " + path);
    return bytes;
}

std::vector<Entry> ParseBig4Table(const std::vector<std::uint8_t>& archive) {
    if (archive.size() < kHeaderSize || std::memcmp(archive.data(), "BIG4", 4) != 0)
        throw std::runtime_error("not a BIG4 archive");
    const std::uint32_t count = ReadBigEndian32(archive.data() + 8);
    std::vector<Entry> entries;
    std::size_t pos = kHeaderSize;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (archive.size() - pos < kEntryFieldsSize)
            throw std::runtime_error("entry table cut short at entry " + std::to_string(i));
        Entry entry;
        entry.addr = ReadBigEndian32(archive.data() + pos);
        entry.size = ReadBigEndian32(archive.data() + pos + 4);
        pos += kEntryFieldsSize;
        // The name ends at its NUL or after 256 bytes, whichever comes first.
        while (entry.name.size() < kMaxNameBytes) {
            if (pos >= archive.size())
                throw std::runtime_error("name cut short at entry " + std::to_string(i));
            const char c = static_cast<char>(archive[pos++]);
            if (c == '\0') break;
            entry.name += c;
        }
        if (entry.addr > archive.size() || archive.size() - entry.addr < entry.size)
            throw std::runtime_error("data beyond the end of the archive: " + entry.name);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string OutputPath(const std::string& name, const std::string& outDir) {
    if (!IsWritten(name)) return {};
    // The prefix leaves its last backslash behind, as the maps folder's own
    // does, so that a "camp_" right after it is renamed too.
    std::string path = ReplaceAllNoCase(name, "data\\maps\\official\\", "\\");
    path = ReplaceAllNoCase(path, "\\camp_", "\\MAP_MP_COOP_");
    for (char& c : path)
        if (c == '\\') c = '/';
    return path.starts_with('/') ? outDir + path : outDir + "/" + path;
}

std::vector<std::uint8_t> OutputBytes(const std::uint8_t* stored, std::size_t size) {
    const std::uint32_t unpacked = RefPackUnpackedSize(stored, size);
    if (unpacked == 0) return {stored, stored + size};
    // Zero-filled like the extraction's fresh pages, so a stream that stops
    // short leaves the same zeros in the file.
    std::vector<std::uint8_t> out(std::size_t{unpacked} + kDecoderSpare, 0);
    RefPackDecompressSimple(out.data(), out.size(), stored, size);
    out.resize(unpacked);
    return out;
}

void PrepareFreshFolder(const std::string& dir, const std::set<std::string>& subfolders) {
    // A slip in a script must not empty a home or a system folder.
    const std::filesystem::path path = std::filesystem::absolute(dir).lexically_normal();
    if (std::distance(path.begin(), path.end()) < 4)
        throw std::runtime_error("refusing to empty a folder this close to the root: " + path.string());
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    for (const std::string& folder : subfolders) std::filesystem::create_directories(folder);
    sync();
}

int ParseRuns(const char* text, int fallback) {
    if (text == nullptr) return fallback;
    char* end = nullptr;
    const long runs = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || runs < 1 || runs > 1000)
        throw std::runtime_error(std::string("runs must be a number from 1 to 1000: ") + text);
    return static_cast<int>(runs);
}

}  // namespace quarnel::bench
