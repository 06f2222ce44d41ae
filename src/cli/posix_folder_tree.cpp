// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/posix_folder_tree.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>

#include "base/error.h"
#include "discovery/prefix_paths.h"
#include "platform/file.h"
#include "platform/posix_path_case.h"

namespace quarnel {

std::string PosixFolderTree::OnDisk(const std::string& path) { return MatchExistingCase(path); }

bool PosixFolderTree::IsFolder(const std::string& path) { return platform_.KindOf(path) == EntryKind::Folder; }

bool PosixFolderTree::IsFile(const std::string& path) { return platform_.KindOf(path) == EntryKind::File; }

std::optional<std::string> PosixFolderTree::ReadText(const std::string& path, std::size_t limit) {
    if (!IsFile(path)) return std::nullopt;
    try {
        File file = File::OpenRead(platform_, path);
        const std::uint64_t size = file.Size();
        if (size > limit) return std::nullopt;
        std::string text(static_cast<std::size_t>(size), '\0');
        file.Read(text.data(), text.size());
        file.Close();
        return text;
    } catch (const Error&) {
        return std::nullopt;
    }
}

std::optional<std::string> PosixFolderTree::ReadLink(const std::string& path) {
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), buffer, sizeof buffer);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(length));
}

std::string PosixFolderTree::Identity(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : NormalizeNativePath(path);
}

std::optional<std::int64_t> PosixFolderTree::ModifiedAt(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
}

std::vector<std::string> PosixFolderTree::Entries(const std::string& folder) {
    std::vector<std::string> names = FolderEntries(folder);
    std::sort(names.begin(), names.end());
    return names;
}

std::string PosixFolderTree::AbsolutePath(const std::string& path) { return platform_.AbsolutePath(path); }

}  // namespace quarnel
