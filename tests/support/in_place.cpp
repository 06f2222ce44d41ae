// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/in_place.h"

#include "base/error.h"
#include "platform/memory_files.h"
#include "platform/memory_paths.h"

namespace quarnel::test {

FileHandle CreateInPlace(MemoryPlatform& platform, const std::string& path, ShareMode share) {
    MemoryFiles& files = platform.Files();
    const std::string canonical = platform.Canonical(path);
    const std::string key = memory::KeyOf(canonical);
    int code = files.OpenFailure(path, canonical);
    // Windows checks the rights before the other openers' sharing.
    if ((code == 0 || code == kSharingViolation) && files.IsProtected(memory::ParentOf(key))) code = kAccessDenied;
    if (code != 0) throw IoFailure(code);
    // Asking for no sharing fails while anyone else has the file open.
    if (share == ShareMode::None && files.IsOpen(key)) throw IoFailure(kSharingViolation);
    const auto existing = files.files.find(key);
    if (existing != files.files.end() && existing->second.readOnly) throw IoFailure(kAccessDenied);

    auto [it, added] = files.files.try_emplace(key, MemoryFiles::File{canonical, {}, false, files.NewFileId()});
    if (!added) it->second.bytes.clear();  // the name keeps its first letter case, as on Windows
    return files.Open(key, it->second.path, true, share == ShareMode::None);
}

}  // namespace quarnel::test
