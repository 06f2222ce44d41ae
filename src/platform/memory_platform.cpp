#include "platform/memory_platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <set>

#include "platform/error.h"
#include "platform/page_allocator.h"
#include "platform/paths.h"
#include "platform/unicode.h"

namespace quarnel {
namespace {

std::string UpperCase(std::string text) {
    for (char& c : text) c = AsciiUpper(c);
    return text;
}

// Characters Windows refuses in a file or folder name. NTFS would take "a:b"
// as the stream "b" of the file "a"; streams are not modelled, so ":" is
// refused as FAT refuses it.
bool IsValidName(const std::string& name) {
    for (unsigned char c : name) {
        if (c < 0x20 || std::strchr("<>:\"|?*", c) != nullptr) return false;
    }
    return true;
}

// A programmer's mistake, caught even in release builds: the tests that use
// this platform run optimised, where assert() would be gone.
[[noreturn]] void Misuse(const char* what) {
    std::fprintf(stderr, "MemoryPlatform misuse: %s\n", what);
    std::abort();
}

// What the bytes that a caller of AllocatePages fills itself hold before it
// does: anything but zero.
constexpr std::uint8_t kUnfilled = 0xA5;

// Page buffers from the heap, under a limit, by the reuse rule of every
// platform. A block that shrinks keeps its heap memory; only the count
// changes.
class FakePages final : public PageAllocator {
public:
    ~FakePages() override { UnmapAll(); }

    std::uint64_t limit = 64ull << 20;

protected:
    void* Map(std::uint64_t length) override {
        const std::uint64_t held = BytesInUse() + BytesKept();
        if (length > limit || held > limit - length) return nullptr;
        return std::calloc(static_cast<std::size_t>(length), 1);
    }
    void Shrink(void*, std::uint64_t, std::uint64_t) override {}
    void Unmap(void* base, std::uint64_t) override { std::free(base); }
};

}  // namespace

struct MemoryPlatform::Impl {
    struct File {
        std::string path;  // canonical, in the letter case it was created with
        std::vector<std::uint8_t> bytes;
        bool readOnly = false;
    };
    struct Handle {
        std::string key;
        std::string path;  // the file's canonical path when it was opened, for faults to match
        std::uint64_t position = 0;
        bool writable = false;
        bool exclusive = false;
    };
    struct ArmedFault {
        Fault fault;
        int seen = 0;
    };
    struct StoredValue {
        std::string text;
        bool wrongType = false;
        std::optional<std::uint32_t> number;
    };

    // Keys are canonical paths in upper case, so lookups ignore letter case.
    std::map<std::string, File> files;
    std::map<std::string, std::string> folders;  // key -> canonical path
    std::set<std::string> locked;
    std::set<std::string> protectedFolders;  // keys of folders only an administrator may write
    bool elevated = false;
    std::map<FileHandle, Handle> handles;  // every open file
    FileHandle nextHandle = 1;
    std::string currentFolder = "C:\\work";
    std::map<std::string, std::int64_t> freeBytes;  // drive root key -> bytes
    std::optional<std::uint64_t> diskCapacity;
    FakePages pages;
    std::uint64_t peakPagesInUse = 0;
    std::string appData;
    std::map<std::string, std::map<std::string, StoredValue>> machine;  // upper-case keys
    std::vector<ArmedFault> faults;
    std::vector<std::string> trace;
    std::vector<std::string> created;  // canonical paths passed to Create, in call order
    std::vector<std::string> replaced;  // canonical targets of the moves that succeeded
    std::vector<std::uint64_t> nextRandom;  // what RandomNumber answers first, in reverse order

    // Counts the call against every fault of its kind and reports the one that
    // fires, if any.
    const Fault* Fires(Op op, const std::string& path) {
        const Fault* fired = nullptr;
        const std::string upperPath = UpperCase(path);
        for (ArmedFault& armed : faults) {
            if (armed.fault.op != op) continue;
            if (upperPath.find(UpperCase(armed.fault.pathContains)) == std::string::npos) continue;
            if (++armed.seen == armed.fault.nth && fired == nullptr) fired = &armed.fault;
        }
        return fired;
    }

    std::uint64_t BytesOnDisk() const {
        std::uint64_t total = 0;
        for (const auto& [key, file] : files) total += file.bytes.size();
        return total;
    }

    bool HeldExclusively(const std::string& key) const {
        for (const auto& [id, handle] : handles) {
            if (handle.key == key && handle.exclusive) return true;
        }
        return false;
    }

    bool IsOpen(const std::string& key) const {
        for (const auto& [id, handle] : handles) {
            if (handle.key == key) return true;
        }
        return false;
    }

    // Moves the closed file `sourceKey` over `to`, as MoveFileEx with
    // MOVEFILE_REPLACE_EXISTING: a target that Create would refuse fails
    // with Create's code, and one that another opener holds (shared) with 5,
    // as the move refuses any open target, unless `share` asks for none,
    // where Create would have met the sharing violation (32).
    void Move(const std::string& sourceKey, const std::string& to, const std::string& target, ShareMode share) {
        const std::string targetKey = UpperCase(target);
        if (const Fault* fault = Fires(Op::Replace, target)) throw IoFailure(fault->code);
        if (files.count(sourceKey) == 0) throw IoFailure(kFileNotFound);
        if (IsOpen(sourceKey)) throw IoFailure(kSharingViolation);
        if (const int code = OpenFailure(to, target)) throw IoFailure(code);
        if (IsProtected(ParentKey(targetKey))) throw IoFailure(kAccessDenied);
        const auto existing = files.find(targetKey);
        if (existing != files.end() && existing->second.readOnly) throw IoFailure(kAccessDenied);
        if (IsOpen(targetKey)) throw IoFailure(share == ShareMode::None ? kSharingViolation : kAccessDenied);

        File moved = std::move(files[sourceKey]);
        files.erase(sourceKey);
        moved.path = target;
        files[targetKey] = std::move(moved);
        replaced.push_back(target);
    }

    // Whether the folder (a key) or one above it is protected.
    bool IsProtected(const std::string& folderKey) const {
        for (const std::string& top : protectedFolders) {
            if (folderKey == top) return true;
            const std::string below = top.back() == '\\' ? top : top + "\\";
            if (folderKey.compare(0, below.size(), below) == 0) return true;
        }
        return false;
    }

    static std::string ParentKey(const std::string& key) {
        const auto cut = key.find_last_of('\\');
        return key.substr(0, cut == 2 ? 3 : cut);
    }

    // The failure Windows gives when a file is opened by the name `path`
    // (canonical form `canonical`): 0 when the folder exists and the name is
    // usable.
    int OpenFailure(const std::string& path, const std::string& canonical) const {
        const std::string key = UpperCase(canonical);
        const auto cut = key.find_last_of('\\');
        const std::string parent = key.substr(0, cut == 2 ? 3 : cut);
        const std::string name = canonical.substr(cut + 1);
        if (path.empty()) return kPathNotFound;
        if (folders.count(key) != 0) return kAccessDenied;
        if (IsSeparator(path.back()) || name.empty() || !IsValidName(name)) return kInvalidName;
        if (Utf16Length(canonical) > kMaxPathLength) return kFilenameTooLong;
        if (folders.count(parent) == 0) return kPathNotFound;
        if (locked.count(key) != 0 || HeldExclusively(key)) return kSharingViolation;
        return 0;
    }
};

MemoryPlatform::MemoryPlatform() : impl_(std::make_unique<Impl>()) {
    AddFolder("C:\\work\\");
}

MemoryPlatform::~MemoryPlatform() = default;

// Canonical form: "D:\a\b" with no trailing separator except on a drive root,
// and, as Windows forms full paths, without dots or spaces that end a name.
// A path without a drive letter resolves against the current folder (or, when
// it starts with a separator, against the current folder's drive root).
std::string MemoryPlatform::Canonical(const std::string& path) const {
    std::string rest = path;
    std::string drive = impl_->currentFolder.substr(0, 2);
    bool rooted = false;
    if (rest.size() >= 2 && rest[1] == ':') {
        drive = std::string(1, AsciiUpper(rest[0])) + ":";
        rest = rest.substr(2);
        rooted = true;  // "C:name" counts as "C:\name"; nothing here keeps a per-drive folder
    }
    if (!rest.empty() && IsSeparator(rest[0])) rooted = true;
    if (!rooted) rest = impl_->currentFolder.substr(2) + "\\" + rest;

    std::vector<std::string> parts;
    std::string part;
    auto flush = [&] {
        // Windows drops the dots and spaces that end a name: "x. " is "x".
        if (part != "." && part != "..") {
            while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.pop_back();
        }
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        part.clear();
    };
    for (char c : rest) {
        if (IsSeparator(c)) {
            flush();
        } else {
            part += c;
        }
    }
    flush();

    std::string result = drive;
    for (const std::string& p : parts) result += "\\" + p;
    if (parts.empty()) result += "\\";
    return result;
}

// --- Setting the scene -----------------------------------------------------

void MemoryPlatform::AddFile(const std::string& path, std::vector<std::uint8_t> bytes) {
    const std::string canonical = Canonical(path);
    AddFolder(canonical.substr(0, canonical.find_last_of('\\') + 1));
    impl_->files[UpperCase(canonical)] = Impl::File{canonical, std::move(bytes)};
}

void MemoryPlatform::AddFile(const std::string& path, const std::string& text) {
    AddFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

void MemoryPlatform::AddFolder(const std::string& path) {
    const std::string canonical = Canonical(path);
    // Every prefix that ends before a separator is a level: "C:\", "C:\a", "C:\a\b".
    impl_->folders.emplace(UpperCase(canonical.substr(0, 3)), canonical.substr(0, 3));
    for (std::size_t i = 3; i <= canonical.size(); ++i) {
        if (i == canonical.size() || canonical[i] == '\\') {
            impl_->folders.emplace(UpperCase(canonical.substr(0, i)), canonical.substr(0, i));
        }
    }
}

void MemoryPlatform::SetCurrentFolder(const std::string& folder) {
    impl_->currentFolder = Canonical(folder);
    if (impl_->currentFolder.size() == 3) impl_->currentFolder.pop_back();  // "C:" + "\name"
}

void MemoryPlatform::SetFreeBytes(const std::string& driveRoot, std::int64_t bytes) {
    impl_->freeBytes[UpperCase(Canonical(driveRoot).substr(0, 3))] = bytes;
}

void MemoryPlatform::SetPageLimit(std::uint64_t bytes) { impl_->pages.limit = bytes; }
void MemoryPlatform::SetDiskCapacity(std::uint64_t bytes) { impl_->diskCapacity = bytes; }
void MemoryPlatform::SetAppDataFolder(const std::string& path) { impl_->appData = path; }

void MemoryPlatform::SetMachineString(const std::string& key, const std::string& name,
                                      const std::string& value) {
    impl_->machine[UpperCase(key)][UpperCase(name)] =
        Impl::StoredValue{.text = value, .wrongType = false, .number = {}};
}

void MemoryPlatform::SetMachineKey(const std::string& key) { impl_->machine[UpperCase(key)]; }

void MemoryPlatform::SetMachineValueOfWrongType(const std::string& key, const std::string& name) {
    impl_->machine[UpperCase(key)][UpperCase(name)] =
        Impl::StoredValue{.text = "", .wrongType = true, .number = {}};
}

void MemoryPlatform::SetMachineNumber(const std::string& key, const std::string& name, std::uint32_t number) {
    impl_->machine[UpperCase(key)][UpperCase(name)] =
        Impl::StoredValue{.text = "", .wrongType = true, .number = number};
}

void MemoryPlatform::InjectFault(const Fault& fault) { impl_->faults.push_back({fault, 0}); }

void MemoryPlatform::LockFile(const std::string& path) {
    impl_->locked.insert(UpperCase(Canonical(path)));
}

void MemoryPlatform::ProtectFolder(const std::string& path) {
    impl_->protectedFolders.insert(UpperCase(Canonical(path)));
}

void MemoryPlatform::SetElevated(bool elevated) { impl_->elevated = elevated; }

void MemoryPlatform::SetNextRandomNumbers(std::vector<std::uint64_t> numbers) {
    impl_->nextRandom.assign(numbers.rbegin(), numbers.rend());
}

void MemoryPlatform::SetReadOnly(const std::string& path) {
    const auto it = impl_->files.find(UpperCase(Canonical(path)));
    if (it == impl_->files.end()) Misuse("SetReadOnly of a file that does not exist");
    it->second.readOnly = true;
}

// --- Looking at the outcome ------------------------------------------------

bool MemoryPlatform::HasFile(const std::string& path) const {
    return impl_->files.count(UpperCase(Canonical(path))) != 0;
}

bool MemoryPlatform::HasFolder(const std::string& path) const {
    return impl_->folders.count(UpperCase(Canonical(path))) != 0;
}

std::vector<std::uint8_t> MemoryPlatform::FileBytes(const std::string& path) const {
    const auto it = impl_->files.find(UpperCase(Canonical(path)));
    if (it == impl_->files.end()) throw Error("MemoryPlatform: no file " + Canonical(path));
    return it->second.bytes;
}

std::string MemoryPlatform::FileText(const std::string& path) const {
    const std::vector<std::uint8_t> bytes = FileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> MemoryPlatform::FilePaths() const {
    std::vector<std::string> paths;
    for (const auto& [key, file] : impl_->files) paths.push_back(file.path);
    return paths;
}

const std::vector<std::string>& MemoryPlatform::TraceLines() const { return impl_->trace; }
void MemoryPlatform::ClearTrace() { impl_->trace.clear(); }
std::size_t MemoryPlatform::OpenFileCount() const { return impl_->handles.size(); }
std::uint64_t MemoryPlatform::PagesInUse() const { return impl_->pages.BytesInUse(); }
std::uint64_t MemoryPlatform::PagesKept() const { return impl_->pages.BytesKept(); }
std::uint64_t MemoryPlatform::PeakPagesInUse() const { return impl_->peakPagesInUse; }
const std::vector<std::string>& MemoryPlatform::CreatedPaths() const { return impl_->created; }
const std::vector<std::string>& MemoryPlatform::ReplacedPaths() const { return impl_->replaced; }

// --- Files -----------------------------------------------------------------

FileHandle MemoryPlatform::OpenRead(const std::string& path) {
    const std::string canonical = Canonical(path);
    const std::string key = UpperCase(canonical);
    if (const Fault* fault = impl_->Fires(Op::OpenRead, canonical)) throw IoFailure(fault->code);
    if (const int code = impl_->OpenFailure(path, canonical)) throw IoFailure(code);
    if (impl_->files.count(key) == 0) throw IoFailure(kFileNotFound);

    const FileHandle id = impl_->nextHandle++;
    impl_->handles[id] = Impl::Handle{
        .key = key, .path = impl_->files[key].path, .position = 0, .writable = false, .exclusive = false};
    return id;
}

FileHandle MemoryPlatform::Create(const std::string& path, ShareMode share) {
    const std::string canonical = Canonical(path);
    const std::string key = UpperCase(canonical);
    impl_->created.push_back(canonical);
    if (const Fault* fault = impl_->Fires(Op::Create, canonical)) throw IoFailure(fault->code);
    int code = impl_->OpenFailure(path, canonical);
    // Windows checks the rights before the other openers' sharing.
    if ((code == 0 || code == kSharingViolation) && impl_->IsProtected(Impl::ParentKey(key))) code = kAccessDenied;
    if (code != 0) throw IoFailure(code);
    // Asking for no sharing fails while anyone else has the file open.
    if (share == ShareMode::None && impl_->IsOpen(key)) throw IoFailure(kSharingViolation);
    const auto existing = impl_->files.find(key);
    if (existing != impl_->files.end() && existing->second.readOnly) throw IoFailure(kAccessDenied);

    auto [it, added] = impl_->files.try_emplace(key, Impl::File{canonical, {}});
    if (!added) it->second.bytes.clear();  // the name keeps its first letter case, as on Windows
    const FileHandle id = impl_->nextHandle++;
    impl_->handles[id] = Impl::Handle{
        .key = key, .path = it->second.path, .position = 0, .writable = true, .exclusive = share == ShareMode::None};
    return id;
}

void MemoryPlatform::Read(FileHandle file, void* buffer, std::size_t count) {
    const auto h = impl_->handles.find(file);
    if (h == impl_->handles.end()) throw IoFailure(kIoFileNotOpen);
    Impl::Handle& handle = h->second;
    const std::vector<std::uint8_t>& bytes = impl_->files[handle.key].bytes;

    std::size_t wanted = count;
    const Fault* fault = impl_->Fires(Op::Read, handle.path);
    if (fault != nullptr && !fault->partial) throw IoFailure(fault->code);
    if (fault != nullptr) wanted = std::min(count, *fault->partial);

    const std::uint64_t available = handle.position < bytes.size() ? bytes.size() - handle.position : 0;
    const std::size_t moved = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, available));
    if (moved > 0) std::memcpy(buffer, bytes.data() + handle.position, moved);
    handle.position += moved;

    if (fault != nullptr && fault->useCode) throw IoFailure(fault->code);
    if (moved < count) throw IoFailure(kIoReadBeyondEnd);
}

void MemoryPlatform::Write(FileHandle file, const void* buffer, std::size_t count) {
    const auto h = impl_->handles.find(file);
    if (h == impl_->handles.end()) throw IoFailure(kIoFileNotOpen);
    Impl::Handle& handle = h->second;
    if (!handle.writable) throw IoFailure(kAccessDenied);  // a handle opened for reading only
    std::vector<std::uint8_t>& bytes = impl_->files[handle.key].bytes;

    std::size_t wanted = count;
    const Fault* fault = impl_->Fires(Op::Write, handle.path);
    if (fault != nullptr && !fault->partial) throw IoFailure(fault->code);
    if (fault != nullptr) wanted = std::min(count, *fault->partial);

    // The furthest this file may reach with every other file's bytes kept.
    std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
    if (impl_->diskCapacity) {
        const std::uint64_t others = impl_->BytesOnDisk() - bytes.size();
        limit = *impl_->diskCapacity > others ? *impl_->diskCapacity - others : 0;
    }
    const std::uint64_t room = handle.position < limit ? limit - handle.position : 0;
    const std::size_t moved = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, room));
    if (moved > 0) {
        const std::uint64_t end = handle.position + moved;
        if (end > bytes.size()) bytes.resize(static_cast<std::size_t>(end));  // a gap reads as zeros
        std::memcpy(bytes.data() + handle.position, buffer, moved);
        handle.position = end;
    }

    if (fault != nullptr && fault->useCode) throw IoFailure(fault->code);
    if (moved < count) throw IoFailure(kIoDiskFull);
}

std::uint64_t MemoryPlatform::Size(FileHandle file) {
    const auto h = impl_->handles.find(file);
    if (h == impl_->handles.end()) throw IoFailure(kIoFileNotOpen);
    if (const Fault* fault = impl_->Fires(Op::Size, h->second.path)) throw IoFailure(fault->code);
    return impl_->files[h->second.key].bytes.size();
}

std::int32_t MemoryPlatform::Position(FileHandle file) {
    const auto h = impl_->handles.find(file);
    if (h == impl_->handles.end()) throw IoFailure(kIoFileNotOpen);
    if (const Fault* fault = impl_->Fires(Op::Position, h->second.path)) throw IoFailure(fault->code);
    // Seek stops below 2^31, but a read or write can carry the position past it.
    if (h->second.position >= kFirstUnreachablePosition) throw IoFailure(kIoNegativeSeek);
    return static_cast<std::int32_t>(h->second.position);
}

void MemoryPlatform::Seek(FileHandle file, std::uint32_t position) {
    const auto h = impl_->handles.find(file);
    if (h == impl_->handles.end()) throw IoFailure(kIoFileNotOpen);
    if (const Fault* fault = impl_->Fires(Op::Seek, h->second.path)) throw IoFailure(fault->code);
    if (position >= kFirstUnreachablePosition) throw IoFailure(kIoNegativeSeek);
    h->second.position = position;  // beyond the end is allowed, as on Windows
}

// A Close that fails leaves the file open, so a test can see what a failing
// close leaves behind.
void MemoryPlatform::Close(FileHandle file) {
    const auto h = impl_->handles.find(file);
    if (h == impl_->handles.end()) throw IoFailure(kIoFileNotOpen);
    if (const Fault* fault = impl_->Fires(Op::Close, h->second.path)) throw IoFailure(fault->code);
    impl_->handles.erase(h);
}

void MemoryPlatform::Replace(const std::string& from, const std::string& to, ShareMode share) {
    impl_->Move(UpperCase(Canonical(from)), to, Canonical(to), share);
}

bool MemoryPlatform::Remove(const std::string& path) {
    const std::string canonical = Canonical(path);
    const std::string key = UpperCase(canonical);
    if (impl_->Fires(Op::Remove, canonical) != nullptr) return false;
    const auto it = impl_->files.find(key);
    if (path.empty() || it == impl_->files.end() || it->second.readOnly || impl_->IsOpen(key) ||
        impl_->IsProtected(Impl::ParentKey(key)))
        return false;
    impl_->files.erase(it);
    return true;
}

FileHandle MemoryPlatform::CreateNew(const std::string& path, ShareMode share) {
    const std::string canonical = Canonical(path);
    const std::string key = UpperCase(canonical);
    impl_->created.push_back(canonical);
    if (const Fault* fault = impl_->Fires(Op::Create, canonical)) throw IoFailure(fault->code);
    // A name that is taken is taken, whoever holds it and whatever it is. A
    // path that ends in a separator names no file at all, and fails as
    // Create fails it.
    const bool named = !path.empty() && !IsSeparator(path.back());
    if (named && (impl_->files.count(key) != 0 || impl_->folders.count(key) != 0)) return kNoFile;
    int code = impl_->OpenFailure(path, canonical);
    if (code == 0 && impl_->IsProtected(Impl::ParentKey(key))) code = kAccessDenied;
    if (code != 0) throw IoFailure(code);

    impl_->files.emplace(key, Impl::File{canonical, {}});
    const FileHandle id = impl_->nextHandle++;
    impl_->handles[id] = Impl::Handle{
        .key = key, .path = canonical, .position = 0, .writable = true, .exclusive = share == ShareMode::None};
    return id;
}

// The close is the step a failing Close fault stops; unlike Close, the file
// is then deleted and the handle gone, as for any failure of the move.
void MemoryPlatform::MoveIntoPlace(FileHandle file, const std::string& to, ShareMode share) {
    const auto h = impl_->handles.find(file);
    if (h == impl_->handles.end()) throw IoFailure(kIoFileNotOpen);
    const std::string key = h->second.key;
    try {
        if (const Fault* fault = impl_->Fires(Op::Close, h->second.path)) throw IoFailure(fault->code);
        impl_->handles.erase(h);
        impl_->Move(key, to, Canonical(to), share);
    } catch (...) {
        impl_->handles.erase(file);
        impl_->files.erase(key);
        throw;
    }
}

void MemoryPlatform::Discard(FileHandle file) noexcept {
    const auto h = impl_->handles.find(file);
    if (h == impl_->handles.end()) return;
    impl_->files.erase(h->second.key);
    impl_->handles.erase(h);
}

std::vector<std::string> MemoryPlatform::NamesIn(const std::string& folder, std::string_view prefix) {
    const std::string folderKey = UpperCase(Canonical(folder));
    std::vector<std::string> names;
    const auto collect = [&](const std::string& key, const std::string& path) {
        if (key.size() <= 3 || Impl::ParentKey(key) != folderKey) return;
        const std::string name = path.substr(path.find_last_of('\\') + 1);
        if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
    };
    for (const auto& [key, file] : impl_->files) collect(key, file.path);
    for (const auto& [key, path] : impl_->folders) collect(key, path);
    return names;
}

FileRemoval MemoryPlatform::RemovePlainFile(const std::string& path) {
    const std::string canonical = Canonical(path);
    const std::string key = UpperCase(canonical);
    if (impl_->Fires(Op::Remove, canonical) != nullptr) return FileRemoval::Failed;
    if (!path.empty() && impl_->folders.count(key) != 0) return FileRemoval::NotPlain;
    const auto it = impl_->files.find(key);
    if (path.empty() || it == impl_->files.end()) return FileRemoval::Missing;
    if (impl_->IsOpen(key) || impl_->locked.count(key) != 0) return FileRemoval::InUse;
    if (it->second.readOnly || impl_->IsProtected(Impl::ParentKey(key))) return FileRemoval::Failed;
    impl_->files.erase(it);
    return FileRemoval::Removed;
}

bool MemoryPlatform::RemoveEmptyFolder(const std::string& path) {
    const std::string canonical = Canonical(path);
    const std::string key = UpperCase(canonical);
    if (impl_->Fires(Op::Remove, canonical) != nullptr) return false;
    if (path.empty() || key.size() <= 3 || impl_->folders.count(key) == 0) return false;
    if (impl_->IsProtected(Impl::ParentKey(key))) return false;
    const auto holds = [&key](const std::string& other) { return Impl::ParentKey(other) == key; };
    for (const auto& [other, file] : impl_->files)
        if (holds(other)) return false;
    for (const auto& [other, folder] : impl_->folders)
        if (other.size() > 3 && holds(other)) return false;
    impl_->folders.erase(key);
    return true;
}

bool MemoryPlatform::IsLink(const std::string&) { return false; }

std::uint64_t MemoryPlatform::RandomNumber() {
    if (impl_->nextRandom.empty()) return kFixedRandom;
    const std::uint64_t number = impl_->nextRandom.back();
    impl_->nextRandom.pop_back();
    return number;
}

// --- Page buffers ----------------------------------------------------------

void* MemoryPlatform::AllocatePages(std::uint64_t bytes, std::uint64_t filled) {
    if (impl_->Fires(Op::AllocatePages, "") != nullptr) return nullptr;
    void* block = impl_->pages.Allocate(bytes, filled);
    if (block == nullptr) return nullptr;
    std::memset(block, kUnfilled, static_cast<std::size_t>(std::min(filled, bytes)));
    impl_->peakPagesInUse = std::max(impl_->peakPagesInUse, impl_->pages.BytesInUse() + impl_->pages.BytesKept());
    return block;
}

void MemoryPlatform::ReleasePages(void* pages) { impl_->pages.Release(pages); }

void MemoryPlatform::ReleaseKeptPages() { impl_->pages.ReleaseKept(); }

void MemoryPlatform::Trace(const std::string& line) { impl_->trace.push_back(line); }

// --- Text ------------------------------------------------------------------

// The code page of western Windows, fixed, so that tests do not depend on
// the machine they run on.
std::string MemoryPlatform::AnsiToUtf8(std::string_view ansi) { return Windows1252ToUtf8(ansi); }

// --- File system queries ---------------------------------------------------

bool MemoryPlatform::FileExists(const std::string& path) {
    const std::string canonical = Canonical(path);
    if (impl_->Fires(Op::FileExists, canonical) != nullptr) return false;
    return !path.empty() && impl_->files.count(UpperCase(canonical)) != 0;
}

bool MemoryPlatform::FolderExists(const std::string& path) {
    const std::string canonical = Canonical(path);
    if (impl_->Fires(Op::FolderExists, canonical) != nullptr) return false;
    return !path.empty() && impl_->folders.count(UpperCase(canonical)) != 0;
}

bool MemoryPlatform::CreateFolder(const std::string& path) {
    const std::string canonical = Canonical(path);
    const std::string key = UpperCase(canonical);
    if (impl_->Fires(Op::CreateFolder, canonical) != nullptr) return false;
    if (path.empty() || canonical.size() == 3) return false;  // no name, or a drive root
    const std::string name = canonical.substr(canonical.find_last_of('\\') + 1);
    const std::string parent = key.substr(0, std::max<std::size_t>(key.find_last_of('\\'), 3));
    if (!IsValidName(name) || impl_->folders.count(parent) == 0 || impl_->IsProtected(parent)) return false;
    if (impl_->folders.count(key) != 0 || impl_->files.count(key) != 0) return false;
    impl_->folders[key] = canonical;
    return true;
}

// Like GetDiskFreeSpaceEx, any existing folder of the drive will do.
std::int64_t MemoryPlatform::FreeBytes(const std::string& driveRoot) {
    const std::string canonical = Canonical(driveRoot);
    if (impl_->Fires(Op::FreeBytes, canonical) != nullptr) return -1;
    if (driveRoot.empty() || impl_->folders.count(UpperCase(canonical)) == 0) return -1;
    const auto it = impl_->freeBytes.find(UpperCase(canonical.substr(0, 3)));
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
    const std::string key = UpperCase(Canonical(folder));
    return impl_->folders.count(key) != 0 && !impl_->IsProtected(key);
}

bool MemoryPlatform::IsElevated() { return impl_->elevated; }

// --- Start-up defaults -----------------------------------------------------

std::string MemoryPlatform::AppDataFolder() { return impl_->appData; }

bool MemoryPlatform::ReadMachineString(const std::string& key, const std::string& name,
                                       std::string& value) {
    const auto k = impl_->machine.find(UpperCase(key));
    if (k == impl_->machine.end()) return false;
    const auto v = k->second.find(UpperCase(name));
    if (v == k->second.end()) {
        value.clear();
        return true;
    }
    if (v->second.wrongType) throw Error("Invalid data type for '" + name + "'");
    value = v->second.text;
    return true;
}

std::optional<MachineValue> MemoryPlatform::ReadMachineValue(const std::string& key, const std::string& name) {
    const auto k = impl_->machine.find(UpperCase(key));
    if (k == impl_->machine.end()) return std::nullopt;
    const auto v = k->second.find(UpperCase(name));
    if (v == k->second.end()) return MachineValue{};
    if (v->second.number)
        return MachineValue{.type = MachineValue::Type::Number, .text = {}, .number = *v->second.number};
    if (v->second.wrongType) return MachineValue{.type = MachineValue::Type::Other, .text = {}, .number = 0};
    return MachineValue{.type = MachineValue::Type::Text, .text = v->second.text, .number = 0};
}

}  // namespace quarnel
