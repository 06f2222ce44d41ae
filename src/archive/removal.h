// The way back from a run: what a run over an archive writes, found again
// and deleted where it is still exactly what the run wrote.
//
// Only what a run writes is looked at: each entry's output file (for a name
// that a run writes, IsWrittenIntoMapsFolder, at the path MakeOutputName
// gives), the temporary files that killed runs left for those files, the
// folder level the run creates for each (never the maps folder itself), and
// mod.str beside the archive. A file goes only when it is a plain file that holds
// byte for byte what the run writes; a map the player edited, a link, a
// folder where a file would be, stay and are reported. No link is followed,
// at a file's name or at a folder between it and the maps folder: nothing
// is read through one, and nothing deleted. A folder goes only when it is
// then empty.
//
// The whole archive is read and every file compared before anything is
// deleted, so an archive that cannot be read changes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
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
    enum class State {
        Removable,  // what a run writes (a folder: one that would be empty)
        Removed,
        Differs,   // kept: not what a run writes
        NotPlain,  // kept: a link, or not a file (not a folder, for a Folder)
        Refused,   // kept: unreadable or in use; a folder that holds what no run writes
    };
    Kind kind;
    std::string path;
    State state;
};

class Removal {
public:
    // Reads the archive as a run does and finds on disk what such a run
    // writes into `mapsPath`; deletes nothing. Raises, as a run does, for an
    // archive that cannot be read whole.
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
    void AddFolders(const std::vector<std::string>& folders);
    bool BehindALink(const std::string& path);

    Platform& platform_;
    RunOutcome outcome_ = RunOutcome::Done;
    std::vector<RemovalItem> items_;
    std::map<std::string, std::size_t> fileIndex_;  // the file items by Key(path)
    std::string mapsKey_;                            // the maps folder, as Key() gives it
};

}  // namespace quarnel
