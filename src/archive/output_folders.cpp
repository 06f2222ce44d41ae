// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/output_folders.h"

#include "base/paths.h"

namespace quarnel {

// Walks down from the maps folder by `levels` names, opening a level on its first visit and
// reusing it on later ones; 0 levels gives the maps folder itself. A level that is missing or will
// not open ends the walk with a null `folder`.
OutputFolders::Reached OutputFolders::Reach(const EntryOutput& output, std::size_t levels, bool create) {
    std::unique_ptr<Level>& root = maps_[output.maps];
    if (!root) {
        FolderHandle handle = platform_.OpenFolder(output.maps);
        if (handle == kNoFolder && create && output.created == 0) {
            // The level the run creates is the maps folder itself: made in
            // the folder of its path, as the player named it.
            std::string maps = output.maps;
            while (!maps.empty() && IsSeparator(maps.back())) maps.pop_back();
            const HeldFolder parent(platform_, platform_.OpenFolder(FolderPart(maps)));
            if (parent.IsOpen() && platform_.CreateFolderIn(parent.Handle(), maps.substr(NameStart(maps))))
                handle = platform_.OpenFolder(output.maps);
        }
        if (handle == kNoFolder) {
            // The lookup at the top has already put an empty slot into the map. Left there, it
            // would be a null root for ReleaseBelowMaps to follow.
            maps_.erase(output.maps);
            return {.folder = nullptr, .stop = EntryKind::Missing, .at = output.maps};
        }
        root = std::make_unique<Level>(platform_, handle, output.maps);
    }
    Level* level = root.get();
    for (std::size_t i = 0; i < levels; ++i) {
        ListedFolder& parent = level->listed;
        const std::string& part = output.folders[i];
        std::string name = parent.Find(part);
        // With the folders a and b and a `created` of 2, only b may be made, at i = 1; a missing a
        // ends the walk as Missing.
        if (name.empty() && create && i + 1 == output.created && platform_.CreateFolderIn(parent.Handle(), part)) {
            // The parent's names were looked through before this folder existed, so it is added by
            // hand for later lookups to find.
            parent.Add(part);
            name = part;
        }
        if (name.empty()) return {.folder = nullptr, .stop = EntryKind::Missing, .at = parent.Path() + part};
        std::unique_ptr<Level>& child = level->below[name];
        if (!child) {
            const FolderHandle handle = platform_.OpenSubfolder(parent.Handle(), name);
            if (handle == kNoFolder) {
                level->below.erase(name);
                return {.folder = nullptr, .stop = platform_.KindIn(parent.Handle(), name), .at = parent.Path() + name};
            }
            child = std::make_unique<Level>(platform_, handle, parent.Path() + name + "\\");
            ++heldBelow_;
        }
        level = child.get();
    }
    return {.folder = &level->listed, .held = &level->held, .stop = EntryKind::Folder, .at = level->listed.Path()};
}

void OutputFolders::ReleaseBelowMaps() {
    // The maps folders stay open while every level under them goes, so a `folder` that Reach gave
    // for a deeper level must not be used after this.
    for (auto& [text, root] : maps_) root->below.clear();
    heldBelow_ = 0;
}

}  // namespace quarnel
