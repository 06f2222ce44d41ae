// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The in-memory platform's files, folders and open handles, and what Windows
// refuses when a file is opened or put at a name. Keys are canonical paths
// upper-cased (memory_paths.h).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace quarnel {

struct MemoryFiles {
    struct File {
        std::string path;  // canonical, in the letter case it was created with
        std::vector<std::uint8_t> bytes;
        bool readOnly = false;
        std::uint64_t id = 0;  // its identity, kept when it is moved (NewFileId)
        std::uint64_t zeros = 0;  // behind `bytes`, counted but not held (SetSize)
        std::uint64_t Size() const { return bytes.size() + zeros; }
    };
    struct Handle {
        std::string key;
        std::string path;  // the file's canonical path when it was opened, for faults to match
        std::uint64_t position = 0;
        bool writable = false;
        bool exclusive = false;
    };

    std::map<std::string, File> files;
    std::map<std::string, std::string> folders;  // key -> canonical path
    struct Link {
        std::string path;    // canonical
        std::string target;  // canonical, whether or not anything is there
    };
    std::map<std::string, Link> links;  // symbolic links, by key
    std::set<std::string> locked;                // held without sharing by another program
    std::set<std::string> protectedFolders;      // writable by an administrator alone
    std::map<FileHandle, Handle> handles;
    FileHandle nextHandle = 1;
    std::uint64_t nextFileId = 1;
    std::optional<std::uint64_t> diskCapacity;
    std::vector<std::string> moved;  // canonical targets of the moves that succeeded

    std::uint64_t NewFileId() { return nextFileId++; }
    FileHandle Open(const std::string& key, const std::string& path, bool writable, bool exclusive);
    // Raises 103 for a handle that is not open.
    Handle& HandleOf(FileHandle file);
    std::uint64_t BytesOnDisk() const;
    bool IsOpen(const std::string& key) const;
    bool HeldExclusively(const std::string& key) const;
    // Whether the folder (a key) or one above it is protected.
    bool IsProtected(const std::string& folderKey) const;
    // What Windows gives when a file is opened by the name `path` (canonical
    // form `canonical`): 0 when its folder exists and the name is usable.
    int OpenFailure(const std::string& path, const std::string& canonical) const;
    // Moves the closed file `sourceKey` over `target` (a link there goes, not
    // what it points to), as MoveFileEx with
    // MOVEFILE_REPLACE_EXISTING after the Win32 layer's checks: a target that
    // creating it in place would refuse fails with that code, and one that
    // another opener holds (shared) with 5, as the move refuses any open
    // target, unless `share` asks for none (32, as creating it would give).
    void Move(const std::string& sourceKey, const std::string& to, const std::string& target, ShareMode share);
};

}  // namespace quarnel
