// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The real file system as the game search reads it. The platform answers
// what it knows (the letter case on disk, files and folders, reading a file,
// the absolute path); what is left are the system's own calls for links,
// time stamps and a folder's entries.
#pragma once

#include "discovery/folder_tree.h"
#include "platform/posix_platform.h"

namespace quarnel {

class PosixFolderTree final : public FolderTree {
public:
    std::string OnDisk(const std::string& path) override;
    bool IsFolder(const std::string& path) override;
    bool IsFile(const std::string& path) override;
    std::optional<std::string> ReadText(const std::string& path, std::size_t limit) override;
    std::optional<std::string> ReadLink(const std::string& path) override;
    // realpath()
    std::string Identity(const std::string& path) override;
    std::optional<std::int64_t> ModifiedAt(const std::string& path) override;
    std::vector<std::string> Entries(const std::string& folder) override;
    std::string AbsolutePath(const std::string& path) override;

private:
    PosixPlatform platform_;
};

}  // namespace quarnel
