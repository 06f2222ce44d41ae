// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The way back from a run: what the run's own walk (archive/output_walk.h)
// says a run writes, found again and deleted only where it is still a plain
// file holding exactly those bytes; a folder only when it is then empty.
// Everything is compared before anything is deleted.
//
// Links above the maps folder and above the archive's folder are the player's
// setup and followed; below them none is. Each file is compared and deleted
// through the folder held for it, and only while its name still leads to the
// file compared. Entries that reach one file compare the last of them.
// docs/linux.md has the whole story.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "archive/extraction_run.h"
#include "platform/file.h"
#include "platform/platform.h"

namespace quarnel {

class ElevatedStarter;

struct RemovalItem {
    enum class Kind {
        OutputFile,  // an entry's output file
        TitleList,   // mod.str
        Leftover,    // a temporary file a killed run left for one of them
        Folder,      // a folder the run creates
    };
    // One meaning each; every state but the first two keeps the item.
    enum class State {
        Removable,     // what a run writes (a folder: one that would then be empty), not deleted yet
        Removed,       // deleted, or found already gone when it was its turn
        Differs,       // a file that does not hold what a run writes
        Link,          // a link, or behind one between it and the maps folder: not followed
        NotAFile,      // a folder where a run writes a file
        InUse,         // another program holds the file
        Unreadable,    // the file could not be read to compare it
        HoldsOthers,   // a folder that holds what no run writes
        DeleteFailed,  // the deletion was refused for another reason (rights, a read-only file)
        Declined,      // mod.str needed an administrator's rights, and the elevation prompt was declined
    };
    Kind kind;
    std::string path;
    State state;
};

// Why an item stays, in the one wording that the window (translated) and
// quarnel-extract give; null for the two states in which it goes.
const char* KeptReason(RemovalItem::State state);

class Removal {
public:
    // Reads the archive as a run does and finds on disk what such a run
    // writes into `mapsPath`; deletes nothing. Raises, as a run does, for an
    // archive that cannot be read whole, and for an entry whose output path
    // is over the limit, where a run stops.
    Removal(Platform& platform, const std::string& archivePath, const std::string& mapsPath);
    Removal(const Removal&) = delete;
    Removal& operator=(const Removal&) = delete;

    // ArchiveNotFound and NotBig4 as a run gives them, with no items; Done
    // otherwise.
    RunOutcome Outcome() const { return outcome_; }
    // Output files and the title list first, then leftovers, then folders
    // from the deepest up.
    const std::vector<RemovalItem>& Items() const { return items_; }

    // Deletes every Removable item, in the order of Items(), and records
    // what became of each. Where mod.str may not be deleted and this process
    // is not elevated, `elevated` (when given) runs the elevated removal mode
    // for its folder (title_list_step.h), and mod.str counts as removed once
    // it is gone.
    void CarryOut(ElevatedStarter* elevated = nullptr);

private:
    // A folder below a held one, as reached from it: held, missing (or a
    // file), or a link somewhere on the way.
    struct Reached {
        FolderHandle folder = kNoFolder;
        bool link = false;
    };
    // Where an item is: a name in a held folder (kNoFolder behind a link),
    // and for a file that was compared, which file that was.
    struct Place {
        FolderHandle folder = kNoFolder;
        std::string folderText;  // the held folder's path, as the run spells it
        std::string name;
        std::optional<FileIdentity> identity;
    };

    void Find(const std::string& archivePath, const std::string& mapsPath);
    Reached Hold(const std::string& path, FolderHandle handle);
    Reached Descend(const std::string& root, const std::vector<std::string>& parts, std::size_t count);
    Reached ArchiveFolder(const std::string& archivePath);
    void AddFile(RemovalItem::Kind kind, const std::string& path, const Reached& folder, const std::string& folderText,
                 const std::string& name, const std::uint8_t* data, std::size_t count, std::uint64_t size);
    void AddLeftovers(const std::set<std::string>& outputs);
    void AddFolders(const std::map<std::string, std::pair<std::string, std::vector<std::string>>>& folders);
    bool Empties(const Place& folder, const std::vector<bool>& goes);
    RemovalItem::State AfterRefusal(const Place& place, RemovalItem::State otherwise);
    RemovalItem::State RemovedElevated(const Place& place, ElevatedStarter& elevated);

    Platform& platform_;
    RunOutcome outcome_ = RunOutcome::Done;
    std::vector<RemovalItem> items_;
    std::vector<Place> places_;                      // one for each item
    std::map<std::string, std::size_t> fileIndex_;  // the file items by the file they reach
    std::vector<HeldFolder> held_;
    std::map<std::string, Reached> reached_;  // by the folder's path as the run spells it
};

}  // namespace quarnel
