// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/memory_files.h"

#include "base/error.h"
#include "base/paths.h"
#include "base/unicode.h"
#include "platform/memory_paths.h"

namespace quarnel {

using memory::KeyOf;
using memory::ParentOf;

FileHandle MemoryFiles::Open(const std::string& key, const std::string& path, bool writable, bool exclusive) {
    const FileHandle id = nextHandle++;
    handles[id] = Handle{.key = key, .path = path, .position = 0, .writable = writable, .exclusive = exclusive};
    return id;
}

MemoryFiles::Handle& MemoryFiles::HandleOf(FileHandle file) {
    const auto h = handles.find(file);
    if (h == handles.end()) throw IoFailure(kIoFileNotOpen);
    return h->second;
}

std::uint64_t MemoryFiles::BytesOnDisk() const {
    std::uint64_t total = 0;
    for (const auto& [key, file] : files) total += file.Size();
    return total;
}

bool MemoryFiles::IsOpen(const std::string& key) const {
    for (const auto& [id, handle] : handles) {
        if (handle.key == key) return true;
    }
    return false;
}

bool MemoryFiles::HeldExclusively(const std::string& key) const {
    for (const auto& [id, handle] : handles) {
        if (handle.key == key && handle.exclusive) return true;
    }
    return false;
}

bool MemoryFiles::IsProtected(const std::string& folderKey) const {
    for (const std::string& top : protectedFolders) {
        if (folderKey == top) return true;
        const std::string below = top.back() == '\\' ? top : top + "\\";
        if (folderKey.compare(0, below.size(), below) == 0) return true;
    }
    return false;
}

int MemoryFiles::OpenFailure(const std::string& path, const std::string& canonical) const {
    const std::string key = KeyOf(canonical);
    const std::string name = memory::NameOf(canonical);
    if (path.empty()) return kPathNotFound;
    if (folders.count(key) != 0) return kAccessDenied;
    if (IsSeparator(path.back()) || name.empty() || !memory::IsValidName(name)) return kInvalidName;
    if (Utf16Length(canonical) > kMaxPathLength) return kFilenameTooLong;
    if (folders.count(ParentOf(key)) == 0) return kPathNotFound;
    if (locked.count(key) != 0 || HeldExclusively(key)) return kSharingViolation;
    return 0;
}

void MemoryFiles::Move(const std::string& sourceKey, const std::string& to, const std::string& target,
                       ShareMode share) {
    const std::string targetKey = KeyOf(target);
    if (files.count(sourceKey) == 0) throw IoFailure(kFileNotFound);
    if (IsOpen(sourceKey)) throw IoFailure(kSharingViolation);
    if (const int code = OpenFailure(to, target)) throw IoFailure(code);
    if (IsProtected(ParentOf(targetKey))) throw IoFailure(kAccessDenied);
    const auto existing = files.find(targetKey);
    if (existing != files.end() && existing->second.readOnly) throw IoFailure(kAccessDenied);
    if (IsOpen(targetKey)) throw IoFailure(share == ShareMode::None ? kSharingViolation : kAccessDenied);

    links.erase(targetKey);
    File file = std::move(files[sourceKey]);
    files.erase(sourceKey);
    file.path = target;
    files[targetKey] = std::move(file);
    moved.push_back(target);
}

}  // namespace quarnel
