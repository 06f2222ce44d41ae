// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/error.h"

namespace quarnel {

namespace {

// `open` gives the file; its failures are the comparison's answer too. What
// lies beyond `count` must be zeros.
template <class Open>
FileComparison Compare(Open open, const void* data, std::size_t count, std::uint64_t size) {
    const auto* expected = static_cast<const std::uint8_t*>(data);
    try {
        File file = open();
        if (file.Size() != size) return FileComparison::Differs;
        constexpr std::size_t kPiece = std::size_t{1} << 20;
        std::vector<std::uint8_t> piece(static_cast<std::size_t>(std::min<std::uint64_t>(size, kPiece)));
        const std::vector<std::uint8_t> zeros(size > count ? piece.size() : 0);
        for (std::uint64_t at = 0; at < size; at += piece.size()) {
            const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), size - at));
            const std::size_t given = at < count ? std::min<std::size_t>(length, count - at) : 0;
            file.Read(piece.data(), length);
            if ((given != 0 && std::memcmp(piece.data(), expected + at, given) != 0) ||
                (given != length && std::memcmp(piece.data() + given, zeros.data(), length - given) != 0))
                return FileComparison::Differs;
        }
        file.Close();
        return FileComparison::Same;
    } catch (const Error& error) {
        return error.IoCode() == kSharingViolation ? FileComparison::InUse : FileComparison::Unreadable;
    }
}

}  // namespace

FileComparison CompareFile(Platform& platform, const std::string& path, const void* data, std::size_t size) {
    return Compare([&] { return File::OpenRead(platform, path); }, data, size, size);
}

FileComparison CompareFileIn(Platform& platform, FolderHandle folder, const std::string& name, const void* data,
                             std::size_t count, std::uint64_t size, FileIdentity& identity) {
    return Compare([&] { return File(platform, platform.OpenReadIn(folder, name, identity)); }, data, count, size);
}

}  // namespace quarnel
