// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/removal.h"

#include <algorithm>
#include <set>
#include <utility>

#include "app/elevated_process.h"
#include "app/program_arguments.h"
#include "base/error.h"
#include "base/paths.h"
#include "base/translatable.h"
#include "maplist/mod_strings.h"
#include "platform/file.h"

namespace quarnel {

namespace {

using Kind = RemovalItem::Kind;
using State = RemovalItem::State;

// Why a name stayed that was to go: what is there now.
State AfterRefusal(Platform& platform, FolderHandle folder, const std::string& name, State otherwise) {
    switch (platform.KindIn(folder, name)) {
    case EntryKind::Link: return State::Link;
    case EntryKind::Folder: return otherwise == State::Differs ? State::NotAFile : otherwise;
    case EntryKind::Missing: return otherwise == State::DeleteFailed ? State::Removed : otherwise;
    case EntryKind::File: break;
    }
    return otherwise;
}

// A folder's path as the run spells it: the maps folder's text, then `count`
// of the output's folders.
std::string TextOf(const EntryOutput& output, std::size_t count) {
    std::string text = output.maps;
    for (std::size_t i = 0; i < count; ++i) text += output.folders[i] + "\\";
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

State CompareToRun(Platform& platform, FolderHandle folder, const std::string& name, const std::uint8_t* data,
                   std::size_t count, std::uint64_t size, std::optional<ComparedFile>& compared) {
    switch (platform.KindIn(folder, name)) {
    case EntryKind::Missing: return State::Removed;
    case EntryKind::Link: return State::Link;
    case EntryKind::Folder: return State::NotAFile;
    case EntryKind::File: break;
    }
    ComparedFile file;
    switch (CompareFileIn(platform, folder, name, data, count, size, file)) {
    case FileComparison::Same: compared = std::move(file); return State::Removable;
    case FileComparison::Differs: compared = std::move(file); return State::Differs;
    case FileComparison::InUse: return State::InUse;
    case FileComparison::Unreadable: break;
    }
    return State::Unreadable;
}

// A file already gone when its turn came is what the player asked for; one
// that is no longer the file compared, or no longer holds what it held, was
// changed or put there since.
State DeleteIfUnchanged(Platform& platform, FolderHandle folder, const std::string& name,
                        const ComparedFile* compared) {
    std::optional<ExpectedFile> expected;
    if (compared != nullptr) expected = AsCompared(platform, *compared);
    switch (platform.RemoveFileIn(folder, name, expected ? &*expected : nullptr)) {
    case FileRemoval::Removed:
    case FileRemoval::Missing: return State::Removed;
    case FileRemoval::NotPlain: return AfterRefusal(platform, folder, name, State::Differs);
    case FileRemoval::InUse: return State::InUse;
    case FileRemoval::Failed: break;
    }
    return AfterRefusal(platform, folder, name, State::DeleteFailed);
}

Removal::Removal(Platform& platform, const std::string& archivePath, const std::string& mapsPath)
    : platform_(platform), folders_(platform) {
    Find(archivePath, mapsPath);
}

void Removal::Find(const std::string& archivePath, const std::string& mapsPath) {
    std::vector<EntryOutput> outputs;  // every file a run writes, the title list last
    {
        OutputWalk walk(platform_, archivePath);
        outcome_ = walk.Open();
        if (outcome_ != RunOutcome::Done) return;
        while (!walk.AtEnd()) {
            const WalkedEntry entry = walk.Next();
            // Where a run stops, nothing is taken back: the removal stops too.
            EntryOutput output = walk.OutputFor(entry, mapsPath);
            if (!output.written) continue;
            AddFile(Kind::OutputFile, output.path, folders_.Reach(output, output.folders.size(), false), output.name,
                    entry.Bytes(), entry.ByteCount(), entry.FileSize());
            outputs.push_back(std::move(output));
        }
        walk.Close();
    }
    // The archive's folder by its path, as the run writes the list there.
    EntryOutput list;
    list.maps = FolderPart(archivePath);
    list.name = kModStringsName;
    list.path = ModStringsPath(archivePath);
    const std::string text = ModStringsText();
    AddFile(Kind::TitleList, list.path, folders_.Reach(list, 0, false), list.name,
            reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), text.size());
    outputs.push_back(std::move(list));
    AddLeftovers(outputs);
    AddFolders(outputs);
}

void Removal::Add(const RemovalItem& item, Place place) {
    items_.push_back(item);
    if (place.folder != nullptr) {
        const auto [at, added] = goes_[place.folder].emplace(place.name, item.state == State::Removable);
        if (!added) at->second = at->second && item.state == State::Removable;
    }
    places_.push_back(std::move(place));
}

// Where entries lead to one file, the last one's comparison decides, as a
// run leaves its bytes there.
void Removal::AddFile(Kind kind, const std::string& path, const OutputFolders::Reached& folder,
                      const std::string& name, const std::uint8_t* data, std::size_t count, std::uint64_t size) {
    State state = State::Link;
    Place place{folder.folder, name, std::nullopt, nullptr};
    if (folder.folder == nullptr && folder.stop != EntryKind::Link) return;  // nothing there
    if (folder.folder != nullptr) {
        place.name = folder.folder->Find(name);
        if (place.name.empty()) return;
        state = CompareToRun(platform_, folder.folder->Handle(), place.name, data, count, size, place.compared);
        if (state == State::Removed) return;
    }
    // One file, one item: found by which file it is where it could be
    // opened, else by its name in its folder.
    // Appended rather than "#" + ..., which GCC 12 takes for an overlapping copy (-Wrestrict).
    const FileIdentity* identity = place.compared ? &place.compared->identity : nullptr;
    std::string key(1, identity ? '#' : '@');
    key += identity ? std::to_string(identity->volume) + ":" + std::to_string(identity->file)
           : folder.folder != nullptr ? folder.folder->Path() + place.name
                                      : path;
    const auto [at, added] = fileIndex_.emplace(key, items_.size());
    if (added) {
        Add({kind, path, state}, std::move(place));
    } else {
        items_[at->second].state = state;
        places_[at->second].compared = std::move(place.compared);
        if (place.folder != nullptr) goes_[place.folder][place.name] = state == State::Removable;
    }
}

// What killed runs left in every folder a run writes into, whether or not
// its file is there, but never a path that a run writes.
void Removal::AddLeftovers(const std::vector<EntryOutput>& outputs) {
    std::set<std::string> spared;
    for (const EntryOutput& output : outputs) spared.insert(PathKey(output.path));
    std::set<std::string> seen;
    for (const EntryOutput& output : outputs) {
        const OutputFolders::Reached folder = folders_.Reach(output, output.folders.size(), false);
        if (folder.folder == nullptr) continue;
        for (const std::string& name : folder.folder->LeftoversOf(output.name, spared)) {
            const std::string path = folder.folder->Path() + name;
            if (!seen.insert(PathKey(path)).second) continue;
            State state = State::Removable;
            switch (platform_.KindIn(folder.folder->Handle(), name)) {
            case EntryKind::Missing: continue;
            case EntryKind::Link: state = State::Link; break;
            case EntryKind::Folder: state = State::NotAFile; break;
            case EntryKind::File: break;
            }
            Add({Kind::Leftover, path, state}, {folder.folder, name, std::nullopt, nullptr});
        }
    }
}

// A folder would be empty when everything in it is a file or a folder that
// goes: the deepest folders are decided first, so a folder whose subfolders
// all go goes too. Folders of one depth are listed in the order of their
// names, one item for each held folder.
void Removal::AddFolders(const std::vector<EntryOutput>& outputs) {
    std::map<std::string, const EntryOutput*> byText;
    for (const EntryOutput& output : outputs)
        if (output.created > 0) byText.emplace(TextOf(output, output.created), &output);
    std::vector<const EntryOutput*> deepestFirst;
    for (const auto& [text, output] : byText) deepestFirst.push_back(output);
    std::stable_sort(deepestFirst.begin(), deepestFirst.end(),
                     [](const EntryOutput* a, const EntryOutput* b) { return a->created > b->created; });

    std::set<std::pair<const ListedFolder*, std::string>> listed;
    for (const EntryOutput* output : deepestFirst) {
        const OutputFolders::Reached above = folders_.Reach(*output, output->created - 1, false);
        if (above.folder == nullptr) continue;
        const std::string name = above.folder->Find(output->folders[output->created - 1]);
        if (name.empty() || !listed.emplace(above.folder, name).second) continue;
        State state = State::Link;
        HeldFolder* own = nullptr;
        switch (platform_.KindIn(above.folder->Handle(), name)) {
        case EntryKind::Missing:
        case EntryKind::File: continue;
        case EntryKind::Link: break;
        case EntryKind::Folder: {
            const OutputFolders::Reached folder = folders_.Reach(*output, output->created, false);
            if (folder.folder == nullptr) continue;
            own = folder.held;
            const std::vector<std::string> names = folder.folder->Names();
            const std::map<std::string, bool>& goes = goes_[folder.folder];
            state = std::all_of(names.begin(), names.end(),
                                [&goes](const std::string& inside) {
                                    const auto it = goes.find(inside);
                                    return it != goes.end() && it->second;
                                })
                        ? State::Removable
                        : State::HoldsOthers;
            break;
        }
        }
        Add({Kind::Folder, above.folder->Path() + name + "\\", state}, {above.folder, name, std::nullopt, own});
    }
}

// The title list in a folder that only an administrator may change.
State Removal::RemovedElevated(const Place& place, ElevatedStarter& elevated) {
    const int code = elevated.RunElevated(RemoveTitleListParameters(platform_.AbsolutePath(place.folder->Path())));
    if (platform_.KindIn(place.folder->Handle(), place.name) == EntryKind::Missing) return State::Removed;
    if (code == kCancelled) return State::Declined;
    if (code == kTitleListKept) return AfterRefusal(platform_, place.folder->Handle(), place.name, State::Differs);
    return State::DeleteFailed;
}

void Removal::CarryOut(ElevatedStarter* elevated) {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        RemovalItem& item = items_[i];
        const Place& place = places_[i];
        if (item.state != State::Removable) continue;
        const FolderHandle folder = place.folder->Handle();
        if (item.kind == Kind::Folder) {
            // Windows deletes a folder only once its last handle is closed.
            place.own->Close();
            item.state = platform_.RemoveEmptyFolderIn(folder, place.name)
                             ? State::Removed
                             : AfterRefusal(platform_, folder, place.name, State::DeleteFailed);
            continue;
        }
        item.state = DeleteIfUnchanged(platform_, folder, place.name, place.compared ? &*place.compared : nullptr);
        if (item.state == State::DeleteFailed && item.kind == Kind::TitleList && elevated != nullptr &&
            !platform_.IsElevated())
            item.state = RemovedElevated(place, *elevated);
    }
}

}  // namespace quarnel
