// The way back from a run: what a run over an archive writes, found again
// and deleted where it is still exactly what the run wrote.
//
// Only what a run writes is looked at, as the run's own walk over the archive
// gives it (archive/output_walk.h): each written entry's output file, the
// temporary files that killed runs left for those files, the folder level
// the run creates for each (never the maps folder itself), and mod.str
// beside the archive. A file goes only when it is a plain file that holds
// byte for byte what the run writes; a map the player edited, a link, a
// folder where a file would be, stay and are reported. No link is followed,
// at a file's name or at a folder between it and the maps folder: nothing
// is read through one, and nothing deleted. A folder goes only when it is
// then empty.
//
// The whole archive is read and every file compared before anything is
// deleted, so an archive that cannot be read, or one that a run would stop
// at, changes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "archive/extraction_run.h"
#include "platform/platform.h"

namespace quarnel {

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
    };
    Kind kind;
    std::string path;
    State state;
};

class Removal {
public:
    // Reads the archive as a run does and finds on disk what such a run
    // writes into `mapsPath`; deletes nothing. Raises, as a run does, for an
    // archive that cannot be read whole, and for an entry whose output path
    // is over the limit, where a run stops.
    Removal(Platform& platform, const std::string& archivePath, const std::string& mapsPath);

    // ArchiveNotFound and NotBig4 as a run gives them, with no items; Done
    // otherwise.
    RunOutcome Outcome() const { return outcome_; }
    // Output files and the title list first, then leftovers, then folders
    // from the deepest up.
    const std::vector<RemovalItem>& Items() const { return items_; }

    // Deletes every Removable item, in the order of Items(), and records
    // what became of each.
    void CarryOut();

private:
    void Find(const std::string& archivePath, const std::string& mapsPath);
    void AddFile(RemovalItem::Kind kind, const std::string& path, const std::uint8_t* data, std::size_t size);
    void AddLeftovers(const std::set<std::string>& outputs);
    void AddFolders(const std::vector<std::string>& folders);
    bool BehindALink(const std::string& path);

    Platform& platform_;
    RunOutcome outcome_ = RunOutcome::Done;
    std::vector<RemovalItem> items_;
    std::map<std::string, std::size_t> fileIndex_;  // the file items by PathKey
    std::string mapsKey_;                            // the maps folder's PathKey
};

}  // namespace quarnel
