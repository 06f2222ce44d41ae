// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The one door from the portable core to the operating system, with three
// backends: win32_platform, posix_platform and MemoryPlatform (tests, fuzz).
//
// Text and paths are UTF-8, with "\" as the core forms paths; the Win32 layer
// converts to UTF-16 for the wide calls, the POSIX layer turns "\" into "/".
// Every file operation throws IoFailure(code) at once when it fails, with
// Windows' error codes on every backend (base/error.h); a short read or
// write fails with 100 or 101.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quarnel {

class PageAllocator;

// An open file. Operations go through the Platform that opened it.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

// The limits every backend keeps, as Windows' file calls have them.
// Positions are signed 32-bit offsets: Seek to this one or any above it
// raises the I/O failure 131.
inline constexpr std::uint32_t kFirstUnreachablePosition = 0x80000000u;
// The longest path the file calls take: MAX_PATH (260) less its NUL, counted
// in UTF-16 units as Windows counts it (Utf16Length), not in bytes.
inline constexpr std::size_t kMaxPathLength = 259;
// Page buffers come in whole pages of this size.
inline constexpr std::uint64_t kPageSize = 4096;

// A folder held open, so that what is done in it cannot be redirected by
// renaming or relinking the folders above it.
using FolderHandle = std::intptr_t;
inline constexpr FolderHandle kNoFolder = -1;

// Which file a name led to when it was looked at: the device and inode on
// POSIX, the volume serial number and file index on Windows.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t file = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// What a file must still be for RemoveFileIn to delete it: the file of this
// identity, and one that `holds` accepts (when it is given) as it reads the
// file from its start through the handle that deletes it, with Read and
// Size. `holds` raises nothing.
struct ExpectedFile {
    FileIdentity identity;
    std::function<bool(FileHandle)> holds;
};

// What a name is: KindIn's answer, a link at it not followed, or KindOf's.
enum class EntryKind {
    Missing,
    File,    // anything that is neither a folder nor a link
    Folder,
    Link,    // a symbolic link or another reparse point (a junction)
};

// What became of a deletion by RemoveFileIn.
enum class FileRemoval {
    Removed,
    Missing,   // nothing was there
    NotPlain,  // a link (not followed), a folder, or no longer the file expected
    InUse,     // another opener holds it
    Failed,    // refused for another reason: rights, a read-only file
};

enum class ShareMode {
    ReadWrite,  // other openers may read and write while the file is open
    None,       // no other opener while it is open
};

class Platform {
public:
    virtual ~Platform() = default;

    // --- Files -----------------------------------------------------------
    // Opens an existing file for reading only, shared for reading and writing.
    virtual FileHandle OpenRead(const std::string& path) = 0;
    // Reads exactly `count` bytes; fewer raises the I/O failure 100.
    virtual void Read(FileHandle file, void* buffer, std::size_t count) = 0;
    // Writes exactly `count` bytes; fewer raises the I/O failure 101.
    virtual void Write(FileHandle file, const void* buffer, std::size_t count) = 0;
    // The file's size in bytes.
    virtual std::uint64_t Size(FileHandle file) = 0;
    // Sets the size of a file opened for writing: what lies beyond the bytes
    // written reads as zeros, and takes no room on the disk where the file
    // system keeps sparse files. The position stays where it was.
    virtual void SetSize(FileHandle file, std::uint64_t size) = 0;
    // Moves to an absolute position.
    virtual void Seek(FileHandle file, std::uint32_t position) = 0;
    virtual void Close(FileHandle file) = 0;

    // --- Files written whole (whole_file.h) ------------------------------
    // Every file the program writes goes through these, in a held folder
    // (below), and never through a link: one at the name is neither followed
    // nor taken for a file.
    //
    // Creates the file `name` in `folder`, which does not exist yet, for
    // reading and writing, shared as `share` says but never for deletion or
    // renaming by another opener. A name that is taken, by a file, a folder
    // or a link (whatever it points at), gives kNoFile: for a caller that
    // draws names, that is an answer, not a failure. Any other failure raises.
    virtual FileHandle CreateNewIn(FolderHandle folder, const std::string& name, ShareMode share) = 0;
    // Closes a file that CreateNewIn made in `folder` and puts it at `name`
    // there in one step: whoever opens the name finds the file that was there
    // or the new one, never a mix, and never neither. What is there is
    // replaced, a link included (the link goes, its target stays as it was).
    // A target that creating the file in place (CreateFile with
    // CREATE_ALWAYS and `share`) would refuse is refused with the same code:
    // one held by another opener, a read-only one, a folder. On a failure the
    // new file is deleted and the failure raised; either way the handle is
    // closed. Nothing is flushed to the disk first: the step is whole for the
    // program stopping at any moment, not for the power failing.
    virtual void MoveIntoPlaceIn(FileHandle file, FolderHandle folder, const std::string& name, ShareMode share) = 0;
    // Deletes a file that CreateNewIn made, through its handle, and closes it.
    virtual void Discard(FileHandle file) noexcept = 0;

    // --- Held folders ------------------------------------------------------
    // A name inside a held folder is one component, and no link at it is
    // ever followed. It is found as the path calls find names (without regard
    // to ASCII case, an exact match first), but where it is created (above,
    // and CreateFolderIn): there it is taken as spelt, and where names that
    // differ in case alone are two (POSIX), a caller that means an existing
    // one finds its spelling first (ListedFolder, whole_file.h).
    //
    // Opens the folder at a full path ("" is the current folder). Links on
    // the way and at the folder itself are followed: they are the player's
    // own setup. kNoFolder when there is no folder there.
    virtual FolderHandle OpenFolder(const std::string& path) = 0;
    // Opens the folder `name` inside `folder`: kNoFolder for a link, a file,
    // or nothing.
    virtual FolderHandle OpenSubfolder(FolderHandle folder, const std::string& name) = 0;
    // Creates the folder `name` inside `folder`, one level. Reports whether it
    // did; a name that is taken, by anything, stays as it is.
    virtual bool CreateFolderIn(FolderHandle folder, const std::string& name) = 0;
    virtual void CloseFolder(FolderHandle folder) noexcept = 0;
    virtual EntryKind KindIn(FolderHandle folder, const std::string& name) = 0;
    // Opens the file `name` in `folder` for reading as OpenRead does, and
    // tells which file it is. A link or a folder there raises 5 (access
    // denied), as opening a folder as a file does on Windows.
    virtual FileHandle OpenReadIn(FolderHandle folder, const std::string& name, FileIdentity& identity) = 0;
    // Deletes `name` in `folder` when it is a plain file that nobody holds
    // open and, when `expected` is given, still the file expected (NotPlain
    // otherwise): a file that a killed process left behind, or one the
    // program wrote and is asked to take back. Reports what became of it,
    // and why it stayed.
    virtual FileRemoval RemoveFileIn(FolderHandle folder, const std::string& name, const ExpectedFile* expected) = 0;
    // Deletes the empty folder `name` in `folder`; a folder that holds
    // anything, a link and a file stay. Reports whether the folder is gone:
    // one that a handle still holds open may outlast the call on Windows,
    // and counts as staying.
    virtual bool RemoveEmptyFolderIn(FolderHandle folder, const std::string& name) = 0;
    // The names in `folder` that begin with `prefix` (compared byte for
    // byte): files, folders and links alike, in no particular order. None
    // when the folder cannot be read.
    virtual std::vector<std::string> NamesIn(FolderHandle folder, std::string_view prefix) = 0;

    // --- Random numbers ----------------------------------------------------
    // A number no one can predict, from the system's cryptographic
    // generator. Raises the I/O failure where the system gives none.
    virtual std::uint64_t RandomNumber() = 0;

    // --- Page buffers ----------------------------------------------------
    // The system's pages, kept for reuse by the rule of page_allocator.h.
    virtual PageAllocator& Pages() = 0;

    // --- Debug trace -----------------------------------------------------
    // One call per line, no line terminator.
    virtual void Trace(const std::string& line) = 0;

    // --- Text --------------------------------------------------------------
    // Text in the system's ANSI code page (an archive entry's name) as UTF-8:
    // the code page Windows runs under, Windows-1252 where there is none.
    virtual std::string AnsiToUtf8(std::string_view ansi) = 0;

    // --- File system queries ---------------------------------------------
    // What the path names, links on the way and at its end followed (a
    // junctioned maps folder is a folder): Folder, whatever a trailing
    // separator; File for a file with a time stamp, the test that a file
    // exists; else Missing, for "" too. Never Link.
    virtual EntryKind KindOf(const std::string& path) = 0;
    // Bytes free for the current user on the drive whose root is given
    // ("C:\"), or -1 when the query fails.
    virtual std::int64_t FreeBytes(const std::string& driveRoot) = 0;
    // The path resolved against the current folder; a trailing separator stays.
    virtual std::string AbsolutePath(const std::string& path) = 0;
    // The OS's own text for an error code (as FormatMessage gives it).
    virtual std::string SystemErrorText(int code) = 0;

    // --- Rights ------------------------------------------------------------
    // Whether this process may create a file in a folder, found out without
    // a visible side effect. The folder is written as a path's folder part
    // is: "" for the current folder, "C:\Games\Data\" or "C:\Games\Data".
    // A folder that does not exist gets false.
    virtual bool MayCreateFilesIn(const std::string& folder) = 0;
    // Whether this process runs with an administrator's full rights: an
    // elevated token on Windows, the effective user id 0 on POSIX.
    virtual bool IsElevated() = 0;
};

// The platform of the machine the program was built for (Win32 or POSIX).
std::unique_ptr<Platform> MakeNativePlatform();

}  // namespace quarnel
