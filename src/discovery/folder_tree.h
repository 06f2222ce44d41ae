// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The file system as the game search reads it: folders, files and links,
// never written. Paths are native, with "/" between the parts. The
// command-line tool answers from the real file system
// (cli/posix_folder_tree.h), the tests from a tree in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarnel {

class FolderTree {
public:
    virtual ~FolderTree() = default;

    // The path with each part in the letter case it has on disk, as Wine
    // finds names (platform/posix_path_case.h): an exact match wins, and the
    // parts from the first one that matches nothing on stay as given.
    virtual std::string OnDisk(const std::string& path) = 0;
    // Both follow links.
    virtual bool IsFolder(const std::string& path) = 0;
    virtual bool IsFile(const std::string& path) = 0;
    // A file's whole content; nothing for what is no file, cannot be read,
    // or holds more than `limit` bytes.
    virtual std::optional<std::string> ReadText(const std::string& path, std::size_t limit) = 0;
    // The target of a link as the link holds it; nothing for what is no link.
    virtual std::optional<std::string> ReadLink(const std::string& path) = 0;
    // What tells two paths to one folder apart from two folders: the path
    // with every link resolved, or the path normalized when it does not exist.
    virtual std::string Identity(const std::string& path) = 0;
    // When the file was last changed, in nanoseconds of one clock that all
    // answers share; nothing when it does not exist.
    virtual std::optional<std::int64_t> ModifiedAt(const std::string& path) = 0;
    // The names of a folder's entries, sorted; none for what is no folder.
    virtual std::vector<std::string> Entries(const std::string& folder) = 0;
    // The path resolved against the current folder.
    virtual std::string AbsolutePath(const std::string& path) = 0;
};

}  // namespace quarnel
