// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The folders a run writes into, and the removal takes back from, held while
// it lasts: the maps folder by its path for each text it is given (links on
// the way and at it are the player's setup), each level below it opened from
// the one above without following a link. Each is listed once (ListedFolder)
// and its names found through that list as Wine finds them, so one folder is
// held once, whichever spelling leads to it.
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

    // A folder on the way to an entry's file, held as long as the
    // OutputFolders; or where the way stopped, what stands there (Missing, a
    // File, a Link, or a Folder that would not open) and its path.
    struct Reached {
        ListedFolder* folder = nullptr;
        HeldFolder* held = nullptr;  // its handle, for a caller that must let go of it early
        EntryKind stop = EntryKind::Missing;
        std::string at;
    };

    // The folder `levels` levels below the maps folder on the way to
    // `output`'s file. With `create`, the one level the run creates
    // (EntryOutput::created) is made first where it is missing, relative to
    // its parent, and what became of that is not looked at.
    Reached Reach(const EntryOutput& output, std::size_t levels, bool create);
    // The folders held below the maps folders, and letting them go, to be
    // held again when they are reached again.
    std::size_t HeldBelowMaps() const { return heldBelow_; }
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
