// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/memory_platform.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <type_traits>

#include "base/error.h"
#include "base/paths.h"
#include "base/unicode.h"
#include "platform/memory_files.h"
#include "platform/memory_paths.h"
#include "platform/page_allocator.h"

namespace quarnel {

using memory::IsDriveRoot;
using memory::KeyOf;
using memory::NameOf;
using memory::ParentOf;

namespace {

// What a fresh page buffer holds before its user writes it: anything but
// zero, so that a read of what was never written shows.
constexpr std::uint8_t kUnfilled = 0xA5;

// Page buffers from the heap, under a limit, by the reuse rule of every
// platform; an injected fault refuses fresh pages. A block that shrinks keeps
// its heap memory; only the count changes.
class FakePages final : public PageAllocator {
public:
    explicit FakePages(FaultTable& faults) : faults_(faults) {}
    ~FakePages() override { UnmapAll(); }

    std::uint64_t limit = 64ull << 20;
    std::uint64_t peak = 0;  // the most held at one time, in use and kept

protected:
    void* Map(std::uint64_t length) override {
        const std::uint64_t held = BytesInUse() + BytesKept();
        if (faults_.Fires(Op::AllocatePages, "") != nullptr || length > limit || held > limit - length) return nullptr;
        void* block = std::malloc(static_cast<std::size_t>(length));
        if (block == nullptr) return nullptr;
        peak = std::max(peak, held + length);
        return std::memset(block, kUnfilled, static_cast<std::size_t>(length));
    }
    void Shrink(void*, std::uint64_t, std::uint64_t) override {}
    void Unmap(void* base, std::uint64_t) override { std::free(base); }

private:
    FaultTable& faults_;
};

}  // namespace

struct MemoryPlatform::Impl {
    MemoryFiles files;
    FaultTable faults;
    std::string currentFolder = "C:\\work";
    std::map<std::string, std::int64_t> freeBytes;  // drive root key -> bytes
    FakePages pages{faults};
    bool elevated = false;
    std::string appData;
    std::map<std::string, std::map<std::string, MachineValue>> machine;  // upper-case keys and names
    std::vector<std::string> trace;
    std::vector<std::string> created;       // canonical paths passed to CreateNew, in call order
    std::vector<std::uint64_t> nextRandom;  // what RandomNumber answers first, in reverse order

    std::map<FolderHandle, std::string> held;  // held folders: handle -> key
    FolderHandle nextFolder = 1;

    // The canonical path that `path` reaches through the links on its way,
    // and through one at its name too when `followLast`. A loop of links
    // reaches the path where it stopped, where nothing is.
    std::string Reached(const std::string& path, bool followLast) const {
        std::string at = memory::Canonical(path, currentFolder);
        if (files.links.empty()) return at;
        for (int hops = 0; hops < 40; ++hops) {
            bool moved = false;
            for (std::size_t cut = at.find('\\', 3);; cut = at.find('\\', cut + 1)) {
                const std::size_t end = cut == std::string::npos ? at.size() : cut;
                if (end == at.size() && !followLast) break;
                const auto link = files.links.find(KeyOf(at.substr(0, end)));
                if (link != files.links.end()) {
                    at = memory::Canonical(link->second.target + at.substr(end), currentFolder);
                    moved = true;
                    break;
                }
                if (cut == std::string::npos) break;
            }
            if (!moved) return at;
        }
        return at;
    }

    // The key of `name` in a held folder; "" for a folder that is not held
    // or a name that is not one component.
    std::string KeyIn(FolderHandle folder, const std::string& name) const {
        const auto it = held.find(folder);
        if (it == held.end() || name.empty() || name == "." || name == ".." ||
            name.find_first_of("\\/") != std::string::npos)
            return "";
        return (IsDriveRoot(it->second) ? it->second : it->second + "\\") + KeyOf(name);
    }
    // KeyIn's key, or the failure of a call that must have one.
    std::string KeyOrRaise(FolderHandle folder, const std::string& name) const {
        std::string key = KeyIn(folder, name);
        if (key.empty()) throw IoFailure(held.count(folder) == 0 ? kPathNotFound : kInvalidName);
        return key;
    }
    // The canonical path of a name in a held folder, for faults to match.
    std::string PathIn(FolderHandle folder, const std::string& name) const {
        const auto it = files.folders.find(held.at(folder));
        const std::string base = it != files.folders.end() ? it->second : held.at(folder);
        return (IsDriveRoot(base) ? base : base + "\\") + name;
    }

    // Whether anything is in the folder `key`.
    bool HoldsAnything(const std::string& key) const {
        const auto below = [&key](const std::string& other) { return !IsDriveRoot(other) && ParentOf(other) == key; };
        for (const auto& [other, file] : files.files)
            if (below(other)) return true;
        for (const auto& [other, folder] : files.folders)
            if (below(other)) return true;
        for (const auto& [other, link] : files.links)
            if (below(other)) return true;
        return false;
    }

    // The names in the folder `key` that begin with `prefix`.
    std::vector<std::string> NamesBelow(const std::string& key, std::string_view prefix) const {
        std::vector<std::string> names;
        const auto collect = [&](const std::string& other, const std::string& path) {
            if (IsDriveRoot(other) || ParentOf(other) != key) return;
            const std::string name = NameOf(path);
            if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
        };
        for (const auto& [other, file] : files.files) collect(other, file.path);
        for (const auto& [other, path] : files.folders) collect(other, path);
        for (const auto& [other, link] : files.links) collect(other, link.path);
        return names;
    }

    MemoryFiles::File& FileAt(const std::string& canonical) {
        const auto it = files.files.find(KeyOf(canonical));
        if (it == files.files.end()) throw std::logic_error("MemoryPlatform: no file " + canonical);
        return it->second;
    }
};

MemoryPlatform::MemoryPlatform() : impl_(std::make_unique<Impl>()) { AddFolder("C:\\work\\"); }

MemoryPlatform::~MemoryPlatform() = default;

std::string MemoryPlatform::Canonical(const std::string& path) const {
    return memory::Canonical(path, impl_->currentFolder);
}

MemoryFiles& MemoryPlatform::Files() { return impl_->files; }

// --- Setting the scene -----------------------------------------------------

// Written in place, as a program writes a file: an existing file keeps its
// identity and the letter case of its name.
void MemoryPlatform::AddFile(const std::string& path, std::vector<std::uint8_t> bytes) {
    const std::string canonical = impl_->Reached(path, true);
    AddFolder(ParentOf(canonical));
    MemoryFiles& files = impl_->files;
    const auto [it, added] = files.files.try_emplace(KeyOf(canonical), MemoryFiles::File{canonical, {}});
    if (added) it->second.id = files.NewFileId();
    it->second.bytes = std::move(bytes);
    it->second.zeros = 0;
}

void MemoryPlatform::AddFile(const std::string& path, const std::string& text) {
    AddFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

void MemoryPlatform::AddFolder(const std::string& path) {
    // Each level down to the drive's root: "C:\a\b", "C:\a", "C:\".
    for (std::string level = impl_->Reached(path, true);; level = ParentOf(level)) {
        impl_->files.folders.emplace(KeyOf(level), level);
        if (IsDriveRoot(level)) break;
    }
}

void MemoryPlatform::AddLink(const std::string& path, const std::string& target) {
    const std::string canonical = impl_->Reached(path, false);
    if (impl_->files.folders.count(KeyOf(ParentOf(canonical))) == 0)
        throw std::logic_error("MemoryPlatform: no folder for the link " + canonical);
    impl_->files.links[KeyOf(canonical)] = MemoryFiles::Link{canonical, Canonical(target)};
}

void MemoryPlatform::DeleteEntry(const std::string& path) {
    const std::string key = KeyOf(impl_->Reached(path, false));
    impl_->files.files.erase(key);
    impl_->files.links.erase(key);
}

// Every key at or below `from` moves below `to`; held folders and open files
// go with their own, as a handle stays with its folder on every system.
void MemoryPlatform::MoveFolder(const std::string& from, const std::string& to) {
    const std::string source = impl_->Reached(from, false);
    const std::string target = impl_->Reached(to, false);
    const std::string sourceKey = KeyOf(source);
    const auto moved = [&](const std::string& key) -> std::optional<std::string> {
        if (key != sourceKey && !key.starts_with(sourceKey + "\\")) return std::nullopt;
        return KeyOf(target) + key.substr(sourceKey.size());
    };
    const auto renamed = [&](const std::string& path) { return target + path.substr(source.size()); };
    MemoryFiles& files = impl_->files;
    const auto rekey = [&](auto& map, auto rename) {
        std::remove_reference_t<decltype(map)> kept;
        for (auto& [key, value] : map) {
            const auto now = moved(key);
            if (now) rename(value);
            kept.emplace(now.value_or(key), std::move(value));
        }
        map = std::move(kept);
    };
    rekey(files.files, [&](MemoryFiles::File& file) { file.path = renamed(file.path); });
    rekey(files.folders, [&](std::string& path) { path = renamed(path); });
    rekey(files.links, [&](MemoryFiles::Link& link) { link.path = renamed(link.path); });
    for (auto& [handle, key] : impl_->held) key = moved(key).value_or(key);
    for (auto& [handle, open] : files.handles) open.key = moved(open.key).value_or(open.key);
}

void MemoryPlatform::SetCurrentFolder(const std::string& folder) {
    impl_->currentFolder = Canonical(folder);
    if (impl_->currentFolder.size() == 3) impl_->currentFolder.pop_back();  // "C:" + "\name"
}

void MemoryPlatform::SetFreeBytes(const std::string& driveRoot, std::int64_t bytes) {
    impl_->freeBytes[KeyOf(Canonical(driveRoot).substr(0, 3))] = bytes;
}

void MemoryPlatform::SetPageLimit(std::uint64_t bytes) { impl_->pages.limit = bytes; }
void MemoryPlatform::SetDiskCapacity(std::uint64_t bytes) { impl_->files.diskCapacity = bytes; }
void MemoryPlatform::SetAppDataFolder(const std::string& path) { impl_->appData = path; }

void MemoryPlatform::SetMachineKey(const std::string& key) { impl_->machine[KeyOf(key)]; }

void MemoryPlatform::SetMachineValue(const std::string& key, const std::string& name, const MachineValue& value) {
    impl_->machine[KeyOf(key)][KeyOf(name)] = value;
}

void MemoryPlatform::InjectFault(const Fault& fault) { impl_->faults.Add(fault); }

void MemoryPlatform::LockFile(const std::string& path) { impl_->files.locked.insert(KeyOf(Canonical(path))); }

void MemoryPlatform::ProtectFolder(const std::string& path) {
    impl_->files.protectedFolders.insert(KeyOf(Canonical(path)));
}

void MemoryPlatform::SetElevated(bool elevated) { impl_->elevated = elevated; }

void MemoryPlatform::SetNextRandomNumbers(std::vector<std::uint64_t> numbers) {
    impl_->nextRandom.assign(numbers.rbegin(), numbers.rend());
}

void MemoryPlatform::SetReadOnly(const std::string& path) {
    impl_->FileAt(Canonical(path)).readOnly = true;
}

// --- Looking at the outcome ------------------------------------------------

bool MemoryPlatform::HasFile(const std::string& path) const {
    return impl_->files.files.count(KeyOf(Canonical(path))) != 0;
}

bool MemoryPlatform::HasFolder(const std::string& path) const {
    return impl_->files.folders.count(KeyOf(Canonical(path))) != 0;
}

bool MemoryPlatform::HasLink(const std::string& path) const {
    return impl_->files.links.count(KeyOf(Canonical(path))) != 0;
}

std::size_t MemoryPlatform::HeldFolderCount() const { return impl_->held.size(); }

std::vector<std::uint8_t> MemoryPlatform::FileBytes(const std::string& path) const {
    const MemoryFiles::File& file = impl_->FileAt(Canonical(path));
    std::vector<std::uint8_t> bytes = file.bytes;
    bytes.resize(static_cast<std::size_t>(file.Size()));
    return bytes;
}

std::uint64_t MemoryPlatform::FileSize(const std::string& path) const { return impl_->FileAt(Canonical(path)).Size(); }

std::string MemoryPlatform::FileText(const std::string& path) const {
    const std::vector<std::uint8_t> bytes = FileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> MemoryPlatform::FilePaths() const {
    std::vector<std::string> paths;
    for (const auto& [key, file] : impl_->files.files) paths.push_back(file.path);
    return paths;
}

const std::vector<std::string>& MemoryPlatform::TraceLines() const { return impl_->trace; }
void MemoryPlatform::ClearTrace() { impl_->trace.clear(); }
std::size_t MemoryPlatform::OpenFileCount() const { return impl_->files.handles.size(); }
std::uint64_t MemoryPlatform::PagesInUse() const { return impl_->pages.BytesInUse(); }
std::uint64_t MemoryPlatform::PagesKept() const { return impl_->pages.BytesKept(); }
std::uint64_t MemoryPlatform::PeakPagesInUse() const { return impl_->pages.peak; }
const std::vector<std::string>& MemoryPlatform::CreatedPaths() const { return impl_->created; }
const std::vector<std::string>& MemoryPlatform::ReplacedPaths() const { return impl_->files.moved; }

// --- Files -----------------------------------------------------------------

FileHandle MemoryPlatform::OpenRead(const std::string& path) {
    const std::string canonical = impl_->Reached(path, true);
    const std::string key = KeyOf(canonical);
    if (const Fault* fault = impl_->faults.Fires(Op::OpenRead, canonical)) throw IoFailure(fault->code);
    if (const int code = impl_->files.OpenFailure(path, canonical)) throw IoFailure(code);
    const auto file = impl_->files.files.find(key);
    if (file == impl_->files.files.end()) throw IoFailure(kFileNotFound);
    return impl_->files.Open(key, file->second.path, false, false);
}

void MemoryPlatform::Read(FileHandle file, void* buffer, std::size_t count) {
    MemoryFiles::Handle& handle = impl_->files.HandleOf(file);
    const MemoryFiles::File& read = impl_->files.files[handle.key];

    std::size_t wanted = count;
    const Fault* fault = impl_->faults.Fires(Op::Read, handle.path);
    if (fault != nullptr && !fault->partial) throw IoFailure(fault->code);
    if (fault != nullptr) wanted = std::min(count, *fault->partial);

    const std::uint64_t available = handle.position < read.Size() ? read.Size() - handle.position : 0;
    const std::size_t moved = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, available));
    const std::size_t held = handle.position < read.bytes.size()
                                 ? std::min(moved, static_cast<std::size_t>(read.bytes.size() - handle.position))
                                 : 0;
    if (held > 0) std::memcpy(buffer, read.bytes.data() + handle.position, held);
    std::memset(static_cast<std::uint8_t*>(buffer) + held, 0, moved - held);
    handle.position += moved;

    if (fault != nullptr && fault->useCode) throw IoFailure(fault->code);
    if (moved < count) throw IoFailure(kIoReadBeyondEnd);
}

void MemoryPlatform::Write(FileHandle file, const void* buffer, std::size_t count) {
    MemoryFiles::Handle& handle = impl_->files.HandleOf(file);
    if (!handle.writable) throw IoFailure(kAccessDenied);  // a handle opened for reading only
    MemoryFiles::File& written = impl_->files.files[handle.key];
    std::vector<std::uint8_t>& bytes = written.bytes;

    std::size_t wanted = count;
    const Fault* fault = impl_->faults.Fires(Op::Write, handle.path);
    if (fault != nullptr && !fault->partial) throw IoFailure(fault->code);
    if (fault != nullptr) wanted = std::min(count, *fault->partial);

    // The furthest this file may reach with every other file's bytes kept.
    std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
    if (const auto capacity = impl_->files.diskCapacity) {
        const std::uint64_t others = impl_->files.BytesOnDisk() - written.Size();
        limit = *capacity > others ? *capacity - others : 0;
    }
    const std::uint64_t room = handle.position < limit ? limit - handle.position : 0;
    const std::size_t moved = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, room));
    if (moved > 0) {
        const std::uint64_t end = handle.position + moved;
        if (end > bytes.size()) {
            written.zeros = written.Size() > end ? written.Size() - end : 0;
            bytes.resize(static_cast<std::size_t>(end));  // a gap reads as zeros
        }
        std::memcpy(bytes.data() + handle.position, buffer, moved);
        handle.position = end;
    }

    if (fault != nullptr && fault->useCode) throw IoFailure(fault->code);
    if (moved < count) throw IoFailure(kIoDiskFull);
}

std::uint64_t MemoryPlatform::Size(FileHandle file) {
    const MemoryFiles::Handle& handle = impl_->files.HandleOf(file);
    if (const Fault* fault = impl_->faults.Fires(Op::Size, handle.path)) throw IoFailure(fault->code);
    return impl_->files.files[handle.key].Size();
}

void MemoryPlatform::SetSize(FileHandle file, std::uint64_t size) {
    MemoryFiles& files = impl_->files;
    const MemoryFiles::Handle& handle = files.HandleOf(file);
    if (!handle.writable) throw IoFailure(kAccessDenied);
    MemoryFiles::File& sized = files.files[handle.key];
    if (files.diskCapacity && size > sized.Size() && files.BytesOnDisk() - sized.Size() + size > *files.diskCapacity)
        throw IoFailure(kNoSpaceOnDisk);
    if (size < sized.bytes.size()) sized.bytes.resize(static_cast<std::size_t>(size));
    sized.zeros = size - sized.bytes.size();
}

void MemoryPlatform::Seek(FileHandle file, std::uint32_t position) {
    MemoryFiles::Handle& handle = impl_->files.HandleOf(file);
    if (const Fault* fault = impl_->faults.Fires(Op::Seek, handle.path)) throw IoFailure(fault->code);
    if (position >= kFirstUnreachablePosition) throw IoFailure(kIoNegativeSeek);
    handle.position = position;  // beyond the end is allowed, as on Windows
}

// A Close that fails leaves the file open, so a test can see what a failing
// close leaves behind.
void MemoryPlatform::Close(FileHandle file) {
    const MemoryFiles::Handle& handle = impl_->files.HandleOf(file);
    if (const Fault* fault = impl_->faults.Fires(Op::Close, handle.path)) throw IoFailure(fault->code);
    impl_->files.handles.erase(file);
}

FileHandle MemoryPlatform::CreateNewIn(FolderHandle folder, const std::string& name, ShareMode share) {
    MemoryFiles& files = impl_->files;
    const std::string key = impl_->KeyOrRaise(folder, name);
    const std::string canonical = impl_->PathIn(folder, name);
    impl_->created.push_back(canonical);
    if (const Fault* fault = impl_->faults.Fires(Op::CreateNew, canonical)) throw IoFailure(fault->code);
    if (files.files.count(key) != 0 || files.folders.count(key) != 0 || files.links.count(key) != 0) return kNoFile;
    int code = files.OpenFailure(name, canonical);
    if (code == 0 && files.IsProtected(ParentOf(key))) code = kAccessDenied;
    if (code != 0) throw IoFailure(code);

    files.files.emplace(key, MemoryFiles::File{canonical, {}, false, files.NewFileId()});
    return files.Open(key, canonical, true, share == ShareMode::None);
}

// The close is the step a failing Close fault stops; unlike Close, the file
// is then deleted and the handle gone, as for any failure of the move.
void MemoryPlatform::MoveIntoPlaceIn(FileHandle file, FolderHandle folder, const std::string& name,
                                     ShareMode share) {
    MemoryFiles& files = impl_->files;
    const MemoryFiles::Handle& handle = files.HandleOf(file);
    const std::string key = handle.key;
    try {
        if (const Fault* fault = impl_->faults.Fires(Op::Close, handle.path)) throw IoFailure(fault->code);
        files.handles.erase(file);
        impl_->KeyOrRaise(folder, name);
        const std::string target = impl_->PathIn(folder, name);
        if (const Fault* fault = impl_->faults.Fires(Op::Move, target)) throw IoFailure(fault->code);
        files.Move(key, name, target, share);
    } catch (...) {
        files.handles.erase(file);
        files.files.erase(key);
        throw;
    }
}

void MemoryPlatform::Discard(FileHandle file) noexcept {
    MemoryFiles& files = impl_->files;
    const auto h = files.handles.find(file);
    if (h == files.handles.end()) return;
    files.files.erase(h->second.key);
    files.handles.erase(h);
}

// --- Held folders ----------------------------------------------------------

FolderHandle MemoryPlatform::OpenFolder(const std::string& path) {
    const std::string key = KeyOf(impl_->Reached(path, true));
    if (impl_->files.folders.count(key) == 0) return kNoFolder;
    impl_->held[impl_->nextFolder] = key;
    return impl_->nextFolder++;
}

FolderHandle MemoryPlatform::OpenSubfolder(FolderHandle folder, const std::string& name) {
    const std::string key = impl_->KeyIn(folder, name);
    if (key.empty() || impl_->files.folders.count(key) == 0) return kNoFolder;
    impl_->held[impl_->nextFolder] = key;
    return impl_->nextFolder++;
}

bool MemoryPlatform::CreateFolderIn(FolderHandle folder, const std::string& name) {
    MemoryFiles& files = impl_->files;
    const std::string key = impl_->KeyIn(folder, name);
    if (key.empty() || impl_->faults.Fires(Op::CreateFolder, impl_->PathIn(folder, name)) != nullptr) return false;
    const std::string parent = ParentOf(key);
    if (!memory::IsValidName(name) || files.folders.count(parent) == 0 || files.IsProtected(parent)) return false;
    if (files.folders.count(key) != 0 || files.files.count(key) != 0 || files.links.count(key) != 0) return false;
    files.folders[key] = impl_->PathIn(folder, name);
    return true;
}

void MemoryPlatform::CloseFolder(FolderHandle folder) noexcept { impl_->held.erase(folder); }

EntryKind MemoryPlatform::KindIn(FolderHandle folder, const std::string& name) {
    const std::string key = impl_->KeyIn(folder, name);
    const MemoryFiles& files = impl_->files;
    if (key.empty()) return EntryKind::Missing;
    if (files.links.count(key) != 0) return EntryKind::Link;
    if (files.folders.count(key) != 0) return EntryKind::Folder;
    return files.files.count(key) != 0 ? EntryKind::File : EntryKind::Missing;
}

FileHandle MemoryPlatform::OpenReadIn(FolderHandle folder, const std::string& name, FileIdentity& identity) {
    const std::string key = impl_->KeyOrRaise(folder, name);
    MemoryFiles& files = impl_->files;
    const std::string canonical = impl_->PathIn(folder, name);
    if (const Fault* fault = impl_->faults.Fires(Op::OpenRead, canonical)) throw IoFailure(fault->code);
    if (files.links.count(key) != 0) throw IoFailure(kAccessDenied);
    if (const int code = files.OpenFailure(name, canonical)) throw IoFailure(code);
    const auto file = files.files.find(key);
    if (file == files.files.end()) throw IoFailure(kFileNotFound);
    identity = FileIdentity{1, file->second.id};
    return files.Open(key, file->second.path, false, false);
}

FileRemoval MemoryPlatform::RemoveFileIn(FolderHandle folder, const std::string& name, const ExpectedFile* expected) {
    const std::string key = impl_->KeyIn(folder, name);
    MemoryFiles& files = impl_->files;
    if (key.empty()) return FileRemoval::Missing;
    if (impl_->faults.Fires(Op::Remove, impl_->PathIn(folder, name)) != nullptr) return FileRemoval::Failed;
    if (files.links.count(key) != 0 || files.folders.count(key) != 0) return FileRemoval::NotPlain;
    const auto it = files.files.find(key);
    if (it == files.files.end()) return FileRemoval::Missing;
    if (expected != nullptr && expected->identity != FileIdentity{1, it->second.id}) return FileRemoval::NotPlain;
    if (files.IsOpen(key) || files.locked.count(key) != 0) return FileRemoval::InUse;
    if (expected != nullptr && expected->holds) {
        const FileHandle deleting = files.Open(key, it->second.path, false, true);
        const bool held = expected->holds(deleting);
        files.handles.erase(deleting);
        if (!held) return FileRemoval::NotPlain;
    }
    if (it->second.readOnly || files.IsProtected(ParentOf(key))) return FileRemoval::Failed;
    files.files.erase(it);
    return FileRemoval::Removed;
}

bool MemoryPlatform::RemoveEmptyFolderIn(FolderHandle folder, const std::string& name) {
    const std::string key = impl_->KeyIn(folder, name);
    MemoryFiles& files = impl_->files;
    if (key.empty() || impl_->faults.Fires(Op::Remove, impl_->PathIn(folder, name)) != nullptr) return false;
    if (files.folders.count(key) == 0 || files.IsProtected(ParentOf(key)) || impl_->HoldsAnything(key)) return false;
    for (const auto& [handle, heldKey] : impl_->held)
        if (heldKey == key) return false;
    files.folders.erase(key);
    return true;
}

std::vector<std::string> MemoryPlatform::NamesIn(FolderHandle folder, std::string_view prefix) {
    const auto it = impl_->held.find(folder);
    if (it == impl_->held.end() || impl_->files.folders.count(it->second) == 0) return {};
    return impl_->NamesBelow(it->second, prefix);
}

std::uint64_t MemoryPlatform::RandomNumber() {
    if (impl_->nextRandom.empty()) return kFixedRandom;
    const std::uint64_t number = impl_->nextRandom.back();
    impl_->nextRandom.pop_back();
    return number;
}

// --- Page buffers ----------------------------------------------------------

PageAllocator& MemoryPlatform::Pages() { return impl_->pages; }

void MemoryPlatform::Trace(const std::string& line) { impl_->trace.push_back(line); }

// --- Text ------------------------------------------------------------------

// The code page of western Windows, fixed, so that tests do not depend on
// the machine they run on.
std::string MemoryPlatform::AnsiToUtf8(std::string_view ansi) { return Windows1252ToUtf8(ansi); }

// --- File system queries ---------------------------------------------------

bool MemoryPlatform::FileExists(const std::string& path) {
    const std::string canonical = impl_->Reached(path, true);
    if (impl_->faults.Fires(Op::FileExists, canonical) != nullptr) return false;
    return !path.empty() && impl_->files.files.count(KeyOf(canonical)) != 0;
}

bool MemoryPlatform::FolderExists(const std::string& path) {
    const std::string canonical = impl_->Reached(path, true);
    if (impl_->faults.Fires(Op::FolderExists, canonical) != nullptr) return false;
    return !path.empty() && impl_->files.folders.count(KeyOf(canonical)) != 0;
}

// Like GetDiskFreeSpaceEx, any existing folder of the drive will do.
std::int64_t MemoryPlatform::FreeBytes(const std::string& driveRoot) {
    const std::string canonical = impl_->Reached(driveRoot, true);
    if (impl_->faults.Fires(Op::FreeBytes, canonical) != nullptr) return -1;
    if (driveRoot.empty() || impl_->files.folders.count(KeyOf(canonical)) == 0) return -1;
    const auto it = impl_->freeBytes.find(KeyOf(canonical.substr(0, 3)));
    return it == impl_->freeBytes.end() ? -1 : it->second;
}

// As GetFullPathName does, a trailing separator stays.
std::string MemoryPlatform::AbsolutePath(const std::string& path) {
    std::string result = Canonical(path);
    if (!path.empty() && IsSeparator(path.back()) && result.back() != '\\') result += '\\';
    return result;
}

std::string MemoryPlatform::SystemErrorText(int code) {
    switch (code) {
    case kFileNotFound: return "The system cannot find the file specified.";
    case kPathNotFound: return "The system cannot find the path specified.";
    case kTooManyOpenFiles: return "The system cannot open the file.";
    case kAccessDenied: return "Access is denied.";
    case kSharingViolation: return "The process cannot access the file because it is being used by another process.";
    case kNoSpaceOnDisk: return "There is not enough space on the disk.";
    case kInvalidName: return "The filename, directory name, or volume label syntax is incorrect.";
    case kCancelled: return "The operation was canceled by the user.";
    default: return "Unknown error " + std::to_string(code);
    }
}

// --- Rights ----------------------------------------------------------------

bool MemoryPlatform::MayCreateFilesIn(const std::string& folder) {
    const std::string key = KeyOf(impl_->Reached(folder, true));
    return impl_->files.folders.count(key) != 0 && !impl_->files.IsProtected(key);
}

bool MemoryPlatform::IsElevated() { return impl_->elevated; }

// --- Start-up defaults -----------------------------------------------------

std::string MemoryPlatform::AppDataFolder() { return impl_->appData; }

std::optional<MachineValue> MemoryPlatform::ReadMachineValue(const std::string& key, const std::string& name) {
    const auto k = impl_->machine.find(KeyOf(key));
    if (k == impl_->machine.end()) return std::nullopt;
    const auto v = k->second.find(KeyOf(name));
    return v == k->second.end() ? MachineValue{} : v->second;
}

}  // namespace quarnel
