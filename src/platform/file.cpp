// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/error.h"

namespace quarnel {

namespace {

// `open` gives the file; its failures are the comparison's answer too.
template <class Open>
FileComparison Compare(Open open, const void* data, std::size_t size) {
    const auto* expected = static_cast<const std::uint8_t*>(data);
    try {
        File file = open();
        if (file.Size() != size) return FileComparison::Differs;
        constexpr std::size_t kPiece = std::size_t{1} << 20;
        std::vector<std::uint8_t> piece(std::min(size, kPiece));
        for (std::size_t at = 0; at < size; at += piece.size()) {
            const std::size_t count = std::min(piece.size(), size - at);
            file.Read(piece.data(), count);
            if (std::memcmp(piece.data(), expected + at, count) != 0) return FileComparison::Differs;
        }
        file.Close();
        return FileComparison::Same;
    } catch (const Error& error) {
        return error.IoCode() == kSharingViolation ? FileComparison::InUse : FileComparison::Unreadable;
    }
}

}  // namespace

FileComparison CompareFile(Platform& platform, const std::string& path, const void* data, std::size_t size) {
    return Compare([&] { return File::OpenRead(platform, path); }, data, size);
}

FileComparison CompareFileIn(Platform& platform, FolderHandle folder, const std::string& name, const void* data,
                             std::size_t size, FileIdentity& identity) {
    return Compare([&] { return File(platform, platform.OpenReadIn(folder, name, identity)); }, data, size);
}

}  // namespace quarnel
