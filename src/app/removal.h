// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The way back from a run: what the run's own walk (archive/output_walk.h)
// says a run writes, found again and deleted only where it is still a plain
// file holding exactly those bytes; a folder only when it is then empty.
// Everything is compared before anything is deleted, and each file once more
// through the handle that deletes it: the player may edit a map while the
// question is open.
//
// The maps folder and the archive's folder are reached by their paths, as a
// run reaches them, links and all: the player's setup. Below them no link is
// followed. Each file is compared and deleted through the folder held for it,
// and only while its name still leads to the file compared. Entries that
// reach one file compare the last of them. docs/linux.md has the whole story.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "archive/output_folders.h"
#include "archive/output_walk.h"
#include "platform/file.h"
#include "platform/platform.h"
#include "platform/whole_file.h"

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

// The compare-and-delete of one file `name` in a held folder, which the
// removal and the elevated mode for an administrator's title list share.
//
// What is there against what a run writes: `count` bytes and zeros behind
// them up to `size`. Removed where nothing is; Removable where it holds
// exactly that, and then `compared` tells which file it was and what it held
// (also for Differs); else why it stays.
RemovalItem::State CompareToRun(Platform& platform, FolderHandle folder, const std::string& name,
                                const std::uint8_t* data, std::size_t count, std::uint64_t size,
                                std::optional<ComparedFile>& compared);
// Deletes a file that CompareToRun found Removable, or without `compared` a
// leftover, and tells what became of it. A compared file goes only while the
// name leads to it and, read once more through the handle that deletes it,
// it still holds what it held; else it stays as Differs.
RemovalItem::State DeleteIfUnchanged(Platform& platform, FolderHandle folder, const std::string& name,
                                     const ComparedFile* compared);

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
    // what became of each: a file compared once more as it is deleted
    // (DeleteIfUnchanged), a folder once its own handle is let go of, so
    // that it is gone when this returns. Where the title list may not be
    // deleted and this process is not elevated, `elevated` (when given) runs
    // the elevated removal mode for its folder (elevated_modes.h), and the
    // list counts as removed once it is gone.
    void CarryOut(ElevatedStarter* elevated = nullptr);

private:
    // Where an item is: a name as its held folder lists it (no folder behind
    // a link); for a file that was compared, which file that was and what it
    // held; for a folder, its own handle. The held folder tells one folder
    // from another: each is held once, whatever spelling led to it
    // (output_folders.h).
    struct Place {
        const ListedFolder* folder = nullptr;
        std::string name;
        std::optional<ComparedFile> compared;
        HeldFolder* own = nullptr;
    };
    // Whether each name in a held folder goes, as far as the items know.
    using Goes = std::map<const ListedFolder*, std::map<std::string, bool>>;

    void Find(const std::string& archivePath, const std::string& mapsPath);
    void AddFile(RemovalItem::Kind kind, const std::string& path, const OutputFolders::Reached& folder,
                 const std::string& name, const std::uint8_t* data, std::size_t count, std::uint64_t size);
    void AddLeftovers(const std::vector<EntryOutput>& outputs);
    void AddFolders(const std::vector<EntryOutput>& outputs);
    void Add(const RemovalItem& item, Place place);
    RemovalItem::State RemovedElevated(const Place& place, ElevatedStarter& elevated);

    Platform& platform_;
    OutputFolders folders_;
    RunOutcome outcome_ = RunOutcome::Done;
    std::vector<RemovalItem> items_;
    std::vector<Place> places_;                     // one for each item
    std::map<std::string, std::size_t> fileIndex_;  // the file items by the file they reach
    Goes goes_;
};

}  // namespace quarnel
