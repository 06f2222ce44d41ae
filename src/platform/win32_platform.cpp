// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The Platform of the real program: Win32 with the wide ("W") calls, so that
// a path in any script reaches the system whole, whatever the ANSI code page.
// The program's UTF-8 is converted at each call (win32_wide.h).
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <winioctl.h>
#include <bcrypt.h>

#include <algorithm>
#include <limits>
#include <set>
#include <vector>

#include "base/error.h"
#include "base/paths.h"
#include "base/unicode.h"
#include "platform/page_allocator.h"
#include "platform/platform.h"
#include "platform/win32_elevation.h"
#include "platform/win32_nt.h"
#include "platform/win32_platform.h"
#include "platform/win32_wide.h"

namespace quarnel {
namespace {

// ReadFile and WriteFile count in DWORDs; 1 GiB chunks stay far inside that.
constexpr std::size_t kChunk = std::size_t{1} << 30;

[[noreturn]] void RaiseLastError() { throw IoFailure(static_cast<int>(::GetLastError())); }

// ReadFile or WriteFile until `count` bytes have moved; none moved before
// that (the end of the file, a full disk) raises `shortCode`.
template <typename Byte, typename Move>
void MoveAll(Byte* at, std::size_t count, int shortCode, Move move) {
    while (count > 0) {
        DWORD moved = 0;
        if (!move(at, static_cast<DWORD>(std::min(count, kChunk)), &moved)) RaiseLastError();
        if (moved == 0) throw IoFailure(shortCode);
        at += moved;
        count -= moved;
    }
}

DWORD ShareFlags(ShareMode share) { return share == ShareMode::None ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE; }

// https://learn.microsoft.com/windows/win32/api/fileapi/nf-fileapi-createfilew
// The link itself is opened, not what it points to. Wine follows a link all
// the same, so what is done through such a handle is checked apart.
constexpr DWORD kNoLinkFollowed = FILE_FLAG_OPEN_REPARSE_POINT;
// A name that leads to a named pipe must not let the pipe's server act with
// this process's rights: it may identify the caller, not impersonate it.
constexpr DWORD kIdentifyOnly = SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION;

// https://learn.microsoft.com/windows/win32/api/winbase/ns-winbase-file_disposition_info_ex
// With POSIX semantics the name goes as this handle closes, even while a
// handle that takes part in no sharing (attributes alone) holds it. Where
// they are not supported (87 from Wine 8, FAT, exFAT and Windows before 10
// 1709), it goes when its last handle is closed. The headers declare
// FileDispositionInfoEx (21) and its flags, DELETE and POSIX_SEMANTICS, for
// Windows 10 builds alone.
bool DeleteOpenFile(HANDLE file) {
    DWORD posix = 0x1 | 0x2;
    if (::SetFileInformationByHandle(file, static_cast<FILE_INFO_BY_HANDLE_CLASS>(21), &posix, sizeof posix))
        return true;
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// Why a file could not be opened for deletion, or deleted.
FileRemoval RemovalFailure(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return FileRemoval::Missing;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return FileRemoval::InUse;
    default: return FileRemoval::Failed;
    }
}

// A link or a folder where a plain file is to be read: refused as Windows
// refuses to read a folder.
constexpr int kNotPlainFileCode = ERROR_ACCESS_DENIED;

// What a held folder may be asked: its names, its attributes, and to be the
// root that names inside it are opened from.
constexpr DWORD kFolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Whether an open file is `name` in `folder` by its whole final path. Wine
// follows a link whatever the flags, and then names the file it reached.
bool IsNamedIn(HANDLE file, HANDLE folder, std::wstring_view name) {
    const std::wstring folderPath = nt::FinalPath(folder);
    const std::wstring filePath = nt::FinalPath(file);
    return !folderPath.empty() && !filePath.empty() &&
           ::CompareStringOrdinal(filePath.c_str(), -1, nt::FinalPathIn(folderPath, name).c_str(), -1, TRUE) ==
               CSTR_EQUAL;
}

// A plain file's attributes: neither a folder nor a reparse point.
bool IsPlainFile(HANDLE file) {
    const DWORD attributes = nt::AttributesOf(file);
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

// https://learn.microsoft.com/windows/win32/api/fileapi/nf-fileapi-createfilew
// Links on the way to the folder, and at the folder itself, are followed.
// "" is the current folder and "C:" that drive's current folder, as in a
// path's folder part ("C:" alone would open the volume).
HANDLE OpenFolderAt(const std::string& folder) {
    std::wstring wide = Widen(folder.empty() ? "." : folder);
    if (wide.back() == L':') wide += L'.';
    const HANDLE h = ::CreateFileW(wide.c_str(), kFolderAccess, kShareAll, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS | kIdentifyOnly, nullptr);
    if (h == INVALID_HANDLE_VALUE) return h;
    const DWORD attributes = nt::AttributesOf(h);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        ::CloseHandle(h);
        ::SetLastError(ERROR_DIRECTORY);
        return INVALID_HANDLE_VALUE;
    }
    return h;
}

// Closes a handle when it goes.
struct HandleCloser {
    HANDLE h;
    ~HandleCloser() {
        if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    }
};

// https://learn.microsoft.com/windows/win32/api/fileapi/ns-fileapi-by_handle_file_information
bool IdentityOf(HANDLE file, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file, &info)) return false;
    identity.volume = info.dwVolumeSerialNumber;
    identity.file = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    return true;
}

// A held folder is its handle; kNoFolder is INVALID_HANDLE_VALUE.
FolderHandle AsFolder(HANDLE h) { return reinterpret_cast<FolderHandle>(h); }
HANDLE Held(FolderHandle folder) { return reinterpret_cast<HANDLE>(folder); }

// A path's name, as Windows reads a path (NameStart).
std::string NameOf(const std::string& path) { return path.substr(NameStart(path)); }

// https://learn.microsoft.com/windows/win32/api/memoryapi/nf-memoryapi-virtualalloc
// A kept block shrinks by decommitting its tail; its reservation goes with
// the block.
class Win32Pages final : public PageAllocator {
public:
    ~Win32Pages() override { UnmapAll(); }

protected:
    void* Map(std::uint64_t length) override {
        if (length > std::numeric_limits<SIZE_T>::max()) return nullptr;
        return ::VirtualAlloc(nullptr, static_cast<SIZE_T>(length), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    }
    void Shrink(void* base, std::uint64_t length, std::uint64_t keep) override {
        ::VirtualFree(static_cast<std::uint8_t*>(base) + keep, static_cast<SIZE_T>(length - keep), MEM_DECOMMIT);
    }
    void Unmap(void* base, std::uint64_t) override { ::VirtualFree(base, 0, MEM_RELEASE); }
};

class Win32Platform : public Platform {
public:
    explicit Win32Platform(ElevationQuery isElevated) : isElevated_(isElevated) {}
    ~Win32Platform() override {
        for (const HANDLE h : open_) ::CloseHandle(h);
    }

    // https://learn.microsoft.com/windows/win32/api/fileapi/nf-fileapi-createfilew
    FileHandle OpenRead(const std::string& path) override {
        return Open(::CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    }

    void Read(FileHandle file, void* buffer, std::size_t count) override {
        const HANDLE h = Handle(file);
        MoveAll(static_cast<std::uint8_t*>(buffer), count, kIoReadBeyondEnd,
                [h](std::uint8_t* at, DWORD n, DWORD* got) { return ::ReadFile(h, at, n, got, nullptr); });
    }

    void Write(FileHandle file, const void* buffer, std::size_t count) override {
        const HANDLE h = Handle(file);
        MoveAll(static_cast<const std::uint8_t*>(buffer), count, kIoDiskFull,
                [h](const std::uint8_t* at, DWORD n, DWORD* put) { return ::WriteFile(h, at, n, put, nullptr); });
    }

    std::uint64_t Size(FileHandle file) override {
        LARGE_INTEGER size{};
        if (!::GetFileSizeEx(Handle(file), &size)) RaiseLastError();
        return static_cast<std::uint64_t>(size.QuadPart);
    }

    // https://learn.microsoft.com/windows/win32/api/winioctl/ni-winioctl-fsctl_set_sparse
    // NTFS allocates the zeros of a file it has not been told is sparse; a
    // file system without sparse files refuses the mark and allocates them.
    void SetSize(FileHandle file, std::uint64_t size) override {
        const HANDLE h = Handle(file);
        DWORD returned = 0;
        ::DeviceIoControl(h, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
        FILE_END_OF_FILE_INFO end{};
        end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
        if (!::SetFileInformationByHandle(h, FileEndOfFileInfo, &end, sizeof end)) RaiseLastError();
    }

    // A position at or above 2^31 is a negative LONG: SetFilePointer itself
    // refuses it with ERROR_NEGATIVE_SEEK. Checking first keeps the handle's
    // position as it was.
    void Seek(FileHandle file, std::uint32_t position) override {
        const HANDLE h = Handle(file);
        if (position >= kFirstUnreachablePosition) throw IoFailure(kIoNegativeSeek);
        if (::SetFilePointer(h, static_cast<LONG>(position), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
            RaiseLastError();
        }
    }

    void Close(FileHandle file) override {
        const HANDLE h = Handle(file);
        open_.erase(h);
        if (!::CloseHandle(h)) RaiseLastError();
    }

    void Discard(FileHandle file) noexcept override {
        const auto h = reinterpret_cast<HANDLE>(file);
        if (open_.erase(h) == 0) return;
        DeleteOpenFile(h);
        ::CloseHandle(h);
    }

    // https://learn.microsoft.com/windows/win32/api/bcrypt/nf-bcrypt-bcryptgenrandom
    // bcrypt.dll by its full path in System32, on the first draw, long after
    // WinMain restricted the DLL search; its own imports are looked for in its
    // folder first, even where that restriction is missing (docs/security.md).
    std::uint64_t RandomNumber() override {
        static const auto genRandom = []() -> decltype(&::BCryptGenRandom) {
            wchar_t system[MAX_PATH];
            const UINT length = ::GetSystemDirectoryW(system, MAX_PATH);
            if (length == 0 || length >= MAX_PATH) return nullptr;
            const std::wstring path = std::wstring(system, length) + L"\\bcrypt.dll";
            const HMODULE bcrypt = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
            return bcrypt == nullptr ? nullptr
                                     : reinterpret_cast<decltype(&::BCryptGenRandom)>(
                                           reinterpret_cast<void*>(::GetProcAddress(bcrypt, "BCryptGenRandom")));
        }();
        std::uint64_t number = 0;
        if (genRandom == nullptr ||
            genRandom(nullptr, reinterpret_cast<PUCHAR>(&number), sizeof number, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0)
            throw IoFailure(kGeneralFailure);
        return number;
    }

    PageAllocator& Pages() override { return pages_; }

    // An ASCII line goes out byte for byte, as every line always has. Other
    // text goes out as UTF-16; a debugger that does not ask for UTF-16 gets it
    // in the ANSI code page, where what the code page lacks becomes "?".
    void Trace(const std::string& line) override {
        if (IsAscii(line)) {
            ::OutputDebugStringA(line.c_str());
        } else {
            ::OutputDebugStringW(Widen(line).c_str());
        }
    }

    // https://learn.microsoft.com/windows/win32/api/stringapiset/nf-stringapiset-multibytetowidechar
    // A byte the code page does not define becomes its default character.
    std::string AnsiToUtf8(std::string_view ansi) override {
        if (ansi.empty() || ansi.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return {};
        const int size = static_cast<int>(ansi.size());
        const int units = ::MultiByteToWideChar(CP_ACP, 0, ansi.data(), size, nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(units), L'\0');
        ::MultiByteToWideChar(CP_ACP, 0, ansi.data(), size, wide.data(), units);
        return Narrow(wide);
    }

    // A file must have a time stamp that converts to a local DOS date and
    // time, as the runtime's file-age query asks.
    EntryKind KindOf(const std::string& path) override {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (path.empty() || !::GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &data))
            return EntryKind::Missing;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return EntryKind::Folder;
        FILETIME local{};
        WORD date = 0;
        WORD time = 0;
        return ::FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) && ::FileTimeToDosDateTime(&local, &date, &time)
                   ? EntryKind::File
                   : EntryKind::Missing;
    }

    // https://learn.microsoft.com/windows/win32/api/fileapi/nf-fileapi-getdiskfreespaceexw
    // The first figure honours the user's disk quota.
    std::int64_t FreeBytes(const std::string& driveRoot) override {
        ULARGE_INTEGER available{};
        if (!::GetDiskFreeSpaceExW(Widen(driveRoot).c_str(), &available, nullptr, nullptr)) return -1;
        const auto limit = static_cast<ULONGLONG>(std::numeric_limits<std::int64_t>::max());
        return static_cast<std::int64_t>(std::min(available.QuadPart, limit));
    }

    std::string AbsolutePath(const std::string& path) override {
        const std::wstring wide = Widen(path);
        std::vector<wchar_t> buffer(MAX_PATH);
        for (;;) {
            const DWORD length =
                ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
            if (length == 0) return path;  // nothing to resolve against: keep what was given
            if (length < buffer.size()) return Narrow(std::wstring_view(buffer.data(), length));
            buffer.resize(length + 1);  // too small: `length` is the size it needs
        }
    }

    std::string SystemErrorText(int code) override {
        wchar_t* text = nullptr;
        const DWORD length = ::FormatMessageW(
            FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
            static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        if (length == 0 || text == nullptr) return "Unknown error " + std::to_string(code);
        std::string result = Narrow(std::wstring_view(text, length));
        ::LocalFree(text);
        return result;
    }

    // https://learn.microsoft.com/windows/win32/api/fileapi/nf-fileapi-createfilew
    // The file system itself answers, through a hidden file of a name of our
    // own that goes again when it is closed. AccessCheck on the folder's
    // security descriptor would miss the privileges that pass it by, and
    // under Wine as root it denies what root may do. Nothing is left behind;
    // only a watcher of the folder's changes sees the file come and go.
    bool MayCreateFilesIn(const std::string& folder) override {
        std::string prefix = folder;
        if (!prefix.empty() && !IsSeparator(prefix.back()) && prefix.back() != ':') prefix += '\\';
        // A name some other file has already taken says nothing: try another.
        for (int attempt = 0; attempt < 8; ++attempt) {
            const std::string name = "~q" + std::to_string(::GetCurrentProcessId()) + "-" +
                                     std::to_string(++probeSerial_) + ".tmp";
            const HANDLE h = ::CreateFileW(
                Widen(prefix + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
            if (h != INVALID_HANDLE_VALUE) {
                ::CloseHandle(h);
                return true;
            }
            if (::GetLastError() != ERROR_FILE_EXISTS) return false;
        }
        return false;
    }

    bool IsElevated() override { return isElevated_(); }

    // --- Through a held folder (win32_nt.h) ------------------------------
    // As the path forms, with `name` one component in `folder`, never a
    // link followed at it.

    FolderHandle OpenFolder(const std::string& path) override { return AsFolder(OpenFolderAt(path)); }

    FolderHandle OpenSubfolder(FolderHandle folder, const std::string& name) override {
        const HANDLE parent = Held(folder);
        const std::wstring wide = Widen(name);
        const HANDLE h = nt::OpenIn(parent, wide, kFolderAccess, kShareAll, FILE_OPEN, FILE_DIRECTORY_FILE);
        if (h == INVALID_HANDLE_VALUE) return kNoFolder;
        const DWORD attributes = nt::AttributesOf(h);
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
            !IsNamedIn(h, parent, wide)) {
            ::CloseHandle(h);
            return kNoFolder;
        }
        return AsFolder(h);
    }

    bool CreateFolderIn(FolderHandle folder, const std::string& name) override {
        const HandleCloser created{
            nt::OpenIn(Held(folder), Widen(name), kFolderAccess, kShareAll, FILE_CREATE, FILE_DIRECTORY_FILE)};
        return created.h != INVALID_HANDLE_VALUE;
    }

    void CloseFolder(FolderHandle folder) noexcept override {
        if (folder != kNoFolder) ::CloseHandle(Held(folder));
    }

    // A name that is there but cannot be opened even to read its attributes
    // is neither a folder nor a link that could be told.
    EntryKind KindIn(FolderHandle folder, const std::string& name) override {
        const HANDLE parent = Held(folder);
        const std::wstring wide = Widen(name);
        const HandleCloser entry{nt::OpenIn(parent, wide, FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, 0)};
        if (entry.h == INVALID_HANDLE_VALUE) {
            const DWORD code = ::GetLastError();
            return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? EntryKind::Missing : EntryKind::File;
        }
        const DWORD attributes = nt::AttributesOf(entry.h);
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || !IsNamedIn(entry.h, parent, wide))
            return EntryKind::Link;
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::Folder : EntryKind::File;
    }

    FileHandle OpenReadIn(FolderHandle folder, const std::string& name, FileIdentity& identity) override {
        const HANDLE parent = Held(folder);
        const std::wstring wide = Widen(name);
        const HANDLE h = nt::OpenIn(parent, wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_OPEN,
                                    FILE_NON_DIRECTORY_FILE);
        if (h == INVALID_HANDLE_VALUE) RaiseLastError();
        if (!IsPlainFile(h) || !IsNamedIn(h, parent, wide) || !IdentityOf(h, identity)) {
            ::CloseHandle(h);
            throw IoFailure(kNotPlainFileCode);
        }
        return Open(h);
    }

    // DELETE access, for the rename and the deletion through the handle;
    // other openers never get to delete or rename it (no FILE_SHARE_DELETE).
    FileHandle CreateNewIn(FolderHandle folder, const std::string& name, ShareMode share) override {
        const HANDLE h = nt::OpenIn(Held(folder), Widen(name), GENERIC_READ | GENERIC_WRITE | DELETE,
                                    ShareFlags(share), FILE_CREATE, FILE_NON_DIRECTORY_FILE);
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD code = ::GetLastError();
            if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) return kNoFile;
        }
        return Open(h);
    }

    // The file is renamed through its handle, so that what lands at the
    // target is the file this process created and wrote, whatever happened to
    // its name meanwhile. The rename replaces a link at the target, and what
    // it points to stays as it was. The old file's security descriptor goes
    // with it, as with MoveFileEx: the new one has what it inherited from the
    // folder when it was created, as a file created there anew would.
    // The rename and the creation in place refuse different targets, with
    // different codes; what the user reads must be what the creation said.
    // - CreateFile with CREATE_ALWAYS refuses a read-only file, and a hidden
    //   or system one when asked for normal attributes, with 5. The rename
    //   replaces a read-only one under Wine and a hidden one everywhere; the
    //   attributes are tested first.
    // - The rename refuses a target that anyone holds open with 5, where the
    //   creation met 32 only when the holder did not share as it asked
    //   (HeldTargetCode).
    void MoveIntoPlaceIn(FileHandle file, FolderHandle held, const std::string& name, ShareMode share) override {
        const HANDLE h = Handle(file);
        const HANDLE folder = Held(held);
        const std::wstring target = Widen(name);
        const auto fail = [&](DWORD code) {
            Discard(file);
            throw IoFailure(static_cast<int>(code));
        };
        if (RefusesReplacement(folder, target)) fail(ERROR_ACCESS_DENIED);
        if (!nt::RenameInto(h, folder, target)) {
            const DWORD code = ::GetLastError();
            fail(code == ERROR_ACCESS_DENIED ? HeldTargetCode(folder, target, share) : code);
        }
        open_.erase(h);
        if (!::CloseHandle(h)) RaiseLastError();
    }

    // Opened without sharing, so a file that anyone holds open stays, and no
    // writer gets in between its reading for `holds` and its deletion. A
    // handle that is not this name in this folder by its whole final path
    // (Wine followed a link) is let go untouched.
    FileRemoval RemoveFileIn(FolderHandle folder, const std::string& name, const ExpectedFile* expected) override {
        const HANDLE parent = Held(folder);
        const std::wstring wide = Widen(name);
        // Looked at first, shared: a folder or a link that someone holds is
        // not a file in use.
        FileIdentity identity;
        {
            const HandleCloser look{nt::OpenIn(parent, wide, FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, 0)};
            if (look.h == INVALID_HANDLE_VALUE) return RemovalFailure(::GetLastError());
            if (!IsPlainFile(look.h) || !IsNamedIn(look.h, parent, wide)) return FileRemoval::NotPlain;
            const bool reads = expected != nullptr && expected->holds;
            const HandleCloser file{nt::OpenIn(parent, wide, DELETE | FILE_READ_ATTRIBUTES | (reads ? GENERIC_READ : 0),
                                               0, FILE_OPEN, FILE_NON_DIRECTORY_FILE)};
            if (file.h == INVALID_HANDLE_VALUE) return RemovalFailure(::GetLastError());
            if (!IsPlainFile(file.h) || !IsNamedIn(file.h, parent, wide) || !IdentityOf(file.h, identity) ||
                (expected != nullptr && identity != expected->identity))
                return FileRemoval::NotPlain;
            if (reads) {
                // Read through this platform's own calls, which take only a file it has open.
                open_.insert(file.h);
                const bool held = expected->holds(reinterpret_cast<FileHandle>(file.h));
                open_.erase(file.h);
                if (!held) return FileRemoval::NotPlain;
            }
            if (!DeleteOpenFile(file.h)) return RemovalFailure(::GetLastError());
        }
        // The name goes as the last handle closes, and Wine may then fail to
        // unlink it without a word (a folder the user may not write).
        const HandleCloser after{nt::OpenIn(parent, wide, FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, 0)};
        FileIdentity now;
        return after.h != INVALID_HANDLE_VALUE && IdentityOf(after.h, now) && now == identity ? FileRemoval::Failed
                                                                                             : FileRemoval::Removed;
    }

    // A folder that holds anything refuses to be deleted. One goes only once
    // its last handle closes, so it is opened sharing nothing: a folder that
    // anyone holds open stays as it is, rather than going when they let go.
    bool RemoveEmptyFolderIn(FolderHandle folder, const std::string& name) override {
        const HANDLE parent = Held(folder);
        const std::wstring wide = Widen(name);
        FileIdentity identity;
        {
            const HandleCloser entry{
                nt::OpenIn(parent, wide, DELETE | FILE_READ_ATTRIBUTES, 0, FILE_OPEN, FILE_DIRECTORY_FILE)};
            if (entry.h == INVALID_HANDLE_VALUE) return false;
            const DWORD attributes = nt::AttributesOf(entry.h);
            if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
                !IsNamedIn(entry.h, parent, wide) || !IdentityOf(entry.h, identity) || !DeleteOpenFile(entry.h))
                return false;
        }
        // Wine may fail to remove it without a word, as a file.
        const HandleCloser after{nt::OpenIn(parent, wide, FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, 0)};
        FileIdentity now;
        return after.h == INVALID_HANDLE_VALUE || !IdentityOf(after.h, now) || now != identity;
    }

    std::vector<std::string> NamesIn(FolderHandle folder, std::string_view prefix) override {
        std::vector<std::string> names;
        for (const std::wstring& wide : nt::NamesIn(Held(folder))) {
            std::string name = Narrow(wide);
            if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(std::move(name));
        }
        return names;
    }

private:
    // The code for a target the rename refused with 5: opening it as the
    // creation would (without writing, nor following a link) tells a target
    // held against this sharing (32) from a denied one (5).
    static DWORD HeldTargetCode(HANDLE folder, const std::wstring& target, ShareMode share) {
        const HANDLE probe = nt::OpenIn(folder, target, GENERIC_READ | GENERIC_WRITE, ShareFlags(share), FILE_OPEN,
                                        FILE_NON_DIRECTORY_FILE);
        if (probe == INVALID_HANDLE_VALUE) return ::GetLastError();
        ::CloseHandle(probe);
        return ERROR_ACCESS_DENIED;
    }

    // A target that CreateFile with CREATE_ALWAYS and normal attributes
    // refuses with 5, while a move would replace it on Windows (hidden) or
    // under Wine (read-only as well).
    static bool RefusesReplacement(HANDLE folder, const std::wstring& target) {
        const HandleCloser probe{nt::OpenIn(folder, target, FILE_READ_ATTRIBUTES, kShareAll, FILE_OPEN, 0)};
        if (probe.h == INVALID_HANDLE_VALUE) return false;
        const DWORD attributes = nt::AttributesOf(probe.h);
        constexpr DWORD kRefused = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
               (attributes & kRefused) != 0;
    }

    FileHandle Open(HANDLE h) {
        if (h == INVALID_HANDLE_VALUE) RaiseLastError();
        open_.insert(h);
        return reinterpret_cast<FileHandle>(h);
    }

    HANDLE Handle(FileHandle file) const {
        const auto h = reinterpret_cast<HANDLE>(file);
        if (open_.count(h) == 0) throw IoFailure(kIoFileNotOpen);
        return h;
    }

    ElevationQuery isElevated_;
    std::set<HANDLE> open_;
    unsigned probeSerial_ = 0;  // names the files of MayCreateFilesIn
    Win32Pages pages_;
};

// MakeRootedWin32Platform's: every call that names a path is overridden, a
// query answering "nothing there"; the calls on an open file or a held folder
// are the Win32 platform's own.
class RootedPlatform final : public Win32Platform {
public:
    RootedPlatform(ElevationQuery isElevated, HANDLE folder, const std::string& path)
        : Win32Platform(isElevated), folder_(folder), key_(PathKey(path)) {}
    ~RootedPlatform() override { ::CloseHandle(folder_); }

    FileHandle OpenRead(const std::string& path) override {
        FileIdentity identity;
        return OpenReadIn(AsFolder(folder_), Inside(path), identity);
    }
    // The held folder itself, as a handle of its own, is the one folder here.
    FolderHandle OpenFolder(const std::string& path) override {
        HANDLE copy = nullptr;
        if (PathKey(path) != key_ ||
            !::DuplicateHandle(::GetCurrentProcess(), folder_, ::GetCurrentProcess(), &copy, 0, FALSE,
                               DUPLICATE_SAME_ACCESS))
            return kNoFolder;
        return AsFolder(copy);
    }
    EntryKind KindOf(const std::string&) override { return EntryKind::Missing; }
    std::int64_t FreeBytes(const std::string&) override { return -1; }
    bool MayCreateFilesIn(const std::string&) override { return false; }

private:
    std::string Inside(const std::string& path) const {
        if (PathKey(FolderPart(path)) != key_ || NameOf(path).empty()) throw IoFailure(kAccessDenied);
        return NameOf(path);
    }

    HANDLE folder_;
    std::string key_;  // the folder's PathKey
};

}  // namespace

std::unique_ptr<Platform> MakeWin32Platform(ElevationQuery isElevated) {
    return std::make_unique<Win32Platform>(isElevated);
}

// https://learn.microsoft.com/windows/win32/fileio/reparse-points
// FILE_FLAG_OPEN_REPARSE_POINT opens a link or junction at the folder itself,
// which is then refused; those above it were followed.
std::unique_ptr<Platform> MakeRootedWin32Platform(ElevationQuery isElevated, const std::string& folder,
                                                  int& openError) {
    openError = 0;
    const HANDLE h = ::CreateFileW(Widen(folder).c_str(), kFolderAccess, kShareAll, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS | kNoLinkFollowed | kIdentifyOnly, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        // The folder itself missing: the path to the list was not found.
        const DWORD code = ::GetLastError();
        openError = static_cast<int>(code == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : code);
        return nullptr;
    }
    const DWORD attributes = nt::AttributesOf(h);
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != FILE_ATTRIBUTE_DIRECTORY ||
        !nt::IsOnLocalFixedDrive(h)) {
        ::CloseHandle(h);
        return nullptr;
    }
    std::string path = folder;
    if (!path.empty() && !IsSeparator(path.back())) path += '\\';
    return std::make_unique<RootedPlatform>(isElevated, h, path);
}

std::unique_ptr<Platform> MakeNativePlatform() { return MakeWin32Platform(ProcessIsElevated); }

}  // namespace quarnel
