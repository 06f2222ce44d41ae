// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// An in-memory Platform for tests and fuzz targets, shaped like a small
// Windows machine: paths ignore letter case, "\" and "/" separate, relative
// paths resolve against "C:\work\", and a path holds at most 259 UTF-16 units.
// It records the trace, caps page buffers at `pageLimit` (64 MiB by default),
// and can inject a failure into any operation.
//
// Stricter than the real platforms where that catches faults: fresh page
// buffers hold 0xA5. Links (AddLink) are followed by the path calls where
// POSIX follows them, never by the held-folder calls; a held folder that
// another program moves (MoveFolder) stays held. The file system keeps no
// sparse files: the zeros of SetSize count on the disk (too many fail with
// 112), though they are never held in memory.
// A test that misuses it gets std::logic_error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace quarnel {

// The call a fault strikes. CreateNew and Move (MoveIntoPlaceIn's move, after
// its close, which is Close) raise; Remove (RemoveFileIn and
// RemoveEmptyFolderIn) and the queries answer as for a failure; AllocatePages
// (a request for fresh pages, not one a kept block serves) gives nothing.
// OpenRead strikes OpenReadIn too, and CreateFolder CreateFolderIn.
enum class Op {
    OpenRead, CreateNew, Read, Write, Size, Seek, Close, Move, Remove,
    AllocatePages, CreateFolder, KindOf, FreeBytes,
};

// One injected failure. It fires on the `nth` call (1-based) of `op` whose path
// contains `pathContains` (compared without regard to case; empty matches
// every call, calls on a handle match by the path it was opened with, and
// Move by its target).
// Name the fields: Fault{.op = Op::Write, .pathContains = "b.txt", .nth = 2}.
struct Fault {
    Op op{};
    std::string pathContains{};
    int nth = 1;
    int code = 5;  // the I/O code the failed call raises (access denied)
    // For Read and Write: the bytes moved before the failure. The short read or
    // write then raises the layer's own 100 or 101 instead of `code`, unless
    // `code` is set explicitly with `useCode`.
    std::optional<std::size_t> partial{};
    bool useCode = false;
};

// A file, a folder or a symbolic link of the machine.
struct MemoryEntry {
    EntryKind kind = EntryKind::File;
    std::string path{};  // canonical, in the letter case it was created with
    // A file's bytes, and the zeros behind them that SetSize counts but holds not.
    std::vector<std::uint8_t> bytes{};
    std::uint64_t zeros = 0;
    std::uint64_t id = 0;  // a file's identity, kept when it is moved
    bool readOnly = false;
    std::string target{};  // a link's, canonical, whether or not anything is there
    std::uint64_t Size() const { return bytes.size() + zeros; }
};

class MemoryPlatform : public Platform {
public:
    MemoryPlatform();
    ~MemoryPlatform() override;
    // One machine per object: a copy would share nothing with the files and
    // handles it was copied from.
    MemoryPlatform(const MemoryPlatform&) = delete;
    MemoryPlatform& operator=(const MemoryPlatform&) = delete;

    // --- Setting the scene -----------------------------------------------
    void AddFile(const std::string& path, std::vector<std::uint8_t> bytes);
    void AddFile(const std::string& path, const std::string& text);
    void AddFolder(const std::string& path);  // creates every missing level
    // A symbolic link at `path` to `target`, which need not exist; its
    // folder must.
    void AddLink(const std::string& path, const std::string& target);
    // Deletes a file or a link as another program would, whoever holds it.
    void DeleteEntry(const std::string& path);
    // Renames a folder, with all it holds, as another program would: what is
    // held or open in it follows it. `to` must not exist; its folder must.
    void MoveFolder(const std::string& from, const std::string& to);
    // Creates the file or empties it, opened for reading and writing with
    // `share`, as CreateFile with CREATE_ALWAYS does, and raises as Windows
    // refuses: what the tests measure the whole-file write against. No
    // program writes so.
    FileHandle CreateInPlace(const std::string& path, ShareMode share);
    void SetCurrentFolder(const std::string& folder);
    void SetFreeBytes(const std::string& driveRoot, std::int64_t bytes);
    void SetPageLimit(std::uint64_t bytes);
    // Total bytes all files may hold; a write beyond it moves what fits and
    // then fails as a short write (101). Unlimited by default.
    void SetDiskCapacity(std::uint64_t bytes);
    void InjectFault(const Fault& fault);
    // Holds a file open without sharing, as another program might: opening or
    // creating it fails with 32 (the sharing violation), and so does moving a
    // file over it.
    void LockFile(const std::string& path);
    // Makes a folder and everything below it writable by administrators
    // alone, as an install under Program Files is: creating or replacing a
    // file there fails with 5 (access denied) and creating a folder fails,
    // while reading goes on. The scene-setting calls above still reach it.
    void ProtectFolder(const std::string& path);
    // Whether the process runs elevated; it does not by default. Elevation
    // changes no right here: it is only what IsElevated answers.
    void SetElevated(bool elevated);
    // Gives a file the read-only attribute: it opens for reading, but
    // creating it, moving a file over it and deleting it fail with 5.
    void SetReadOnly(const std::string& path);
    // What RandomNumber answers: these numbers first, in order, and then
    // kFixedRandom every time, so that a test knows the temporary names.
    static constexpr std::uint64_t kFixedRandom = 0x0123456789ABCDEFull;
    void SetNextRandomNumbers(std::vector<std::uint64_t> numbers);

    // --- Looking at the outcome ------------------------------------------
    bool HasFile(const std::string& path) const;
    bool HasFolder(const std::string& path) const;
    bool HasLink(const std::string& path) const;
    std::size_t HeldFolderCount() const;
    std::vector<std::uint8_t> FileBytes(const std::string& path) const;  // throws if missing
    std::uint64_t FileSize(const std::string& path) const;               // the same, without holding its zeros
    std::string FileText(const std::string& path) const;
    std::vector<std::string> FilePaths() const;  // every file, in its canonical form
    // Every entry, by its canonical path upper-cased.
    const std::map<std::string, MemoryEntry>& Entries() const;
    const std::vector<std::string>& TraceLines() const;
    void ClearTrace();
    std::size_t OpenFileCount() const;
    // Page bytes handed out and not yet released.
    std::uint64_t PagesInUse() const;
    // Page bytes released and kept for reuse (see page_allocator.h).
    std::uint64_t PagesKept() const;
    // The most page memory held at one time: in use and kept together.
    std::uint64_t PeakPagesInUse() const;
    // The path of every file that CreateNewIn was asked for, in call order,
    // canonical form.
    const std::vector<std::string>& CreatedPaths() const;
    // Every target of a MoveIntoPlaceIn that succeeded, in call order,
    // canonical form.
    const std::vector<std::string>& ReplacedPaths() const;
    // The canonical absolute form of a path: upper-cased drive letter, "\"
    // separators, "." and ".." resolved, relative paths made absolute.
    std::string Canonical(const std::string& path) const;

    // --- Platform --------------------------------------------------------
    // The move of MoveIntoPlaceIn is MoveFileEx's, with the codes the Win32
    // layer reports. A held folder is the folder it was opened on, wherever
    // it is moved since; one deleted since holds nothing. Identities are
    // {1, a number per file}.
    // RemoveFileIn refuses as DeleteFile does, each refusal for its reason
    // (an open, locked or read-only file), and a folder as no plain file. A
    // folder that is held stays, as on Windows until its last handle closes.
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
    PageAllocator& Pages() override;
    void Trace(const std::string& line) override;
    // Windows-1252, as a western Windows has it.
    std::string AnsiToUtf8(std::string_view ansi) override;
    EntryKind KindOf(const std::string& path) override;
    std::int64_t FreeBytes(const std::string& driveRoot) override;
    std::string AbsolutePath(const std::string& path) override;
    std::string SystemErrorText(int code) override;
    // True for an existing folder outside every protected one.
    bool MayCreateFilesIn(const std::string& folder) override;
    bool IsElevated() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;  // the whole machine: entries, handles, pages, trace
};

}  // namespace quarnel
