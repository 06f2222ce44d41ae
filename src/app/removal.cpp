// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/removal.h"

#include <algorithm>

#include "app/title_list_step.h"
#include "archive/big4_reader.h"
#include "archive/output_walk.h"
#include "base/error.h"
#include "base/paths.h"
#include "base/translatable.h"
#include "maplist/mod_strings.h"
#include "platform/file.h"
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

// The parts of a relative path, at either separator.
std::vector<std::string> Parts(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at = 0; at <= path.size(); ++at) {
        if (at < path.size() && !IsSeparator(path[at])) continue;
        if (at > start) parts.emplace_back(path.substr(start, at - start));
        start = at + 1;
    }
    return parts;
}

// A folder's path as the run spells it: the root, then `count` parts.
std::string TextOf(const std::string& root, const std::vector<std::string>& parts, std::size_t count) {
    std::string text = root;
    for (std::size_t i = 0; i < count; ++i) text += parts[i] + "\\";
    return text;
}

}  // namespace

// Translators: why an item of the removal stays, shown below its path.
const char* KeptReason(State state) {
    switch (state) {
    case State::Removable:
    case State::Removed: break;
    case State::Differs: return N_("differs from what Quarnel writes");
    case State::Link: return N_("a link, or reached through one; not followed");
    case State::NotAFile: return N_("a folder where Quarnel writes a file");
    case State::InUse: return N_("in use by another program");
    case State::Unreadable: return N_("could not be read");
    case State::HoldsOthers: return N_("holds files that stay");
    case State::DeleteFailed: return N_("could not be deleted");
    case State::Declined: return N_("needs an administrator's rights; the prompt was declined");
    }
    return nullptr;
}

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
    // An output path is the maps folder's text, renamed as the rest is, then
    // the entry's parts: the renaming keeps every separator where it is.
    std::string mapsText = mapsPath;
    if (!mapsText.empty() && mapsText.back() != '\\') mapsText += '\\';
    const auto mapsDepth = std::count_if(mapsText.begin(), mapsText.end(), IsSeparator);

    std::map<std::string, std::pair<std::string, std::vector<std::string>>> folders;  // by PathKey: root, parts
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
            std::size_t cut = 0;
            for (auto level = mapsDepth; level > 0; --level) cut = output.path.find_first_of("\\/", cut) + 1;
            const std::string root = output.path.substr(0, cut);
            const std::vector<std::string> parts = Parts(std::string_view(output.path).substr(cut));
            if (parts.empty()) continue;
            const std::size_t depth = parts.size() - 1;
            AddFile(Kind::OutputFile, output.path, Descend(root, parts, depth), TextOf(root, parts, depth),
                    parts.back(), entry.Bytes(), entry.ByteCount(), entry.FileSize());
            // The one folder level the run creates: FolderPart's, which a "/"
            // in a name does not end.
            const std::string runFolder = FolderPart(output.path);
            std::vector<std::string> folderParts = Parts(std::string_view(runFolder).substr(cut));
            if (!folderParts.empty()) {
                std::string key = PathKey(TextOf(root, folderParts, folderParts.size()));
                folders.emplace(std::move(key), std::pair(root, std::move(folderParts)));
            }
        }
    }
    reader.CloseArchive();

    const std::string list = ModStringsText();
    const std::string folder = FolderPart(archivePath);
    const std::string parent = FolderPart(Trimmed(folder));
    const std::string name = Trimmed(folder).substr(parent.size());
    const std::vector<std::string> data{name};
    // The archive's own folder is reached from the one above it, so that a
    // link at it is not followed; where the path names no folder above it
    // (the current one, a root), by its own path.
    const bool fromAbove = !name.empty() && name != "." && name != "..";
    const Reached archiveFolder = fromAbove ? Descend(parent, data, 1) : Descend(folder, data, 0);
    AddFile(Kind::TitleList, ModStringsPath(archivePath), archiveFolder, fromAbove ? TextOf(parent, data, 1) : folder,
            std::string(kModStringsName), reinterpret_cast<const std::uint8_t*>(list.data()), list.size(), list.size());
    AddLeftovers(outputs);
    AddFolders(folders);
}

Removal::Reached Removal::Hold(const std::string& text, FolderHandle handle) {
    if (handle != kNoFolder) held_.emplace_back(platform_, handle);
    return reached_[text] = Reached{handle, false};
}

// The folder `count` parts below `root`, each opened from the one above it
// and held; `root` itself by its path, links and all.
Removal::Reached Removal::Descend(const std::string& root, const std::vector<std::string>& parts, std::size_t count) {
    const std::string text = TextOf(root, parts, count);
    if (const auto known = reached_.find(text); known != reached_.end()) return known->second;
    if (count == 0) return Hold(text, platform_.OpenFolder(root));
    const Reached above = Descend(root, parts, count - 1);
    if (above.link || above.folder == kNoFolder) return reached_[text] = above;
    if (platform_.KindIn(above.folder, parts[count - 1]) == EntryKind::Link) {
        return reached_[text] = Reached{kNoFolder, true};
    }
    return Hold(text, platform_.OpenSubfolder(above.folder, parts[count - 1]));
}

// Where entries lead to one file, the last one's comparison decides, as a
// run leaves its bytes there.
void Removal::AddFile(Kind kind, const std::string& path, const Reached& folder, const std::string& folderText,
                      const std::string& name, const std::uint8_t* data, std::size_t count, std::uint64_t size) {
    State state = State::Link;
    std::optional<FileIdentity> identity;
    if (!folder.link) {
        if (folder.folder == kNoFolder) return;  // nothing there
        switch (platform_.KindIn(folder.folder, name)) {
        case EntryKind::Missing: return;
        case EntryKind::Link: break;
        case EntryKind::Folder: state = State::NotAFile; break;
        case EntryKind::File: {
            FileIdentity compared;
            const FileComparison comparison =
                CompareFileIn(platform_, folder.folder, name, data, count, size, compared);
            state = StateOf(comparison);
            if (comparison == FileComparison::Same || comparison == FileComparison::Differs) identity = compared;
            break;
        }
        }
    }
    // One file, one item: found by which file it is where it could be
    // opened, else by its name in its folder.
    // Appended rather than "#" + ..., which GCC 12 takes for an overlapping copy (-Wrestrict).
    std::string key(1, identity ? '#' : '@');
    key += identity ? std::to_string(identity->volume) + ":" + std::to_string(identity->file) : folderText + name;
    const auto [at, added] = fileIndex_.emplace(key, items_.size());
    if (added) {
        items_.push_back({kind, path, state});
        places_.push_back({folder.folder, folderText, name, identity});
    } else {
        items_[at->second].state = state;
        places_[at->second].identity = identity;
    }
}

// What killed runs left for each file, but never a path that a run writes.
void Removal::AddLeftovers(const std::set<std::string>& outputs) {
    const std::size_t files = items_.size();
    std::set<std::string> seen;
    for (std::size_t i = 0; i < files; ++i) {
        const Place place = places_[i];
        if (place.folder == kNoFolder) continue;  // behind a link
        const std::string folderPath = items_[i].path.substr(0, items_[i].path.size() - place.name.size());
        for (const std::string& name : LeftoversFor(platform_, place.folder, items_[i].path, outputs)) {
            const std::string path = folderPath + name;
            if (!seen.insert(PathKey(path)).second) continue;
            State state = State::Removable;
            switch (platform_.KindIn(place.folder, name)) {
            case EntryKind::Missing: continue;
            case EntryKind::Link: state = State::Link; break;
            case EntryKind::Folder: state = State::NotAFile; break;
            case EntryKind::File: break;
            }
            items_.push_back({Kind::Leftover, path, state});
            places_.push_back({place.folder, place.folderText, name, std::nullopt});
        }
    }
}

// Whether everything in the folder goes: each name in it is reached by an
// item, and each item that reaches it goes.
bool Removal::Empties(const Place& folder, const std::vector<bool>& goes) {
    const std::string text = folder.folderText + folder.name + "\\";
    const std::vector<std::string> names = platform_.NamesIn(reached_.at(text).folder, "");
    std::map<std::string, bool> reached;  // by the name each item leads to
    for (std::size_t i = 0; i < goes.size(); ++i) {
        if (places_[i].folderText != text) continue;
        const std::string name = MatchingName(places_[i].name, names);
        if (name.empty()) continue;
        const auto [at, added] = reached.emplace(name, goes[i]);
        if (!added) at->second = at->second && goes[i];
    }
    return std::all_of(names.begin(), names.end(), [&reached](const std::string& name) {
        const auto it = reached.find(name);
        return it != reached.end() && it->second;
    });
}

// A folder would be empty when everything in it is a file or a folder that
// goes: the deepest folders are decided first, so a folder whose subfolders
// all go goes too. Folders of one depth are listed in the order of their names.
void Removal::AddFolders(const std::map<std::string, std::pair<std::string, std::vector<std::string>>>& folders) {
    std::vector<const std::pair<std::string, std::vector<std::string>>*> deepestFirst;
    for (const auto& [key, folder] : folders) deepestFirst.push_back(&folder);
    std::stable_sort(deepestFirst.begin(), deepestFirst.end(),
                     [](const auto* a, const auto* b) { return a->second.size() > b->second.size(); });

    std::vector<bool> goes;
    for (const RemovalItem& item : items_) goes.push_back(item.state == State::Removable);
    for (const auto* folder : deepestFirst) {
        const auto& [root, parts] = *folder;
        const std::size_t depth = parts.size() - 1;
        const Reached above = Descend(root, parts, depth);
        if (above.link || above.folder == kNoFolder) continue;
        const Place place{above.folder, TextOf(root, parts, depth), parts.back(), std::nullopt};
        const std::string path = TextOf(root, parts, parts.size());
        State state = State::Link;
        switch (platform_.KindIn(above.folder, parts.back())) {
        case EntryKind::Missing:
        case EntryKind::File: continue;
        case EntryKind::Link: break;
        case EntryKind::Folder:
            if (Descend(root, parts, parts.size()).folder == kNoFolder) continue;
            state = Empties(place, goes) ? State::Removable : State::HoldsOthers;
            break;
        }
        items_.push_back({Kind::Folder, path, state});
        places_.push_back(place);
        goes.push_back(state == State::Removable);
    }
}

// Why a name stayed that was to go: what is there now.
State Removal::AfterRefusal(const Place& place, State otherwise) {
    switch (platform_.KindIn(place.folder, place.name)) {
    case EntryKind::Link: return State::Link;
    case EntryKind::Folder: return otherwise == State::Differs ? State::NotAFile : otherwise;
    case EntryKind::Missing: return otherwise == State::DeleteFailed ? State::Removed : otherwise;
    case EntryKind::File: break;
    }
    return otherwise;
}

// mod.str in a folder that only an administrator may change.
State Removal::RemovedElevated(const Place& place, ElevatedStarter& elevated) {
    const int code = elevated.RunElevated(RemoveTitleListParameters(platform_.AbsolutePath(place.folderText)));
    if (platform_.KindIn(place.folder, place.name) == EntryKind::Missing) return State::Removed;
    if (code == kCancelled) return State::Declined;
    if (code == kTitleListKept) return AfterRefusal(place, State::Differs);
    return State::DeleteFailed;
}

void Removal::CarryOut(ElevatedStarter* elevated) {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        RemovalItem& item = items_[i];
        const Place& place = places_[i];
        if (item.state != State::Removable) continue;
        if (item.kind == Kind::Folder) {
            item.state = platform_.RemoveEmptyFolderIn(place.folder, place.name)
                             ? State::Removed
                             : AfterRefusal(place, State::DeleteFailed);
            continue;
        }
        // A file already gone when its turn came is what the player asked
        // for; one that is no longer the file compared was put there since.
        switch (platform_.RemoveFileIn(place.folder, place.name, place.identity ? &*place.identity : nullptr)) {
        case FileRemoval::Removed:
        case FileRemoval::Missing: item.state = State::Removed; break;
        case FileRemoval::NotPlain: item.state = AfterRefusal(place, State::Differs); break;
        case FileRemoval::InUse: item.state = State::InUse; break;
        case FileRemoval::Failed:
            item.state = item.kind == Kind::TitleList && elevated != nullptr && !platform_.IsElevated()
                             ? RemovedElevated(place, *elevated)
                             : State::DeleteFailed;
            break;
        }
    }
}

}  // namespace quarnel
