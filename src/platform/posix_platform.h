// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The Platform on Linux and other POSIX systems: the command-line tool and the
// native tests run on it.
//
// Paths: every "\" becomes "/" where a path meets the file system, and
// opening and testing a file or folder (and asking for free space) find names
// regardless of letter case as Wine does (MatchExistingCase in
// posix_path_case.h), and so do the names inside a held folder but those it
// creates; nothing else is translated. A drive path such as "C:\maps" has no
// meaning here and is taken as given ("C:/maps", a relative path), so callers
// on POSIX pass POSIX paths with either separator.
//
// Failures raise the Windows error code that best matches errno, so the core's
// messages ("File not found", "I/O error 32", ...) read the same on every
// backend.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/page_allocator.h"
#include "platform/platform.h"

namespace quarnel {

class PosixPlatform : public Platform {
public:
    using TraceSink = std::function<void(const std::string&)>;

    PosixPlatform();
    ~PosixPlatform() override;
    PosixPlatform(const PosixPlatform&) = delete;
    PosixPlatform& operator=(const PosixPlatform&) = delete;

    // Where trace lines go. There is no debug channel on POSIX, so by default
    // they go nowhere; the command-line tool installs its own sink.
    void SetTraceSink(TraceSink sink) { traceSink_ = std::move(sink); }

    // Files are opened with an flock() lock: shared by OpenRead and by
    // CreateNew with ShareMode::ReadWrite, exclusive by CreateNew with
    // ShareMode::None. A conflict fails with 32 as on Windows, but only
    // against other openers that take flock() locks too: the lock is advisory.
    FileHandle OpenRead(const std::string& path) override;
    void Read(FileHandle file, void* buffer, std::size_t count) override;
    void Write(FileHandle file, const void* buffer, std::size_t count) override;
    std::uint64_t Size(FileHandle file) override;
    // ftruncate(): a sparse file wherever the file system keeps them.
    void SetSize(FileHandle file, std::uint64_t size) override;
    void Seek(FileHandle file, std::uint32_t position) override;
    void Close(FileHandle file) override;
    // openat() with O_CREAT | O_EXCL | O_NOFOLLOW, which refuses any name
    // that is taken, a dangling link included; then the lock.
    FileHandle CreateNewIn(FolderHandle folder, const std::string& name, ShareMode share) override;
    // Closes the file and renames it over the target (renameat) after opening
    // the target as creating it in place would (its flock() included), since
    // rename() ignores locks and modes; rename() replaces a link at the
    // target and never follows it.
    void MoveIntoPlaceIn(FileHandle file, FolderHandle folder, const std::string& name, ShareMode share) override;
    void Discard(FileHandle file) noexcept override;
    // A held folder is a descriptor opened with O_DIRECTORY; below it each
    // name is opened with openat() and O_NOFOLLOW, and looked at with
    // fstatat() and AT_SYMLINK_NOFOLLOW.
    FolderHandle OpenFolder(const std::string& path) override;
    FolderHandle OpenSubfolder(FolderHandle folder, const std::string& name) override;
    // mkdirat().
    bool CreateFolderIn(FolderHandle folder, const std::string& name) override;
    void CloseFolder(FolderHandle folder) noexcept override;
    EntryKind KindIn(FolderHandle folder, const std::string& name) override;
    // Only a regular file opens; anything else raises 5.
    FileHandle OpenReadIn(FolderHandle folder, const std::string& name, FileIdentity& identity) override;
    // A regular file that nobody holds locked: its exclusive flock() lock is
    // taken first, then it is read through that descriptor for `holds`, then
    // unlinkat() once fstatat() has found that the name still leads to it.
    // Between that check and the unlinkat() only a rename inside this same
    // folder could put another file at the name. The lock is advisory: a
    // writer that takes none may still change the file between its reading
    // and the unlinkat() (docs/linux.md).
    FileRemoval RemoveFileIn(FolderHandle folder, const std::string& name, const ExpectedFile* expected) override;
    bool RemoveEmptyFolderIn(FolderHandle folder, const std::string& name) override;
    std::vector<std::string> NamesIn(FolderHandle folder, std::string_view prefix) override;
    // getrandom(), or /dev/urandom where the kernel lacks it.
    std::uint64_t RandomNumber() override;

    // Anonymous mappings (posix_pages.h).
    PageAllocator& Pages() override { return *pages_; }
    void Trace(const std::string& line) override;
    // There is no ANSI code page: archive names are read as Windows-1252, the
    // code page of the game's western editions, and written as UTF-8.
    std::string AnsiToUtf8(std::string_view ansi) override;

    bool FileExists(const std::string& path) override;
    bool FolderExists(const std::string& path) override;
    // POSIX has no drive roots: any existing folder is accepted, and the space
    // of the file system that holds it is reported (so callers pass the maps
    // folder itself).
    std::int64_t FreeBytes(const std::string& driveRoot) override;
    // Joined with the current folder and "." and ".." resolved by name only
    // (links are not followed), in the OS's own form with "/" separators. A
    // trailing separator stays.
    std::string AbsolutePath(const std::string& path) override;
    // strerror()'s text for the errno that the code stands for.
    std::string SystemErrorText(int code) override;
    // Asks the kernel with the effective ids (faccessat with AT_EACCESS),
    // which creates nothing: may this process add an entry to the folder?
    bool MayCreateFilesIn(const std::string& folder) override;
    // The effective user id is 0.
    bool IsElevated() override;
    // $XDG_CONFIG_HOME, else $HOME/.config, when the folder exists; else "".
    std::string AppDataFolder() override;
    // There is no registry: nothing.
    std::optional<MachineValue> ReadMachineValue(const std::string& key, const std::string& name) override;

private:
    int Descriptor(FileHandle file) const;  // raises 103 for a file that is not open
    int FolderDescriptor(FolderHandle folder) const;  // -1 for a folder that is not held

    TraceSink traceSink_;
    std::set<int> open_;
    std::set<int> folders_;
    // Each file CreateNewIn made, until it is closed: its folder (a
    // descriptor of its own) and its name there.
    struct Created {
        int folder;
        std::string name;
    };
    std::map<int, Created> created_;
    std::unique_ptr<PageAllocator> pages_;
};

// The Windows code for an errno value. `nativePath` (with "/" separators) tells
// a missing file (2) from a missing folder (3) when errno is ENOENT.
int WindowsCodeOfErrno(int error, const std::string& nativePath = "");

}  // namespace quarnel
