// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix_platform.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "base/error.h"
#include "base/paths.h"
#include "base/unicode.h"
#include "platform/posix_pages.h"
#include "platform/posix_path_case.h"

namespace quarnel {
namespace {

// Linux moves at most about 2 GiB in one read() or write(); smaller chunks keep
// every call well inside that.
constexpr std::size_t kChunk = std::size_t{1} << 30;

std::string NativePath(const std::string& path) {
    std::string native = path;
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

// The path as the file system holds it: each component that is missing in
// its exact case takes the case of an existing entry, as under Wine.
std::string OnDisk(const std::string& path) { return MatchExistingCase(NativePath(path)); }

bool IsFolder(const std::string& nativePath) {
    struct stat st {};
    return ::stat(nativePath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder part of a native path; "." for a bare name.
std::string ParentOf(const std::string& nativePath) {
    std::string trimmed = nativePath;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const auto cut = trimmed.find_last_of('/');
    if (cut == std::string::npos) return ".";
    return cut == 0 ? "/" : trimmed.substr(0, cut);
}

// A call that a signal interrupted (EINTR) is made again.
template <class Call>
auto Retrying(Call call) {
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR) return result;
    }
}

[[noreturn]] void RaiseErrno(int error, const std::string& nativePath = "") {
    throw IoFailure(WindowsCodeOfErrno(error, nativePath));
}

// The flock() lock of a file opened with a sharing mode: shared for files
// others may open too, exclusive for a file opened without sharing.
int LockFor(ShareMode share) { return share == ShareMode::None ? LOCK_EX : LOCK_SH; }

// Takes the flock() lock that stands for Windows' sharing; on a conflict the
// descriptor is closed and the sharing violation raised. A file system
// without flock() support goes on without the lock.
void LockOrRaise(int fd, int lock, const std::string& nativePath) {
    const int locked = Retrying([&] { return ::flock(fd, lock | LOCK_NB); });
    if (locked != 0 && errno != ENOLCK && errno != EOPNOTSUPP && errno != ENOSYS) {
        const int error = errno;
        ::close(fd);
        RaiseErrno(error, nativePath);
    }
}

// renameat(), after the target is opened for reading and writing and locked
// as creating it in place would, without emptying it: a folder, a file this
// user may not write and a file another opener holds locked fail here with
// the codes of that creation, since rename() ignores locks and modes. A
// missing target is simply created by the rename, and a link at the target is
// replaced by it: the probe does not follow it (O_NOFOLLOW), nor does it wait
// on a FIFO (O_NONBLOCK).
void RenameOver(int fromFolder, const std::string& from, int folder, const std::string& name, ShareMode share) {
    const int probe =
        Retrying([&] { return ::openat(folder, name.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK); });
    if (probe < 0 && errno != ENOENT && errno != ELOOP) RaiseErrno(errno);
    if (probe >= 0) LockOrRaise(probe, LockFor(share), name);
    const int moved = ::renameat(fromFolder, from.c_str(), folder, name.c_str());
    const int error = errno;
    if (probe >= 0) ::close(probe);
    if (moved != 0) RaiseErrno(error);
}

}  // namespace

int WindowsCodeOfErrno(int error, const std::string& nativePath) {
    switch (error) {
    case ENOENT:
        return nativePath.empty() || IsFolder(ParentOf(nativePath)) ? kFileNotFound : kPathNotFound;
    case ENOTDIR: return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return kAccessDenied;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case EBADF: return kInvalidHandle;
    case ENOSPC:
    case EDQUOT: return kNoSpaceOnDisk;  // a full disk, or the user's quota on it
    case EEXIST: return kFileExists;
    case ENAMETOOLONG: return kFilenameTooLong;
    case EBUSY:
    case ETXTBSY:
    case EWOULDBLOCK: return kSharingViolation;
    case EIO: return kDeviceIoError;
    default: return kGeneralFailure;
    }
}

// A temporary file still open is one whose write never finished.
PosixPlatform::~PosixPlatform() {
    for (const auto& [fd, temporary] : created_) {
        ::unlinkat(temporary.folder, temporary.name.c_str(), 0);
        ::close(temporary.folder);
    }
    for (const int fd : open_) ::close(fd);
    for (const int fd : folders_) ::close(fd);
}

int PosixPlatform::Descriptor(FileHandle file) const {
    if (file < 0 || file > std::numeric_limits<int>::max() || open_.count(static_cast<int>(file)) == 0) {
        throw IoFailure(kIoFileNotOpen);
    }
    return static_cast<int>(file);
}

FileHandle PosixPlatform::OpenRead(const std::string& path) {
    const std::string native = OnDisk(path);
    const int fd = Retrying([&] { return ::open(native.c_str(), O_RDONLY | O_CLOEXEC); });
    if (fd < 0) RaiseErrno(errno, native);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        // Windows refuses to open a folder as a file.
        const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        RaiseErrno(error, native);
    }
    LockOrRaise(fd, LOCK_SH, native);
    open_.insert(fd);
    return fd;
}

namespace {

// read() or write() until `count` bytes have moved; none moved before that
// raises `shortCode`.
template <typename Byte, typename Move>
void MoveAll(Byte* at, std::size_t count, int shortCode, Move move) {
    while (count > 0) {
        const ssize_t moved = Retrying([&] { return move(at, std::min(count, kChunk)); });
        if (moved < 0) RaiseErrno(errno);
        if (moved == 0) throw IoFailure(shortCode);
        at += moved;
        count -= static_cast<std::size_t>(moved);
    }
}

}  // namespace

void PosixPlatform::Read(FileHandle file, void* buffer, std::size_t count) {
    const int fd = Descriptor(file);
    MoveAll(static_cast<std::uint8_t*>(buffer), count, kIoReadBeyondEnd,
            [fd](std::uint8_t* at, std::size_t n) { return ::read(fd, at, n); });
}

void PosixPlatform::Write(FileHandle file, const void* buffer, std::size_t count) {
    const int fd = Descriptor(file);
    MoveAll(static_cast<const std::uint8_t*>(buffer), count, kIoDiskFull,
            [fd](const std::uint8_t* at, std::size_t n) { return ::write(fd, at, n); });
}

std::uint64_t PosixPlatform::Size(FileHandle file) {
    struct stat st {};
    if (::fstat(Descriptor(file), &st) != 0) RaiseErrno(errno);
    return static_cast<std::uint64_t>(st.st_size);
}

void PosixPlatform::SetSize(FileHandle file, std::uint64_t size) {
    const int fd = Descriptor(file);
    if (Retrying([&] { return ::ftruncate(fd, static_cast<off_t>(size)); }) != 0) RaiseErrno(errno);
}

void PosixPlatform::Seek(FileHandle file, std::uint32_t position) {
    const int fd = Descriptor(file);
    if (position >= kFirstUnreachablePosition) throw IoFailure(kIoNegativeSeek);
    if (::lseek(fd, static_cast<off_t>(position), SEEK_SET) < 0) RaiseErrno(errno);
}

// Linux releases the descriptor even when close() reports an error, so it
// leaves the open set either way.
void PosixPlatform::Close(FileHandle file) {
    const int fd = Descriptor(file);
    open_.erase(fd);
    if (const auto created = created_.find(fd); created != created_.end()) {
        ::close(created->second.folder);
        created_.erase(created);
    }
    if (::close(fd) != 0 && errno != EINTR) RaiseErrno(errno);
}

int PosixPlatform::FolderDescriptor(FolderHandle folder) const {
    if (folder < 0 || folder > std::numeric_limits<int>::max()) return -1;
    return folders_.count(static_cast<int>(folder)) != 0 ? static_cast<int>(folder) : -1;
}

namespace {

// One name inside a folder: never empty, never the folder itself or the one
// above it, never a path.
bool IsComponent(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

FileIdentity IdentityOf(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace

FolderHandle PosixPlatform::OpenFolder(const std::string& path) {
    const std::string native = path.empty() ? std::string(".") : OnDisk(path);
    const int fd = Retrying([&] { return ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0) return kNoFolder;
    folders_.insert(fd);
    return fd;
}

FolderHandle PosixPlatform::OpenSubfolder(FolderHandle folder, const std::string& name) {
    const int at = FolderDescriptor(folder);
    if (at < 0 || !IsComponent(name)) return kNoFolder;
    const std::string found = MatchExistingCaseAt(at, name);
    const int fd =
        Retrying([&] { return ::openat(at, found.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
    if (fd < 0) return kNoFolder;
    folders_.insert(fd);
    return fd;
}

bool PosixPlatform::CreateFolderIn(FolderHandle folder, const std::string& name) {
    const int at = FolderDescriptor(folder);
    return at >= 0 && IsComponent(name) && ::mkdirat(at, name.c_str(), 0777) == 0;
}

// O_EXCL | O_NOFOLLOW refuses any name that is taken, a dangling link
// included. The folder's descriptor is duplicated for the file, so that its
// rename or deletion finds that folder whatever becomes of the caller's.
FileHandle PosixPlatform::CreateNewIn(FolderHandle folder, const std::string& name, ShareMode share) {
    const int at = FolderDescriptor(folder);
    if (at < 0) throw IoFailure(kPathNotFound);
    if (!IsComponent(name)) throw IoFailure(kInvalidName);
    const int fd = Retrying(
        [&] { return ::openat(at, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666); });
    if (fd < 0 && errno == EEXIST) return kNoFile;
    if (fd < 0) throw IoFailure(errno == ENOENT ? kPathNotFound : WindowsCodeOfErrno(errno));
    const int own = ::fcntl(at, F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
        const int error = errno;
        ::close(fd);
        ::unlinkat(at, name.c_str(), 0);
        RaiseErrno(error);
    }
    try {
        LockOrRaise(fd, LockFor(share), name);
    } catch (...) {
        ::unlinkat(at, name.c_str(), 0);  // LockOrRaise closed it
        ::close(own);
        throw;
    }
    open_.insert(fd);
    created_[fd] = {own, name};
    return fd;
}

// The file is closed first: a close that fails may have lost what was
// written, and such a file must not take the target's place.
void PosixPlatform::MoveIntoPlaceIn(FileHandle file, FolderHandle folder, const std::string& name, ShareMode share) {
    const int fd = Descriptor(file);
    const auto created = created_.find(fd);
    if (created == created_.end()) throw IoFailure(kIoFileNotOpen);  // not a file of CreateNewIn
    const Created temporary = created->second;
    created_.erase(created);
    open_.erase(fd);
    try {
        if (::close(fd) != 0 && errno != EINTR) RaiseErrno(errno);
        const int at = FolderDescriptor(folder);
        if (at < 0) throw IoFailure(kPathNotFound);
        if (!IsComponent(name)) throw IoFailure(kInvalidName);
        RenameOver(temporary.folder, temporary.name, at, name, share);
    } catch (...) {
        ::unlinkat(temporary.folder, temporary.name.c_str(), 0);
        ::close(temporary.folder);
        throw;
    }
    ::close(temporary.folder);
}

void PosixPlatform::Discard(FileHandle file) noexcept {
    if (file < 0 || file > std::numeric_limits<int>::max()) return;
    const int fd = static_cast<int>(file);
    const auto created = created_.find(fd);
    if (created == created_.end()) return;
    ::unlinkat(created->second.folder, created->second.name.c_str(), 0);
    ::close(created->second.folder);
    ::close(fd);
    open_.erase(fd);
    created_.erase(created);
}

void PosixPlatform::CloseFolder(FolderHandle folder) noexcept {
    const int fd = FolderDescriptor(folder);
    if (fd < 0) return;
    folders_.erase(fd);
    ::close(fd);
}

EntryKind PosixPlatform::KindIn(FolderHandle folder, const std::string& name) {
    const int at = FolderDescriptor(folder);
    struct stat st {};
    if (at < 0 || !IsComponent(name) ||
        ::fstatat(at, MatchExistingCaseAt(at, name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return EntryKind::Missing;
    }
    return S_ISLNK(st.st_mode) ? EntryKind::Link : S_ISDIR(st.st_mode) ? EntryKind::Folder : EntryKind::File;
}

FileHandle PosixPlatform::OpenReadIn(FolderHandle folder, const std::string& name, FileIdentity& identity) {
    const int at = FolderDescriptor(folder);
    if (at < 0) throw IoFailure(kPathNotFound);
    if (!IsComponent(name)) throw IoFailure(kInvalidName);
    const std::string found = MatchExistingCaseAt(at, name);
    // O_NONBLOCK: a FIFO planted at the name must not hold the open up.
    const int fd =
        Retrying([&] { return ::openat(at, found.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK); });
    if (fd < 0) throw IoFailure(errno == ELOOP ? kAccessDenied : WindowsCodeOfErrno(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw IoFailure(kAccessDenied);
    }
    LockOrRaise(fd, LOCK_SH, found);
    identity = IdentityOf(st);
    open_.insert(fd);
    return fd;
}

// Its exclusive flock() lock is taken first, then it is read through that
// descriptor for `holds`, then unlinkat() once fstatat() has found that the
// name still leads to it. Between that check and the unlinkat() only a rename
// inside this same folder could put another file at the name. The lock is
// advisory: a writer that takes none may still change the file between its
// reading and the unlinkat() (docs/linux.md).
FileRemoval PosixPlatform::RemoveFileIn(FolderHandle folder, const std::string& name, const ExpectedFile* expected) {
    const int at = FolderDescriptor(folder);
    if (at < 0 || !IsComponent(name)) return FileRemoval::Missing;
    const std::string found = MatchExistingCaseAt(at, name);
    const auto failure = [](int error) {
        return error == ENOENT ? FileRemoval::Missing : error == ELOOP ? FileRemoval::NotPlain : FileRemoval::Failed;
    };
    struct stat named {};
    if (::fstatat(at, found.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) return failure(errno);
    if (!S_ISREG(named.st_mode) || (expected != nullptr && IdentityOf(named) != expected->identity)) {
        return FileRemoval::NotPlain;
    }
    const int fd =
        Retrying([&] { return ::openat(at, found.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK); });
    if (fd < 0) return failure(errno);
    open_.insert(fd);  // for `holds`, which reads through this platform's calls
    struct stat opened {};
    struct stat again {};
    FileRemoval outcome = FileRemoval::Removed;
    if (::fstat(fd, &opened) != 0 || IdentityOf(opened) != IdentityOf(named)) {
        outcome = FileRemoval::NotPlain;
    } else if (Retrying([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) != 0) {
        outcome = errno == EWOULDBLOCK ? FileRemoval::InUse : FileRemoval::Failed;
    } else if (expected != nullptr && expected->holds && !expected->holds(fd)) {
        outcome = FileRemoval::NotPlain;
    } else if (::fstatat(at, found.c_str(), &again, AT_SYMLINK_NOFOLLOW) != 0) {
        outcome = failure(errno);
    } else if (!S_ISREG(again.st_mode) || IdentityOf(again) != IdentityOf(named)) {
        outcome = FileRemoval::NotPlain;
    } else if (::unlinkat(at, found.c_str(), 0) != 0) {
        outcome = failure(errno);
    }
    open_.erase(fd);
    ::close(fd);
    return outcome;
}

bool PosixPlatform::RemoveEmptyFolderIn(FolderHandle folder, const std::string& name) {
    const int at = FolderDescriptor(folder);
    if (at < 0 || !IsComponent(name)) return false;
    const std::string found = MatchExistingCaseAt(at, name);
    struct stat st {};
    // unlinkat() with AT_REMOVEDIR refuses a link put there since (ENOTDIR).
    return ::fstatat(at, found.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) &&
           ::unlinkat(at, found.c_str(), AT_REMOVEDIR) == 0;
}

std::vector<std::string> PosixPlatform::NamesIn(FolderHandle folder, std::string_view prefix) {
    const int at = FolderDescriptor(folder);
    if (at < 0) return {};
    std::vector<std::string> names = FolderEntriesAt(at);
    std::erase_if(names, [prefix](const std::string& name) { return !name.starts_with(prefix); });
    return names;
}

// getrandom(), or /dev/urandom where the kernel lacks it.
std::uint64_t PosixPlatform::RandomNumber() {
    std::uint64_t number = 0;
    ssize_t got = Retrying([&] { return ::getrandom(&number, sizeof number, 0); });
    if (got == static_cast<ssize_t>(sizeof number)) return number;
    const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) RaiseErrno(errno);
    got = ::read(fd, &number, sizeof number);
    ::close(fd);
    if (got != static_cast<ssize_t>(sizeof number)) throw IoFailure(kGeneralFailure);
    return number;
}

PosixPlatform::PosixPlatform() : pages_(MakePosixPages()) {}

void PosixPlatform::Trace(const std::string& line) {
    if (traceSink_) traceSink_(line);
}

std::string PosixPlatform::AnsiToUtf8(std::string_view ansi) { return Windows1252ToUtf8(ansi); }

EntryKind PosixPlatform::KindOf(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(OnDisk(path).c_str(), &st) != 0) return EntryKind::Missing;
    return S_ISDIR(st.st_mode) ? EntryKind::Folder : S_ISREG(st.st_mode) ? EntryKind::File : EntryKind::Missing;
}

std::int64_t PosixPlatform::FreeBytes(const std::string& driveRoot) {
    struct statvfs fs {};
    if (driveRoot.empty() || ::statvfs(OnDisk(driveRoot).c_str(), &fs) != 0) return -1;
    const unsigned long long unit = fs.f_frsize != 0 ? fs.f_frsize : fs.f_bsize;
    const unsigned long long blocks = fs.f_bavail;
    constexpr auto kMax = static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
    if (unit != 0 && blocks > kMax / unit) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(blocks * unit);
}

std::string PosixPlatform::AbsolutePath(const std::string& path) {
    std::string native = NativePath(path);
    if (native.empty() || native[0] != '/') {
        std::vector<char> cwd(4096);
        while (::getcwd(cwd.data(), cwd.size()) == nullptr) {
            if (errno != ERANGE) return native;  // no current folder to resolve against
            cwd.resize(cwd.size() * 2);
        }
        native = std::string(cwd.data()) + "/" + native;
    }
    std::vector<std::string_view> parts;
    for (const std::string_view part : PathParts(native)) {
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (part != ".") {
            parts.push_back(part);
        }
    }
    std::string result;
    for (const std::string_view part : parts) (result += '/') += part;
    if (result.empty() || native.back() == '/') result += '/';
    return result;
}

std::string PosixPlatform::SystemErrorText(int code) {
    static const struct {
        int code;
        int error;
    } kErrnoOfCode[] = {
        {kFileNotFound, ENOENT},  {kPathNotFound, ENOENT},   {kTooManyOpenFiles, EMFILE},
        {kAccessDenied, EACCES},  {kInvalidHandle, EBADF},   {kSharingViolation, EWOULDBLOCK},
        {kFileExists, EEXIST},    {kNoSpaceOnDisk, ENOSPC},  {kFilenameTooLong, ENAMETOOLONG},
        {kDeviceIoError, EIO},
    };
    for (const auto& entry : kErrnoOfCode) {
        if (entry.code == code) return std::strerror(entry.error);
    }
    return "Unknown error " + std::to_string(code);
}

// The kernel answers for the effective ids (AT_EACCESS), and nothing is created.
bool PosixPlatform::MayCreateFilesIn(const std::string& folder) {
    const std::string native = folder.empty() ? std::string(".") : OnDisk(folder);
    return IsFolder(native) && ::faccessat(AT_FDCWD, native.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool PosixPlatform::IsElevated() { return ::geteuid() == 0; }

std::unique_ptr<Platform> MakeNativePlatform() { return std::make_unique<PosixPlatform>(); }

}  // namespace quarnel
