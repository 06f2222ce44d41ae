// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/held_paths.h"

#include "base/error.h"
#include "base/paths.h"
#include "platform/file.h"
#include "platform/whole_file.h"

namespace quarnel::test {
namespace {

// Opens the folder part of `path` and passes the holder on to the caller. A folder that does not
// open raises kPathNotFound here, so callers get an open handle.
HeldFolder FolderOf(Platform& platform, const std::string& path) {
    HeldFolder folder(platform, platform.OpenFolder(FolderPart(path)));
    if (!folder.IsOpen()) throw IoFailure(kPathNotFound);
    return folder;
}

std::string NameOf(const std::string& path) { return path.substr(NameStart(path)); }

}  // namespace

FileHandle CreateNewAt(Platform& platform, const std::string& path, ShareMode share) {
    // The HeldFolder is a temporary that lives to the end of this statement, so the folder stays
    // held while the file is created.
    return platform.CreateNewIn(FolderOf(platform, path).Handle(), NameOf(path), share);
}

// FolderOf is not used here because `file` has to be discarded before the failure is raised.
void MoveIntoPlaceAt(Platform& platform, FileHandle file, const std::string& to, ShareMode share) {
    const HeldFolder folder(platform, platform.OpenFolder(FolderPart(to)));
    if (!folder.IsOpen()) {
        platform.Discard(file);
        throw IoFailure(kPathNotFound);
    }
    // As a file written whole finds its target: through the folder's names.
    const std::string found = ListedFolder(platform, folder.Handle(), FolderPart(to)).Find(NameOf(to));
    // A listed name is used as the listing spells it; a name the listing lacks is used as given.
    platform.MoveIntoPlaceIn(file, folder.Handle(), found.empty() ? NameOf(to) : found, share);
}

bool CreateFolderAt(Platform& platform, const std::string& path) {
    // With a separator left on the end, the name part would be empty.
    std::string trimmed = path;
    while (!trimmed.empty() && IsSeparator(trimmed.back())) trimmed.pop_back();
    const HeldFolder folder(platform, platform.OpenFolder(FolderPart(trimmed)));
    // A parent that cannot be opened gives false here, not an exception.
    return folder.IsOpen() && platform.CreateFolderIn(folder.Handle(), NameOf(trimmed));
}

}  // namespace quarnel::test
