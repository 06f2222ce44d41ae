// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace quarnel {

namespace {

constexpr std::size_t kPiece = std::size_t{1} << 20;

std::size_t HashOf(const std::uint8_t* bytes, std::size_t count) {
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(bytes), count));
}

// Reads an open file from where it stands, a piece at a time: `size` bytes in
// all, of which `given` judges the part of each piece within the first
// `count` (by its offset); the rest must be zeros.
template <class Given>
bool Holds(Platform& platform, FileHandle file, std::uint64_t size, std::size_t count, Given given) {
    if (platform.Size(file) != size) return false;
    std::vector<std::uint8_t> piece(static_cast<std::size_t>(std::min<std::uint64_t>(size, kPiece)));
    const std::vector<std::uint8_t> zeros(size > count ? piece.size() : 0);
    for (std::uint64_t at = 0; at < size; at += piece.size()) {
        const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), size - at));
        const std::size_t part = at < count ? std::min<std::size_t>(length, count - at) : 0;
        platform.Read(file, piece.data(), length);
        if ((part != 0 && !given(static_cast<std::size_t>(at), piece.data(), part)) ||
            (part != length && std::memcmp(piece.data() + part, zeros.data(), length - part) != 0))
            return false;
    }
    return true;
}

// The file that `open` gives against `count` bytes of `data` and zeros up to
// `size`, the hash of each piece's part of those bytes put in `pieces` where
// it is given. Its failures are the comparison's answer too.
template <class Open>
FileComparison Compare(Platform& platform, Open open, const void* data, std::size_t count, std::uint64_t size,
                       std::vector<std::size_t>* pieces) {
    const auto same = [&](std::size_t at, const std::uint8_t* piece, std::size_t part) {
        if (std::memcmp(piece, static_cast<const std::uint8_t*>(data) + at, part) != 0) return false;
        if (pieces != nullptr) pieces->push_back(HashOf(piece, part));
        return true;
    };
    try {
        File file(platform, open());
        if (!Holds(platform, file.Handle(), size, count, same)) return FileComparison::Differs;
        file.Close();
        return FileComparison::Same;
    } catch (const Error& error) {
        return error.IoCode() == kSharingViolation ? FileComparison::InUse : FileComparison::Unreadable;
    }
}

}  // namespace

FileComparison CompareFile(Platform& platform, const std::string& path, const void* data, std::size_t size) {
    return Compare(platform, [&] { return platform.OpenRead(path); }, data, size, size, nullptr);
}

FileComparison CompareFileIn(Platform& platform, FolderHandle folder, const std::string& name, const void* data,
                             std::size_t count, std::uint64_t size, ComparedFile& compared) {
    compared = {.identity = {}, .size = size, .count = count, .pieces = {}};
    return Compare(
        platform, [&] { return platform.OpenReadIn(folder, name, compared.identity); }, data, count, size,
        &compared.pieces);
}

// A file that cannot be read again is not known to hold what it held, and stays.
ExpectedFile AsCompared(Platform& platform, const ComparedFile& compared) {
    return {compared.identity, [&platform, &compared](FileHandle file) {
                try {
                    return Holds(platform, file, compared.size, compared.count,
                                 [&](std::size_t at, const std::uint8_t* piece, std::size_t part) {
                                     return HashOf(piece, part) == compared.pieces.at(at / kPiece);
                                 });
                } catch (...) {
                    return false;
                }
            }};
}

}  // namespace quarnel
