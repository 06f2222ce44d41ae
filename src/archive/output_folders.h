// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The folders a run writes into, held as long as it lasts, so that nothing
// below the maps folder is reached through a link: the maps folder opened by
// its path (links on the way and at it are the player's setup), one for each
// text the run is given, and each level below it opened from the one above
// without following a link. Each is listed once (ListedFolder), and its names
// are found through that list, as Windows and Wine find them; so one folder
// is held once, whichever spelling leads to it. The run and the removal reach
// an entry's folder alike.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "archive/output_walk.h"
#include "platform/file.h"
#include "platform/platform.h"
#include "platform/whole_file.h"

namespace quarnel {

class OutputFolders {
public:
    explicit OutputFolders(Platform& platform) : platform_(platform) {}

    // A folder on the way to an entry's file, or where the way stopped.
    struct Reached {
        ListedFolder* folder = nullptr;  // held, as long as the OutputFolders
        // Where it is null: what stands at the level where the way stopped
        // (Missing, a File, a Link, or a Folder that would not open), and
        // that level's path.
        EntryKind stop = EntryKind::Missing;
        std::string at;
    };

    // The folder `levels` levels below the maps folder on the way to
    // `output`'s file. With `create`, the one level the run creates
    // (EntryOutput::created) is made first where it is missing, relative to
    // its parent, and what became of that is not looked at.
    Reached Reach(const EntryOutput& output, std::size_t levels, bool create);
    // How many folders below the maps folders are held.
    std::size_t HeldBelowMaps() const { return heldBelow_; }
    // Lets them go, to be held again when they are reached again.
    void ReleaseBelowMaps();

private:
    struct Level {
        Level(Platform& platform, FolderHandle handle, std::string path)
            : held(platform, handle), listed(platform, handle, std::move(path)) {}
        HeldFolder held;
        ListedFolder listed;
        std::map<std::string, std::unique_ptr<Level>> below;  // by name as the folder lists it
    };

    Platform& platform_;
    std::map<std::string, std::unique_ptr<Level>> maps_;  // by the maps folder's text
    std::size_t heldBelow_ = 0;
};

}  // namespace quarnel
