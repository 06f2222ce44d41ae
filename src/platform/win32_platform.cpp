// The Platform of the real program: Win32 with the ANSI ("A") calls, since
// every path is a single-byte string in the system's code page.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cassert>
#include <limits>
#include <set>
#include <vector>

#include "platform/error.h"
#include "platform/page_allocator.h"
#include "platform/platform.h"

namespace quarnel {
namespace {

// ReadFile and WriteFile count in DWORDs; 1 GiB chunks stay far inside that.
constexpr std::size_t kChunk = std::size_t{1} << 30;
constexpr int kCsidlAppData = 26;  // CSIDL_APPDATA: the roaming application-data folder

[[noreturn]] void RaiseLastError() { throw IoFailure(static_cast<int>(::GetLastError())); }

DWORD ShareFlags(ShareMode share) { return share == ShareMode::None ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE; }

// https://learn.microsoft.com/windows/win32/api/memoryapi/nf-memoryapi-virtualalloc
// Committed pages read as zero. A kept block shrinks by decommitting its
// tail; its reservation goes with the block.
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

class Win32Platform final : public Platform {
public:
    ~Win32Platform() override {
        for (const HANDLE h : open_) ::CloseHandle(h);
    }

    // https://learn.microsoft.com/windows/win32/api/fileapi/nf-fileapi-createfilea
    FileHandle OpenRead(const std::string& path) override {
        return Open(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    }

    FileHandle Create(const std::string& path, ShareMode share) override {
        return Open(::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, ShareFlags(share), nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    }

    void Read(FileHandle file, void* buffer, std::size_t count) override {
        const HANDLE h = Handle(file);
        auto* out = static_cast<std::uint8_t*>(buffer);
        while (count > 0) {
            DWORD got = 0;
            if (!::ReadFile(h, out, static_cast<DWORD>(std::min(count, kChunk)), &got, nullptr)) RaiseLastError();
            if (got == 0) throw IoFailure(kIoReadBeyondEnd);  // the end of the file
            out += got;
            count -= got;
        }
    }

    void Write(FileHandle file, const void* buffer, std::size_t count) override {
        const HANDLE h = Handle(file);
        const auto* in = static_cast<const std::uint8_t*>(buffer);
        while (count > 0) {
            DWORD put = 0;
            if (!::WriteFile(h, in, static_cast<DWORD>(std::min(count, kChunk)), &put, nullptr)) RaiseLastError();
            if (put == 0) throw IoFailure(kIoDiskFull);
            in += put;
            count -= put;
        }
    }

    std::uint64_t Size(FileHandle file) override {
        LARGE_INTEGER size{};
        if (!::GetFileSizeEx(Handle(file), &size)) RaiseLastError();
        return static_cast<std::uint64_t>(size.QuadPart);
    }

    // https://learn.microsoft.com/windows/win32/api/fileapi/nf-fileapi-setfilepointer
    // With a high part, INVALID_SET_FILE_POINTER is also a valid low part, so
    // only GetLastError tells a failure.
    std::int32_t Position(FileHandle file) override {
        const HANDLE h = Handle(file);
        LONG high = 0;
        ::SetLastError(NO_ERROR);
        const DWORD low = ::SetFilePointer(h, 0, &high, FILE_CURRENT);
        if (low == INVALID_SET_FILE_POINTER && ::GetLastError() != NO_ERROR) RaiseLastError();
        if (high != 0 || low >= kFirstUnreachablePosition) throw IoFailure(kIoNegativeSeek);
        return static_cast<std::int32_t>(low);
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

    // https://learn.microsoft.com/windows/win32/api/winbase/nf-winbase-movefileexa
    // The move and the creation refuse different targets, and with different
    // codes; what the user reads must be what a failed creation said.
    // - CreateFile with CREATE_ALWAYS refuses a read-only file, and a hidden
    //   or system one when asked for normal attributes, with 5. The move
    //   refuses a read-only target on Windows but replaces it under Wine, and
    //   replaces a hidden one on both; the attributes are tested first.
    // - The move refuses a target that anyone holds open, sharing or not,
    //   with 5, where the creation met 32 only when the holder did not share
    //   as it asked. Opening the target as the creation would (without
    //   emptying it) tells which of the two it is.
    void Replace(const std::string& from, const std::string& to, ShareMode share) override {
        const DWORD attributes = ::GetFileAttributesA(to.c_str());
        constexpr DWORD kRefused = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
            (attributes & kRefused) != 0) {
            throw IoFailure(kAccessDenied);
        }
        if (::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return;
        const DWORD moveError = ::GetLastError();
        if (moveError == ERROR_ACCESS_DENIED) {
            const HANDLE probe = ::CreateFileA(to.c_str(), GENERIC_READ | GENERIC_WRITE, ShareFlags(share), nullptr,
                                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (probe == INVALID_HANDLE_VALUE) RaiseLastError();
            ::CloseHandle(probe);
        }
        throw IoFailure(static_cast<int>(moveError));
    }

    bool Remove(const std::string& path) override { return !path.empty() && ::DeleteFileA(path.c_str()) != 0; }

    void* AllocatePages(std::uint64_t bytes, std::uint64_t filled) override { return pages_.Allocate(bytes, filled); }

    void ReleasePages(void* pages) override {
        const bool released = pages_.Release(pages);
        assert(released && "ReleasePages of a block that AllocatePages did not return");
        (void)released;
    }

    void ReleaseKeptPages() override { pages_.ReleaseKept(); }

    void Trace(const std::string& line) override { ::OutputDebugStringA(line.c_str()); }

    // The file must have a time stamp that converts to a local DOS date and
    // time, as the runtime's file-age query asks; a folder does not count.
    bool FileExists(const std::string& path) override {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (path.empty() || !::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
        FILETIME local{};
        WORD date = 0;
        WORD time = 0;
        return ::FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) &&
               ::FileTimeToDosDateTime(&local, &date, &time);
    }

    bool FolderExists(const std::string& path) override {
        if (path.empty()) return false;
        const DWORD attributes = ::GetFileAttributesA(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }

    bool CreateFolder(const std::string& path) override {
        return !path.empty() && ::CreateDirectoryA(path.c_str(), nullptr) != 0;
    }

    // https://learn.microsoft.com/windows/win32/api/fileapi/nf-fileapi-getdiskfreespaceexa
    // The first figure honours the user's disk quota.
    std::int64_t FreeBytes(const std::string& driveRoot) override {
        ULARGE_INTEGER available{};
        if (!::GetDiskFreeSpaceExA(driveRoot.c_str(), &available, nullptr, nullptr)) return -1;
        const auto limit = static_cast<ULONGLONG>(std::numeric_limits<std::int64_t>::max());
        return static_cast<std::int64_t>(std::min(available.QuadPart, limit));
    }

    std::string AbsolutePath(const std::string& path) override {
        std::vector<char> buffer(MAX_PATH);
        for (;;) {
            const DWORD length = ::GetFullPathNameA(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
            if (length == 0) return path;  // nothing to resolve against: keep what was given
            if (length < buffer.size()) return std::string(buffer.data(), length);
            buffer.resize(length + 1);  // too small: `length` is the size it needs
        }
    }

    std::string SystemErrorText(int code) override {
        char* text = nullptr;
        const DWORD length = ::FormatMessageA(
            FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
            static_cast<DWORD>(code), 0, reinterpret_cast<char*>(&text), 0, nullptr);
        if (length == 0 || text == nullptr) return "Unknown error " + std::to_string(code);
        std::string result(text, length);
        ::LocalFree(text);
        return result;
    }

    std::string AppDataFolder() override {
        LPITEMIDLIST list = nullptr;
        if (::SHGetSpecialFolderLocation(nullptr, kCsidlAppData, &list) != S_OK || list == nullptr) return "";
        char path[MAX_PATH] = {};
        const BOOL found = ::SHGetPathFromIDListA(list, path);
        ::CoTaskMemFree(list);
        return found ? std::string(path) : std::string();
    }

    // The game's installer is a 32-bit program, so its key sits in the 32-bit
    // view of the registry; KEY_WOW64_32KEY reaches it from a 64-bit build.
    bool ReadMachineString(const std::string& key, const std::string& name, std::string& value) override {
        HKEY hkey = nullptr;
        if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &hkey) != ERROR_SUCCESS) {
            return false;
        }
        struct KeyCloser {
            HKEY h;
            ~KeyCloser() { ::RegCloseKey(h); }
        } closer{hkey};

        std::vector<char> data(256);
        DWORD type = REG_NONE;
        LONG status;
        for (;;) {
            DWORD size = static_cast<DWORD>(data.size());
            status = ::RegQueryValueExA(hkey, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
            if (status == ERROR_MORE_DATA) {
                data.resize(std::max<std::size_t>(size, data.size() * 2));
                continue;
            }
            data.resize(size);
            break;
        }
        // A value that cannot be read at all (missing above all) reads as empty.
        if (status != ERROR_SUCCESS) {
            value.clear();
            return true;
        }
        if (type != REG_SZ && type != REG_EXPAND_SZ) throw Error("Invalid data type for '" + name + "'");
        // The stored text need not end in a NUL; when it does, it ends there.
        value.assign(data.begin(), std::find(data.begin(), data.end(), '\0'));
        return true;
    }

private:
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

    std::set<HANDLE> open_;
    Win32Pages pages_;
};

}  // namespace

std::unique_ptr<Platform> MakeNativePlatform() { return std::make_unique<Win32Platform>(); }

}  // namespace quarnel
