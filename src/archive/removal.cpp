#include "archive/removal.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "archive/big4_reader.h"
#include "archive/output_name.h"
#include "archive/unpack.h"
#include "maplist/mod_strings.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/unicode.h"
#include "platform/whole_file.h"
#include "refpack/refpack.h"

namespace quarnel {

namespace {

using Kind = RemovalItem::Kind;
using State = RemovalItem::State;

std::string Trimmed(std::string path) {
    while (!path.empty() && IsSeparator(path.back())) path.pop_back();
    return path;
}

}  // namespace

Removal::Removal(Platform& platform, const std::string& archivePath, const std::string& mapsPath)
    : platform_(platform) {
    // As after a run, the entries' buffers go back to the system at the end.
    struct KeptPagesReturn {
        Platform& platform;
        ~KeptPagesReturn() { platform.ReleaseKeptPages(); }
    } keptPagesReturn{platform_};
    Find(archivePath, mapsPath);
}

void Removal::Find(const std::string& archivePath, const std::string& mapsPath) {
    if (!platform_.FileExists(archivePath)) {
        outcome_ = RunOutcome::ArchiveNotFound;
        return;
    }
    Big4Reader reader(platform_);
    if (!reader.OpenArchive(archivePath)) {
        reader.CloseArchive();
        outcome_ = RunOutcome::NotBig4;
        return;
    }
    const std::uint32_t count = reader.ReadArchiveHeader().FileCount;
    mapsKey_ = PathKey(mapsPath);
    std::vector<std::string> folders;
    std::set<std::string> outputs;  // every path a run writes, by PathKey: compared as outputs, never leftovers
    for (std::uint32_t index = 0; index < count; ++index) {
        ArchivedFile record;
        PageBuffer stored = reader.ReadArchivedFile(record);
        record.USize = RefPackUnpackedSize(stored.data(), record.Size);
        const std::string name = reader.EntryName();
        const PageBuffer unpacked = Unpack(platform_, record, name, stored);
        // A run skips such a name, and stops at a path over the limit before
        // it writes anything for it.
        if (!IsWrittenIntoMapsFolder(name)) continue;
        const std::string path = MakeOutputName(name, mapsPath);
        if (Utf16Length(path) > kMaxPathLength) continue;
        outputs.insert(PathKey(path));
        AddFile(Kind::OutputFile, path, OutputBytes(record, stored, unpacked),
                static_cast<std::size_t>(OutputSize(record)));
        const std::string folder = FolderPart(path);
        if (!PathKey(folder).empty() && PathKey(folder) != mapsKey_) folders.push_back(folder);
    }
    reader.CloseArchive();

    const std::string list = ModStringsText();
    AddFile(Kind::TitleList, ModStringsPath(archivePath), reinterpret_cast<const std::uint8_t*>(list.data()),
            list.size());

    const std::size_t files = items_.size();
    std::map<std::string, bool> seen;
    for (std::size_t i = 0; i < files; ++i) {
        if (items_[i].state == State::NotPlain && BehindALink(items_[i].path)) continue;
        for (const std::string& leftover : LeftoversFor(platform_, items_[i].path, outputs)) {
            if (!seen.emplace(PathKey(leftover), true).second) continue;
            const State state = platform_.IsLink(leftover) ? State::NotPlain : State::Removable;
            items_.push_back({Kind::Leftover, leftover, state});
        }
    }
    AddFolders(folders);
}

// Whether a folder between the maps folder and the path is a link: what is
// below it is somewhere else, and is not looked at.
bool Removal::BehindALink(const std::string& path) {
    std::string folder = path;
    for (;;) {
        const std::string parent = Trimmed(FolderPart(Trimmed(folder)));
        if (parent.empty() || parent == Trimmed(folder) || PathKey(parent) == mapsKey_) return false;
        if (platform_.IsLink(parent)) return true;
        folder = parent;
    }
}

// The last entry with a path decides, as in a run, where it is written last.
void Removal::AddFile(Kind kind, const std::string& path, const std::uint8_t* data, std::size_t size) {
    State state;
    if (BehindALink(path) || platform_.IsLink(path) || platform_.FolderExists(path)) {
        state = State::NotPlain;
    } else if (platform_.FileExists(path)) {
        const std::optional<bool> holds = FileHolds(platform_, path, data, size);
        state = !holds ? State::Refused : *holds ? State::Removable : State::Differs;
    } else {
        return;  // nothing there
    }
    const auto [at, added] = fileIndex_.emplace(PathKey(path), items_.size());
    if (added) {
        items_.push_back({kind, path, state});
    } else {
        items_[at->second].state = state;
    }
}

// A folder would be empty when everything in it is a file or a folder that
// goes: the deepest folders are decided first, so a folder whose subfolders
// all go goes too. Folders of one depth are listed in the order of their names.
void Removal::AddFolders(const std::vector<std::string>& folders) {
    std::map<std::string, std::string> byKey;
    for (const std::string& folder : folders) byKey.emplace(PathKey(folder), folder);
    std::vector<std::string> deepestFirst;
    for (const auto& [key, folder] : byKey) deepestFirst.push_back(folder);
    const auto depth = [](const std::string& folder) {
        const std::string key = PathKey(folder);
        return std::count(key.begin(), key.end(), '\\');
    };
    std::stable_sort(deepestFirst.begin(), deepestFirst.end(),
                     [&depth](const std::string& a, const std::string& b) { return depth(a) > depth(b); });

    std::map<std::string, bool> goes;
    for (const RemovalItem& item : items_) goes[PathKey(item.path)] = item.state == State::Removable;
    for (const std::string& folder : deepestFirst) {
        if (BehindALink(folder)) continue;
        if (platform_.IsLink(folder)) {
            items_.push_back({Kind::Folder, folder, State::NotPlain});
            continue;
        }
        if (!platform_.FolderExists(folder)) continue;
        bool empties = true;
        for (const std::string& name : platform_.NamesIn(folder, "")) {
            const auto it = goes.find(PathKey(folder) + "\\" + PathKey(name));
            empties = empties && it != goes.end() && it->second;
        }
        goes[PathKey(folder)] = empties;
        items_.push_back({Kind::Folder, folder, empties ? State::Removable : State::Refused});
    }
}

void Removal::CarryOut() {
    for (RemovalItem& item : items_) {
        if (item.state != State::Removable) continue;
        const bool removed = item.kind == Kind::Folder ? platform_.RemoveEmptyFolder(item.path)
                                                       : platform_.RemovePlainFile(item.path);
        item.state = removed ? State::Removed : State::Refused;
    }
}

}  // namespace quarnel
