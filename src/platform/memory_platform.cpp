// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/memory_platform.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <stdexcept>

#include "base/error.h"
#include "base/paths.h"
#include "base/unicode.h"
#include "platform/page_allocator.h"

namespace quarnel {
namespace {

// What a fresh page buffer holds before its user writes it: anything but
// zero, so that a read of what was never written shows.
constexpr std::uint8_t kUnfilled = 0xA5;

// --- Paths ---------------------------------------------------------------
// A canonical path is "D:\a\b", as Windows forms a full path: no trailing
// separator but on a drive root, no "." or "..", no dots or spaces at the end
// of a name. Its key, upper-cased, is what entries are found by.

std::string CanonicalIn(const std::string& path, const std::string& currentFolder) {
    std::string rest = path;
    std::string drive = currentFolder.substr(0, 2);
    bool rooted = false;
    if (rest.size() >= 2 && rest[1] == ':') {
        drive = std::string(1, AsciiUpper(rest[0])) + ":";
        rest = rest.substr(2);
        rooted = true;  // "C:name" counts as "C:\name"; nothing here keeps a per-drive folder
    }
    if (!rest.empty() && IsSeparator(rest[0])) rooted = true;
    if (!rooted) rest = currentFolder.substr(2) + "\\" + rest;

    std::vector<std::string_view> parts;
    for (std::string_view part : PathParts(rest)) {
        if (part != "." && part != "..") {
            while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.remove_suffix(1);
        }
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
    }
    std::string result = drive;
    for (const std::string_view part : parts) (result += '\\') += part;
    if (parts.empty()) result += '\\';
    return result;
}

std::string KeyOf(const std::string& canonical) {
    std::string key = canonical;
    for (char& c : key) c = AsciiUpper(c);
    return key;
}

bool IsDriveRoot(const std::string& canonical) { return canonical.size() <= 3; }

// The folder that holds a canonical path or key; a drive root holds itself.
std::string ParentOf(const std::string& canonical) {
    const auto cut = canonical.find_last_of('\\');
    return canonical.substr(0, cut == 2 ? 3 : cut);
}

std::string NameOf(const std::string& canonical) { return canonical.substr(canonical.find_last_of('\\') + 1); }

// No character that Windows refuses in a name. NTFS would take "a:b" as the
// stream "b" of "a"; streams are not modelled, so ":" is refused as FAT does.
bool IsValidName(const std::string& name) {
    for (unsigned char c : name) {
        if (c < 0x20 || std::strchr("<>:\"|?*", c) != nullptr) return false;
    }
    return true;
}

// --- Faults --------------------------------------------------------------

struct ArmedFault {
    Fault fault;
    int seen = 0;
};

// Counts the call against every fault of its kind; the one that fires, if any.
const Fault* Fires(std::vector<ArmedFault>& faults, Op op, const std::string& path) {
    const Fault* fired = nullptr;
    const std::string upperPath = KeyOf(path);
    for (ArmedFault& armed : faults) {
        if (armed.fault.op != op || upperPath.find(KeyOf(armed.fault.pathContains)) == std::string::npos) continue;
        if (++armed.seen == armed.fault.nth && fired == nullptr) fired = &armed.fault;
    }
    return fired;
}

// Page buffers from the heap, under a limit, by the reuse rule of every
// platform; an injected fault refuses fresh pages. A block that shrinks keeps
// its heap memory; only the count changes.
class FakePages final : public PageAllocator {
public:
    explicit FakePages(std::vector<ArmedFault>& faults) : faults_(faults) {}
    ~FakePages() override { UnmapAll(); }

    std::uint64_t limit = 64ull << 20;
    std::uint64_t peak = 0;  // the most held at one time, in use and kept

protected:
    void* Map(std::uint64_t length) override {
        const std::uint64_t held = BytesInUse() + BytesKept();
        if (Fires(faults_, Op::AllocatePages, "") != nullptr || length > limit || held > limit - length) return nullptr;
        void* block = std::malloc(static_cast<std::size_t>(length));
        if (block == nullptr) return nullptr;
        peak = std::max(peak, held + length);
        return std::memset(block, kUnfilled, static_cast<std::size_t>(length));
    }
    void Shrink(void*, std::uint64_t, std::uint64_t) override {}
    void Unmap(void* base, std::uint64_t) override { std::free(base); }

private:
    std::vector<ArmedFault>& faults_;
};

}  // namespace

struct MemoryPlatform::Impl {
    struct Handle {
        std::string key;
        std::string path;  // the file's canonical path when it was opened, for faults to match
        std::uint64_t position = 0;
        bool writable = false;
        bool exclusive = false;
    };

    std::map<std::string, MemoryEntry> entries;  // by key
    std::set<std::string> locked;                // held without sharing by another program
    std::set<std::string> protectedFolders;      // writable by an administrator alone
    std::map<FileHandle, Handle> handles;
    FileHandle nextHandle = 1;
    std::uint64_t nextFileId = 1;
    std::map<FolderHandle, std::string> held;  // held folders: handle -> key
    FolderHandle nextFolder = 1;
    std::optional<std::uint64_t> diskCapacity;
    std::vector<ArmedFault> faults;
    std::string currentFolder = "C:\\work";
    std::map<std::string, std::int64_t> freeBytes;  // drive root key -> bytes
    FakePages pages{faults};
    bool elevated = false;
    std::vector<std::string> trace;
    std::vector<std::string> created;       // canonical paths passed to CreateNewIn, in call order
    std::vector<std::string> moved;         // canonical targets of the moves that succeeded
    std::vector<std::uint64_t> nextRandom;  // what RandomNumber answers first, in reverse order

    std::string Canonical(const std::string& path) const { return CanonicalIn(path, currentFolder); }

    // The entry at `key` when it is of `kind`.
    const MemoryEntry* Find(const std::string& key, EntryKind kind) const {
        const auto it = entries.find(key);
        return it != entries.end() && it->second.kind == kind ? &it->second : nullptr;
    }
    bool IsFolder(const std::string& key) const { return Find(key, EntryKind::Folder) != nullptr; }

    MemoryEntry& FileAt(const std::string& canonical) {
        const auto it = entries.find(KeyOf(canonical));
        if (it == entries.end() || it->second.kind != EntryKind::File)
            throw std::logic_error("MemoryPlatform: no file " + canonical);
        return it->second;
    }

    // The canonical path that `path` reaches through the links on its way,
    // and through one at its name too when `followLast`. A loop of links
    // reaches the path where it stopped, which is no file or folder.
    std::string Reached(const std::string& path, bool followLast) const {
        std::string at = Canonical(path);
        for (int hops = 0; hops < 40; ++hops) {
            bool moved = false;
            for (std::size_t cut = at.find('\\', 3);; cut = at.find('\\', cut + 1)) {
                const std::size_t end = cut == std::string::npos ? at.size() : cut;
                if (end == at.size() && !followLast) break;
                if (const MemoryEntry* link = Find(KeyOf(at.substr(0, end)), EntryKind::Link)) {
                    at = Canonical(link->target + at.substr(end));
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
        const MemoryEntry* it = Find(held.at(folder), EntryKind::Folder);
        const std::string base = it != nullptr ? it->path : held.at(folder);
        return (IsDriveRoot(base) ? base : base + "\\") + name;
    }

    // The entries right inside the folder `key`.
    template <typename Visit>
    void ForEachIn(const std::string& key, Visit visit) const {
        for (const auto& [other, entry] : entries)
            if (!IsDriveRoot(other) && ParentOf(other) == key) visit(entry);
    }

    FileHandle Open(const std::string& key, const std::string& path, bool writable, bool exclusive) {
        handles[nextHandle] = Handle{.key = key, .path = path, .position = 0, .writable = writable, .exclusive = exclusive};
        return nextHandle++;
    }
    // Raises 103 for a handle that is not open.
    Handle& HandleOf(FileHandle file) {
        const auto h = handles.find(file);
        if (h == handles.end()) throw IoFailure(kIoFileNotOpen);
        return h->second;
    }
    // The file a handle reads and writes; one deleted meanwhile comes back empty.
    MemoryEntry& FileOf(const Handle& handle) { return entries[handle.key]; }

    std::uint64_t BytesOnDisk() const {
        std::uint64_t total = 0;
        for (const auto& [key, entry] : entries) total += entry.Size();
        return total;
    }
    bool IsOpen(const std::string& key, bool exclusiveOnly = false) const {
        return std::any_of(handles.begin(), handles.end(), [&](const auto& h) {
            return h.second.key == key && (h.second.exclusive || !exclusiveOnly);
        });
    }
    // Whether the folder (a key) or one above it is protected.
    bool IsProtected(const std::string& folderKey) const {
        return std::any_of(protectedFolders.begin(), protectedFolders.end(), [&](const std::string& top) {
            return folderKey == top || folderKey.starts_with(top.back() == '\\' ? top : top + "\\");
        });
    }

    // What Windows gives when a file is opened by the name `path` (canonical
    // form `canonical`): 0 when its folder exists and the name is usable.
    int OpenFailure(const std::string& path, const std::string& canonical) const {
        const std::string key = KeyOf(canonical);
        const std::string name = NameOf(canonical);
        if (path.empty()) return kPathNotFound;
        if (IsFolder(key)) return kAccessDenied;
        if (IsSeparator(path.back()) || name.empty() || !IsValidName(name)) return kInvalidName;
        if (Utf16Length(canonical) > kMaxPathLength) return kFilenameTooLong;
        if (!IsFolder(ParentOf(key))) return kPathNotFound;
        if (locked.count(key) != 0 || IsOpen(key, true)) return kSharingViolation;
        return 0;
    }
};

MemoryPlatform::MemoryPlatform() : impl_(std::make_unique<Impl>()) { AddFolder("C:\\work\\"); }

MemoryPlatform::~MemoryPlatform() = default;

std::string MemoryPlatform::Canonical(const std::string& path) const { return impl_->Canonical(path); }

// --- Setting the scene -----------------------------------------------------

// Written in place, as a program writes a file: an existing file keeps its
// identity and the letter case of its name.
void MemoryPlatform::AddFile(const std::string& path, std::vector<std::uint8_t> bytes) {
    const std::string canonical = impl_->Reached(path, true);
    AddFolder(ParentOf(canonical));
    const auto [it, added] = impl_->entries.try_emplace(KeyOf(canonical), MemoryEntry{.path = canonical});
    if (added) it->second.id = impl_->nextFileId++;
    it->second.bytes = std::move(bytes);
    it->second.zeros = 0;
}

void MemoryPlatform::AddFile(const std::string& path, const std::string& text) {
    AddFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

void MemoryPlatform::AddFolder(const std::string& path) {
    // Each level down to the drive's root: "C:\a\b", "C:\a", "C:\".
    for (std::string level = impl_->Reached(path, true);; level = ParentOf(level)) {
        impl_->entries.emplace(KeyOf(level), MemoryEntry{.kind = EntryKind::Folder, .path = level});
        if (IsDriveRoot(level)) break;
    }
}

void MemoryPlatform::AddLink(const std::string& path, const std::string& target) {
    const std::string canonical = impl_->Reached(path, false);
    if (!impl_->IsFolder(KeyOf(ParentOf(canonical))))
        throw std::logic_error("MemoryPlatform: no folder for the link " + canonical);
    impl_->entries[KeyOf(canonical)] =
        MemoryEntry{.kind = EntryKind::Link, .path = canonical, .target = Canonical(target)};
}

void MemoryPlatform::DeleteEntry(const std::string& path) {
    const auto it = impl_->entries.find(KeyOf(impl_->Reached(path, false)));
    if (it != impl_->entries.end() && it->second.kind != EntryKind::Folder) impl_->entries.erase(it);
}

// Every key at or below `from` moves below `to`; held folders and open files
// go with their own, as a handle stays with its folder on every system.
void MemoryPlatform::MoveFolder(const std::string& from, const std::string& to) {
    const std::string source = impl_->Reached(from, false);
    const std::string target = impl_->Reached(to, false);
    const std::string sourceKey = KeyOf(source);
    const auto moved = [&](const std::string& key) {
        if (key != sourceKey && !key.starts_with(sourceKey + "\\")) return key;
        return KeyOf(target) + key.substr(sourceKey.size());
    };
    std::map<std::string, MemoryEntry> kept;
    for (auto& [key, entry] : impl_->entries) {
        const std::string now = moved(key);
        if (now != key) entry.path = target + entry.path.substr(source.size());
        kept.emplace(now, std::move(entry));
    }
    impl_->entries = std::move(kept);
    for (auto& [handle, key] : impl_->held) key = moved(key);
    for (auto& [handle, open] : impl_->handles) open.key = moved(open.key);
}

FileHandle MemoryPlatform::CreateInPlace(const std::string& path, ShareMode share) {
    const std::string canonical = Canonical(path);
    const std::string key = KeyOf(canonical);
    int code = impl_->OpenFailure(path, canonical);
    // Windows checks the rights before the other openers' sharing.
    if ((code == 0 || code == kSharingViolation) && impl_->IsProtected(ParentOf(key))) code = kAccessDenied;
    if (code != 0) throw IoFailure(code);
    // Asking for no sharing fails while anyone else has the file open.
    if (share == ShareMode::None && impl_->IsOpen(key)) throw IoFailure(kSharingViolation);
    const auto [it, added] = impl_->entries.try_emplace(key, MemoryEntry{.path = canonical});
    if (it->second.readOnly) throw IoFailure(kAccessDenied);
    if (added) it->second.id = impl_->nextFileId++;
    it->second.bytes.clear();  // the name keeps its first letter case, as on Windows
    it->second.zeros = 0;
    return impl_->Open(key, it->second.path, true, share == ShareMode::None);
}

void MemoryPlatform::SetCurrentFolder(const std::string& folder) {
    impl_->currentFolder = Canonical(folder);
    if (impl_->currentFolder.size() == 3) impl_->currentFolder.pop_back();  // "C:" + "\name"
}

void MemoryPlatform::SetFreeBytes(const std::string& driveRoot, std::int64_t bytes) {
    impl_->freeBytes[KeyOf(Canonical(driveRoot).substr(0, 3))] = bytes;
}

void MemoryPlatform::SetPageLimit(std::uint64_t bytes) { impl_->pages.limit = bytes; }
void MemoryPlatform::SetDiskCapacity(std::uint64_t bytes) { impl_->diskCapacity = bytes; }
void MemoryPlatform::InjectFault(const Fault& fault) { impl_->faults.push_back({fault}); }
void MemoryPlatform::LockFile(const std::string& path) { impl_->locked.insert(KeyOf(Canonical(path))); }
void MemoryPlatform::ProtectFolder(const std::string& path) { impl_->protectedFolders.insert(KeyOf(Canonical(path))); }
void MemoryPlatform::SetElevated(bool elevated) { impl_->elevated = elevated; }
void MemoryPlatform::SetReadOnly(const std::string& path) { impl_->FileAt(Canonical(path)).readOnly = true; }

void MemoryPlatform::SetNextRandomNumbers(std::vector<std::uint64_t> numbers) {
    impl_->nextRandom.assign(numbers.rbegin(), numbers.rend());
}

// --- Looking at the outcome ------------------------------------------------

bool MemoryPlatform::HasFile(const std::string& path) const {
    return impl_->Find(KeyOf(Canonical(path)), EntryKind::File) != nullptr;
}
bool MemoryPlatform::HasFolder(const std::string& path) const { return impl_->IsFolder(KeyOf(Canonical(path))); }
bool MemoryPlatform::HasLink(const std::string& path) const {
    return impl_->Find(KeyOf(Canonical(path)), EntryKind::Link) != nullptr;
}

std::size_t MemoryPlatform::HeldFolderCount() const { return impl_->held.size(); }

std::vector<std::uint8_t> MemoryPlatform::FileBytes(const std::string& path) const {
    const MemoryEntry& file = impl_->FileAt(Canonical(path));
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
    for (const auto& [key, entry] : impl_->entries)
        if (entry.kind == EntryKind::File) paths.push_back(entry.path);
    return paths;
}

const std::map<std::string, MemoryEntry>& MemoryPlatform::Entries() const { return impl_->entries; }
const std::vector<std::string>& MemoryPlatform::TraceLines() const { return impl_->trace; }
void MemoryPlatform::ClearTrace() { impl_->trace.clear(); }
std::size_t MemoryPlatform::OpenFileCount() const { return impl_->handles.size(); }
std::uint64_t MemoryPlatform::PagesInUse() const { return impl_->pages.BytesInUse(); }
std::uint64_t MemoryPlatform::PagesKept() const { return impl_->pages.BytesKept(); }
std::uint64_t MemoryPlatform::PeakPagesInUse() const { return impl_->pages.peak; }
const std::vector<std::string>& MemoryPlatform::CreatedPaths() const { return impl_->created; }
const std::vector<std::string>& MemoryPlatform::ReplacedPaths() const { return impl_->moved; }

// --- Files -----------------------------------------------------------------

FileHandle MemoryPlatform::OpenRead(const std::string& path) {
    const std::string canonical = impl_->Reached(path, true);
    const std::string key = KeyOf(canonical);
    if (const Fault* fault = Fires(impl_->faults, Op::OpenRead, canonical)) throw IoFailure(fault->code);
    if (const int code = impl_->OpenFailure(path, canonical)) throw IoFailure(code);
    const MemoryEntry* file = impl_->Find(key, EntryKind::File);
    if (file == nullptr) throw IoFailure(kFileNotFound);
    return impl_->Open(key, file->path, false, false);
}

void MemoryPlatform::Read(FileHandle file, void* buffer, std::size_t count) {
    Impl::Handle& handle = impl_->HandleOf(file);
    const MemoryEntry& read = impl_->FileOf(handle);

    std::size_t wanted = count;
    const Fault* fault = Fires(impl_->faults, Op::Read, handle.path);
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
    Impl::Handle& handle = impl_->HandleOf(file);
    if (!handle.writable) throw IoFailure(kAccessDenied);  // a handle opened for reading only
    MemoryEntry& written = impl_->FileOf(handle);
    std::vector<std::uint8_t>& bytes = written.bytes;

    std::size_t wanted = count;
    const Fault* fault = Fires(impl_->faults, Op::Write, handle.path);
    if (fault != nullptr && !fault->partial) throw IoFailure(fault->code);
    if (fault != nullptr) wanted = std::min(count, *fault->partial);

    // The furthest this file may reach with every other file's bytes kept.
    std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
    if (const auto capacity = impl_->diskCapacity) {
        const std::uint64_t others = impl_->BytesOnDisk() - written.Size();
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
    const Impl::Handle& handle = impl_->HandleOf(file);
    if (const Fault* fault = Fires(impl_->faults, Op::Size, handle.path)) throw IoFailure(fault->code);
    return impl_->FileOf(handle).Size();
}

void MemoryPlatform::SetSize(FileHandle file, std::uint64_t size) {
    const Impl::Handle& handle = impl_->HandleOf(file);
    if (!handle.writable) throw IoFailure(kAccessDenied);
    MemoryEntry& sized = impl_->FileOf(handle);
    if (impl_->diskCapacity && size > sized.Size() &&
        impl_->BytesOnDisk() - sized.Size() + size > *impl_->diskCapacity)
        throw IoFailure(kNoSpaceOnDisk);
    if (size < sized.bytes.size()) sized.bytes.resize(static_cast<std::size_t>(size));
    sized.zeros = size - sized.bytes.size();
}

void MemoryPlatform::Seek(FileHandle file, std::uint32_t position) {
    Impl::Handle& handle = impl_->HandleOf(file);
    if (const Fault* fault = Fires(impl_->faults, Op::Seek, handle.path)) throw IoFailure(fault->code);
    if (position >= kFirstUnreachablePosition) throw IoFailure(kIoNegativeSeek);
    handle.position = position;  // beyond the end is allowed, as on Windows
}

// A Close that fails leaves the file open, so a test can see what a failing
// close leaves behind.
void MemoryPlatform::Close(FileHandle file) {
    const Impl::Handle& handle = impl_->HandleOf(file);
    if (const Fault* fault = Fires(impl_->faults, Op::Close, handle.path)) throw IoFailure(fault->code);
    impl_->handles.erase(file);
}

FileHandle MemoryPlatform::CreateNewIn(FolderHandle folder, const std::string& name, ShareMode share) {
    const std::string key = impl_->KeyOrRaise(folder, name);
    const std::string canonical = impl_->PathIn(folder, name);
    impl_->created.push_back(canonical);
    if (const Fault* fault = Fires(impl_->faults, Op::CreateNew, canonical)) throw IoFailure(fault->code);
    if (impl_->entries.count(key) != 0) return kNoFile;
    int code = impl_->OpenFailure(name, canonical);
    if (code == 0 && impl_->IsProtected(ParentOf(key))) code = kAccessDenied;
    if (code != 0) throw IoFailure(code);

    impl_->entries.emplace(key, MemoryEntry{.path = canonical, .id = impl_->nextFileId++});
    return impl_->Open(key, canonical, true, share == ShareMode::None);
}

// The close is the step a failing Close fault stops (Op::Close fires at the
// close and then Op::Move at the move, on the temporary path and the target);
// unlike Close, the file is then deleted and the handle gone, as for any
// failure of the move. The move is MoveFileEx's with
// MOVEFILE_REPLACE_EXISTING after the Win32 layer's checks: a target that
// creating it in place would refuse fails with that code, and one that another
// opener holds (shared) with 5, as the move refuses any open target, unless
// `share` asks for none (32, as creating it would give). A link at the target
// goes, not what it points to.
void MemoryPlatform::MoveIntoPlaceIn(FileHandle file, FolderHandle folder, const std::string& name,
                                     ShareMode share) {
    Impl& m = *impl_;
    const Impl::Handle& handle = m.HandleOf(file);
    const std::string key = handle.key;
    try {
        if (const Fault* fault = Fires(m.faults, Op::Close, handle.path)) throw IoFailure(fault->code);
        m.handles.erase(file);
        const std::string targetKey = m.KeyOrRaise(folder, name);
        const std::string target = m.PathIn(folder, name);
        if (const Fault* fault = Fires(m.faults, Op::Move, target)) throw IoFailure(fault->code);
        if (m.Find(key, EntryKind::File) == nullptr) throw IoFailure(kFileNotFound);
        if (m.IsOpen(key)) throw IoFailure(kSharingViolation);
        if (const int code = m.OpenFailure(name, target)) throw IoFailure(code);
        if (m.IsProtected(ParentOf(targetKey))) throw IoFailure(kAccessDenied);
        if (const MemoryEntry* existing = m.Find(targetKey, EntryKind::File); existing != nullptr && existing->readOnly)
            throw IoFailure(kAccessDenied);
        if (m.IsOpen(targetKey)) throw IoFailure(share == ShareMode::None ? kSharingViolation : kAccessDenied);
        MemoryEntry moved = std::move(m.entries.at(key));
        m.entries.erase(key);
        moved.path = target;
        m.entries[targetKey] = std::move(moved);
        m.moved.push_back(target);
    } catch (...) {
        m.handles.erase(file);
        m.entries.erase(key);
        throw;
    }
}

void MemoryPlatform::Discard(FileHandle file) noexcept {
    const auto h = impl_->handles.find(file);
    if (h == impl_->handles.end()) return;
    impl_->entries.erase(h->second.key);
    impl_->handles.erase(h);
}

// --- Held folders ----------------------------------------------------------

FolderHandle MemoryPlatform::OpenFolder(const std::string& path) {
    const std::string key = KeyOf(impl_->Reached(path, true));
    if (!impl_->IsFolder(key)) return kNoFolder;
    impl_->held[impl_->nextFolder] = key;
    return impl_->nextFolder++;
}

FolderHandle MemoryPlatform::OpenSubfolder(FolderHandle folder, const std::string& name) {
    const std::string key = impl_->KeyIn(folder, name);
    if (key.empty() || !impl_->IsFolder(key)) return kNoFolder;
    impl_->held[impl_->nextFolder] = key;
    return impl_->nextFolder++;
}

bool MemoryPlatform::CreateFolderIn(FolderHandle folder, const std::string& name) {
    const std::string key = impl_->KeyIn(folder, name);
    if (key.empty() || Fires(impl_->faults, Op::CreateFolder, impl_->PathIn(folder, name)) != nullptr) return false;
    const std::string parent = ParentOf(key);
    if (!IsValidName(name) || !impl_->IsFolder(parent) || impl_->IsProtected(parent)) return false;
    if (impl_->entries.count(key) != 0) return false;
    impl_->entries[key] = MemoryEntry{.kind = EntryKind::Folder, .path = impl_->PathIn(folder, name)};
    return true;
}

void MemoryPlatform::CloseFolder(FolderHandle folder) noexcept { impl_->held.erase(folder); }

EntryKind MemoryPlatform::KindIn(FolderHandle folder, const std::string& name) {
    const std::string key = impl_->KeyIn(folder, name);
    const auto it = key.empty() ? impl_->entries.end() : impl_->entries.find(key);
    return it == impl_->entries.end() ? EntryKind::Missing : it->second.kind;
}

FileHandle MemoryPlatform::OpenReadIn(FolderHandle folder, const std::string& name, FileIdentity& identity) {
    const std::string key = impl_->KeyOrRaise(folder, name);
    const std::string canonical = impl_->PathIn(folder, name);
    if (const Fault* fault = Fires(impl_->faults, Op::OpenRead, canonical)) throw IoFailure(fault->code);
    if (impl_->Find(key, EntryKind::Link) != nullptr) throw IoFailure(kAccessDenied);
    if (const int code = impl_->OpenFailure(name, canonical)) throw IoFailure(code);
    const MemoryEntry* file = impl_->Find(key, EntryKind::File);
    if (file == nullptr) throw IoFailure(kFileNotFound);
    identity = FileIdentity{1, file->id};
    return impl_->Open(key, file->path, false, false);
}

FileRemoval MemoryPlatform::RemoveFileIn(FolderHandle folder, const std::string& name, const ExpectedFile* expected) {
    const std::string key = impl_->KeyIn(folder, name);
    if (key.empty()) return FileRemoval::Missing;
    if (Fires(impl_->faults, Op::Remove, impl_->PathIn(folder, name)) != nullptr) return FileRemoval::Failed;
    const auto it = impl_->entries.find(key);
    if (it == impl_->entries.end()) return FileRemoval::Missing;
    const MemoryEntry& file = it->second;
    if (file.kind != EntryKind::File || (expected != nullptr && expected->identity != FileIdentity{1, file.id}))
        return FileRemoval::NotPlain;
    if (impl_->IsOpen(key) || impl_->locked.count(key) != 0) return FileRemoval::InUse;
    if (expected != nullptr && expected->holds) {
        const FileHandle deleting = impl_->Open(key, file.path, false, true);
        const bool held = expected->holds(deleting);
        impl_->handles.erase(deleting);
        if (!held) return FileRemoval::NotPlain;
    }
    if (file.readOnly || impl_->IsProtected(ParentOf(key))) return FileRemoval::Failed;
    impl_->entries.erase(it);
    return FileRemoval::Removed;
}

bool MemoryPlatform::RemoveEmptyFolderIn(FolderHandle folder, const std::string& name) {
    const std::string key = impl_->KeyIn(folder, name);
    if (key.empty() || Fires(impl_->faults, Op::Remove, impl_->PathIn(folder, name)) != nullptr) return false;
    if (!impl_->IsFolder(key) || impl_->IsProtected(ParentOf(key))) return false;
    bool stays = std::any_of(impl_->held.begin(), impl_->held.end(), [&](const auto& h) { return h.second == key; });
    impl_->ForEachIn(key, [&](const MemoryEntry&) { stays = true; });
    if (!stays) impl_->entries.erase(key);
    return !stays;
}

std::vector<std::string> MemoryPlatform::NamesIn(FolderHandle folder, std::string_view prefix) {
    const auto it = impl_->held.find(folder);
    std::vector<std::string> names;
    if (it == impl_->held.end() || !impl_->IsFolder(it->second)) return names;
    impl_->ForEachIn(it->second, [&](const MemoryEntry& entry) {
        const std::string name = NameOf(entry.path);
        if (name.starts_with(prefix)) names.push_back(name);
    });
    return names;
}

std::uint64_t MemoryPlatform::RandomNumber() {
    if (impl_->nextRandom.empty()) return kFixedRandom;
    const std::uint64_t number = impl_->nextRandom.back();
    impl_->nextRandom.pop_back();
    return number;
}

PageAllocator& MemoryPlatform::Pages() { return impl_->pages; }

void MemoryPlatform::Trace(const std::string& line) { impl_->trace.push_back(line); }

// The code page of western Windows, fixed, so that tests do not depend on
// the machine they run on.
std::string MemoryPlatform::AnsiToUtf8(std::string_view ansi) { return Windows1252ToUtf8(ansi); }

// --- File system queries ---------------------------------------------------

EntryKind MemoryPlatform::KindOf(const std::string& path) {
    const std::string canonical = impl_->Reached(path, true);
    if (Fires(impl_->faults, Op::KindOf, canonical) != nullptr || path.empty()) return EntryKind::Missing;
    const auto it = impl_->entries.find(KeyOf(canonical));
    if (it == impl_->entries.end() || it->second.kind == EntryKind::Link) return EntryKind::Missing;
    return it->second.kind;
}

// Like GetDiskFreeSpaceEx, any existing folder of the drive will do.
std::int64_t MemoryPlatform::FreeBytes(const std::string& driveRoot) {
    const std::string canonical = impl_->Reached(driveRoot, true);
    if (Fires(impl_->faults, Op::FreeBytes, canonical) != nullptr) return -1;
    if (driveRoot.empty() || !impl_->IsFolder(KeyOf(canonical))) return -1;
    const auto it = impl_->freeBytes.find(KeyOf(canonical.substr(0, 3)));
    return it == impl_->freeBytes.end() ? -1 : it->second;
}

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
    return impl_->IsFolder(key) && !impl_->IsProtected(key);
}

bool MemoryPlatform::IsElevated() { return impl_->elevated; }

}  // namespace quarnel
