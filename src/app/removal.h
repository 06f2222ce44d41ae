// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The way back from a run: what the run's own walk (archive/output_walk.h)
// says a run writes, found again and deleted only where it is still a plain
// file holding exactly those bytes; a folder only when it is then empty.
// Everything is compared before anything is deleted.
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
    // Where an item is: a name as its held folder lists it (no folder behind
    // a link), and for a file that was compared, which file that was. The
    // held folder tells one folder from another: each is held once, whatever
    // spelling led to it (output_folders.h).
    struct Place {
        const ListedFolder* folder = nullptr;
        std::string name;
        std::optional<FileIdentity> identity;
    };
    // Whether each name in a held folder goes, as far as the items know.
    using Goes = std::map<const ListedFolder*, std::map<std::string, bool>>;

    void Find(const std::string& archivePath, const std::string& mapsPath);
    void AddFile(RemovalItem::Kind kind, const std::string& path, const OutputFolders::Reached& folder,
                 const std::string& name, const std::uint8_t* data, std::size_t count, std::uint64_t size);
    void AddLeftovers(const std::vector<EntryOutput>& outputs);
    void AddFolders(const std::vector<EntryOutput>& outputs);
    void Add(const RemovalItem& item, const Place& place);
    RemovalItem::State AfterRefusal(const Place& place, RemovalItem::State otherwise);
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
