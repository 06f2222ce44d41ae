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
    // CreateNewIn with ShareMode::ReadWrite, exclusive by CreateNewIn with
    // ShareMode::None. A conflict fails with 32 as on Windows, but only
    // against other openers that take flock() locks too: the lock is advisory.
    FileHandle OpenRead(const std::string& path) override;
    void Read(FileHandle file, void* buffer, std::size_t count) override;
    void Write(FileHandle file, const void* buffer, std::size_t count) override;
    std::uint64_t Size(FileHandle file) override;
    void SetSize(FileHandle file, std::uint64_t size) override;
    void Seek(FileHandle file, std::uint32_t position) override;
    void Close(FileHandle file) override;
    FileHandle CreateNewIn(FolderHandle folder, const std::string& name, ShareMode share) override;
    void MoveIntoPlaceIn(FileHandle file, FolderHandle folder, const std::string& name, ShareMode share) override;
    void Discard(FileHandle file) noexcept override;
    FolderHandle OpenFolder(const std::string& path) override;
    FolderHandle OpenSubfolder(FolderHandle folder, const std::string& name) override;
    bool CreateFolderIn(FolderHandle folder, const std::string& name) override;
    void CloseFolder(FolderHandle folder) noexcept override;
    EntryKind KindIn(FolderHandle folder, const std::string& name) override;
    FileHandle OpenReadIn(FolderHandle folder, const std::string& name, FileIdentity& identity) override;
    FileRemoval RemoveFileIn(FolderHandle folder, const std::string& name, const ExpectedFile* expected) override;
    bool RemoveEmptyFolderIn(FolderHandle folder, const std::string& name) override;
    std::vector<std::string> NamesIn(FolderHandle folder, std::string_view prefix) override;
    std::uint64_t RandomNumber() override;
    PageAllocator& Pages() override { return *pages_; }
    void Trace(const std::string& line) override;
    // There is no ANSI code page: archive names are read as Windows-1252, the
    // code page of the game's western editions.
    std::string AnsiToUtf8(std::string_view ansi) override;
    // A file is a regular file.
    EntryKind KindOf(const std::string& path) override;
    // POSIX has no drive roots: the space of the file system that holds any
    // existing folder, so callers pass the maps folder itself.
    std::int64_t FreeBytes(const std::string& driveRoot) override;
    // "." and ".." resolved by name only (links are not followed), with "/"
    // separators.
    std::string AbsolutePath(const std::string& path) override;
    // strerror()'s text for the errno that the code stands for.
    std::string SystemErrorText(int code) override;
    bool MayCreateFilesIn(const std::string& folder) override;
    bool IsElevated() override;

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
