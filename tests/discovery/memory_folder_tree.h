// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// A FolderTree in memory: folders, files with their time stamps, and links,
// at absolute paths with "/" between the parts. Names are found as the real
// tree finds them: exactly, else ignoring ASCII case (the smallest in byte
// order of several), and a link leads where its target says, a relative
// target counting from the link's folder.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "discovery/folder_tree.h"

namespace quarnel::test {

class MemoryFolderTree final : public FolderTree {
public:
    // Each makes the missing folders above it.
    void AddFolder(const std::string& path);
    void AddFile(const std::string& path, std::string content, std::int64_t modifiedAt = 0);
    void AddLink(const std::string& path, std::string target);
    void Remove(const std::string& path);
    // Where AbsolutePath resolves a relative path; "/" at first.
    void SetCurrentFolder(const std::string& path) { current_ = path; }

    std::string OnDisk(const std::string& path) override;
    bool IsFolder(const std::string& path) override;
    bool IsFile(const std::string& path) override;
    std::optional<std::string> ReadText(const std::string& path, std::size_t limit) override;
    std::optional<std::string> ReadLink(const std::string& path) override;
    std::string Identity(const std::string& path) override;
    std::optional<std::int64_t> ModifiedAt(const std::string& path) override;
    std::vector<std::string> Entries(const std::string& folder) override;
    std::string AbsolutePath(const std::string& path) override;

private:
    enum class Kind { Folder, File, Link };
    struct Entry {
        Kind kind = Kind::Folder;
        std::string content;  // a file's bytes, a link's target
        std::int64_t modifiedAt = 0;
    };

    // The entry a path names with every link on the way followed, and its
    // path without links; nothing when some part does not exist exactly.
    struct Resolved {
        std::string path;
        const Entry* entry;
    };
    std::optional<Resolved> Resolve(const std::string& path, int depth = 0) const;
    // The entry a path names itself, a link not followed.
    const Entry* Find(const std::string& path) const;
    std::vector<std::string> Names(const std::string& folder) const;
    std::string Absolute(const std::string& path) const;

    std::map<std::string, Entry> entries_;  // by their paths without links; "/" is implied
    std::string current_ = "/";
};

}  // namespace quarnel::test
