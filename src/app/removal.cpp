#include "app/removal.h"

#include <algorithm>

#include "archive/big4_reader.h"
#include "archive/output_walk.h"
#include "maplist/mod_strings.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/whole_file.h"

namespace quarnel {

namespace {

using Kind = RemovalItem::Kind;
using State = RemovalItem::State;

std::string Trimmed(std::string path) {
    while (!path.empty() && IsSeparator(path.back())) path.pop_back();
    return path;
}

State StateOf(FileComparison comparison) {
    switch (comparison) {
    case FileComparison::Same: return State::Removable;
    case FileComparison::Differs: return State::Differs;
    case FileComparison::InUse: return State::InUse;
    case FileComparison::Unreadable: break;
    }
    return State::Unreadable;
}

// A file already gone when its turn came is what the player asked for. One
// that is no longer a plain file was put there since it was compared: as a
// link, a folder, or another file.
State StateOf(FileRemoval removal, Platform& platform, const std::string& path) {
    switch (removal) {
    case FileRemoval::Removed:
    case FileRemoval::Missing: return State::Removed;
    case FileRemoval::NotPlain:
        return platform.IsLink(path) ? State::Link : platform.FolderExists(path) ? State::NotAFile : State::Differs;
    case FileRemoval::InUse: return State::InUse;
    case FileRemoval::Failed: break;
    }
    return State::DeleteFailed;
}

}  // namespace

Removal::Removal(Platform& platform, const std::string& archivePath, const std::string& mapsPath)
    : platform_(platform) {
    Find(archivePath, mapsPath);
}

void Removal::Find(const std::string& archivePath, const std::string& mapsPath) {
    if (!platform_.FileExists(archivePath)) {
        outcome_ = RunOutcome::ArchiveNotFound;
        return;
    }
    Big4Reader reader(platform_);
    if (!Concerning(archivePath, [&] { return reader.OpenArchive(archivePath); })) {
        reader.CloseArchive();
        outcome_ = RunOutcome::NotBig4;
        return;
    }
    mapsKey_ = PathKey(mapsPath);
    std::vector<std::string> folders;
    std::set<std::string> outputs;  // every path a run writes: compared as an output, never a leftover
    {
        OutputWalk walk(platform_, reader,
                        Concerning(archivePath, [&] { return reader.ReadArchiveHeader().FileCount; }));
        while (!walk.AtEnd()) {
            const WalkedEntry entry = Concerning(archivePath, [&] { return walk.Next(); });
            const EntryOutput output = entry.OutputFor(mapsPath);
            // Where a run stops, nothing is taken back: the removal stops too.
            if (output.verdict == EntryOutput::Verdict::PathTooLong) throw PathTooLongError(entry.Name(), output.path);
            if (output.verdict != EntryOutput::Verdict::Written) continue;
            outputs.insert(PathKey(output.path));
            AddFile(Kind::OutputFile, output.path, entry.Bytes(), entry.ByteCount());
            const std::string folderKey = PathKey(FolderPart(output.path));
            if (!folderKey.empty() && folderKey != mapsKey_) folders.push_back(FolderPart(output.path));
        }
    }
    reader.CloseArchive();

    const std::string list = ModStringsText();
    AddFile(Kind::TitleList, ModStringsPath(archivePath), reinterpret_cast<const std::uint8_t*>(list.data()),
            list.size());
    AddLeftovers(outputs);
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
    if (BehindALink(path) || platform_.IsLink(path)) {
        state = State::Link;
    } else if (platform_.FolderExists(path)) {
        state = State::NotAFile;
    } else if (platform_.FileExists(path)) {
        state = StateOf(CompareFile(platform_, path, data, size));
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

// What killed runs left for each file, but never a path that a run writes.
void Removal::AddLeftovers(const std::set<std::string>& outputs) {
    const std::size_t files = items_.size();
    std::set<std::string> seen;
    for (std::size_t i = 0; i < files; ++i) {
        if (items_[i].state == State::Link && BehindALink(items_[i].path)) continue;
        for (const std::string& leftover : LeftoversFor(platform_, items_[i].path, outputs)) {
            if (!seen.insert(PathKey(leftover)).second) continue;
            items_.push_back({Kind::Leftover, leftover, platform_.IsLink(leftover) ? State::Link : State::Removable});
        }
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
            items_.push_back({Kind::Folder, folder, State::Link});
            continue;
        }
        if (!platform_.FolderExists(folder)) continue;
        bool empties = true;
        for (const std::string& name : platform_.NamesIn(folder, "")) {
            const auto it = goes.find(PathKey(folder) + "\\" + PathKey(name));
            empties = empties && it != goes.end() && it->second;
        }
        goes[PathKey(folder)] = empties;
        items_.push_back({Kind::Folder, folder, empties ? State::Removable : State::HoldsOthers});
    }
}

void Removal::CarryOut() {
    for (RemovalItem& item : items_) {
        if (item.state != State::Removable) continue;
        if (item.kind == Kind::Folder) {
            item.state = platform_.RemoveEmptyFolder(item.path) ? State::Removed : State::DeleteFailed;
        } else {
            item.state = StateOf(platform_.RemovePlainFile(item.path), platform_, item.path);
        }
    }
}

}  // namespace quarnel
