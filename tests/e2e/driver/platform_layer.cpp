// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The Win32 platform layer itself, in the driver's own process: what the
// unit tests check of the in-memory and POSIX platforms, on the real calls.
// Moving a file over its target must fail exactly where creating the target
// failed, with the same code; and kept page blocks must give their excess
// back to the system.
#include "platform_layer.h"

#include <windows.h>

#include <functional>
#include <string>

#include "app.h"
#include "base/error.h"
#include "base/paths.h"
#include "fixture.h"
#include "platform/file.h"
#include "platform/page_allocator.h"
#include "platform/platform.h"
#include "platform/whole_file.h"
#include "platform/win32_platform.h"
#include "text.h"

namespace e2e {
namespace {

const std::string kFolder = "C:\\layer";
const std::string kTarget = kFolder + "\\target.map";

// Writes the text whole, as the program writes a file: in its folder, held
// and listed.
void WriteWhole(quarnel::Platform& platform, const std::string& path, const char* text, quarnel::ShareMode share) {
    const std::string folder = quarnel::FolderPart(path);
    const quarnel::HeldFolder held(platform, platform.OpenFolder(folder));
    if (!held.IsOpen()) throw quarnel::IoFailure(quarnel::kPathNotFound);
    quarnel::ListedFolder listed(platform, held.Handle(), folder);
    quarnel::WholeFile file = quarnel::WholeFile::Create(platform, listed, path.substr(folder.size()), share);
    file.Write(text, std::char_traits<char>::length(text));
    file.MoveIntoPlace();
}

int CodeOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const quarnel::Error& error) {
        return error.IoCode();
    }
    return 0;
}

// CreateFile with CREATE_ALWAYS, as the program created its files before it
// wrote them whole: the code of its refusal, 0 when none.
int CreateInPlace(quarnel::ShareMode share) {
    const DWORD sharing = share == quarnel::ShareMode::None ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE;
    const HANDLE h = CreateFileW(Widen(kTarget).c_str(), GENERIC_READ | GENERIC_WRITE, sharing, nullptr,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
    CloseHandle(h);
    return 0;
}

// Each target is created in place, as the program did before, and written
// whole through its temporary file, as it does now; the two must fail alike,
// except where the table says why not. A `created` of -1: Wine as root lets
// the creation through where Windows refuses it (CreateFile's documented 5).
void ReplaceFailsAsCreateDid(Checks& c, quarnel::Platform& platform) {
    using quarnel::ShareMode;
    constexpr DWORD kNoHolder = ~0u;
    constexpr DWORD kShared = FILE_SHARE_READ | FILE_SHARE_WRITE;
    const struct {
        const char* what;
        DWORD holderShare;  // another opener's sharing
        DWORD attributes;
        ShareMode share;
        int created;
        int replaced;
    } cases[] = {
        {"a free target", kNoHolder, FILE_ATTRIBUTE_NORMAL, ShareMode::ReadWrite, 0, 0},
        {"a read-only target", kNoHolder, FILE_ATTRIBUTE_READONLY, ShareMode::ReadWrite, -1, ERROR_ACCESS_DENIED},
        {"a target held without sharing", 0, FILE_ATTRIBUTE_NORMAL, ShareMode::ReadWrite, ERROR_SHARING_VIOLATION,
         ERROR_SHARING_VIOLATION},
        {"a target held shared, none asked", kShared, FILE_ATTRIBUTE_NORMAL, ShareMode::None,
         ERROR_SHARING_VIOLATION, ERROR_SHARING_VIOLATION},
        // No file is moved over an open one, shared or not: where the target
        // used to be written in place, the move is refused.
        {"a target held shared, sharing asked", kShared, FILE_ATTRIBUTE_NORMAL, ShareMode::ReadWrite, 0,
         ERROR_ACCESS_DENIED},
    };
    MakeDirs(kFolder);
    for (const auto& k : cases) {
        const std::string what = k.what;
        for (const bool replacing : {false, true}) {
            if (!replacing && k.created < 0) continue;
            WriteFileBytes(kTarget, BytesOf("old"));
            SetFileAttributesA(kTarget.c_str(), k.attributes);
            HANDLE holder = INVALID_HANDLE_VALUE;
            if (k.holderShare != kNoHolder)
                holder = CreateFileA(kTarget.c_str(), GENERIC_READ, k.holderShare, nullptr, OPEN_EXISTING, 0, nullptr);
            const int code = replacing ? CodeOf([&] { WriteWhole(platform, kTarget, "new", k.share); })
                                       : CreateInPlace(k.share);
            if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
            SetFileAttributesA(kTarget.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (!replacing) {
                c.ExpectEq(what + ", created in place: code", code, k.created);
                continue;
            }
            c.ExpectEq(what + ", written whole: code", code, k.replaced);
            Bytes now;
            c.Check(ReadFileBytes(kTarget, now) && now == BytesOf(k.replaced == 0 ? "new" : "old"),
                    what + ": the target is " + (k.replaced == 0 ? "the new file" : "as it was"));
            c.ExpectLines(what + ": no temporary file is left", ListNames(kFolder + "\\"), {"target.map"});
        }
    }
}

// Inside a held folder no link is followed, whatever the call: Wine follows
// every link it opens, so this is the whole-final-path check at work. Then
// the folder is renamed and a link to another put in its place: what is done
// through the held folder stays in the folder that was opened.
void HeldFolderFollowsNoLink(Checks& c, const Env& env, quarnel::Platform& platform) {
    using quarnel::EntryKind;
    using quarnel::FileRemoval;
    const std::string root = "C:\\held\\";
    MakeDirs(root + "in\\sub");
    MakeDirs(root + "outside\\empty");
    WriteFileBytes(root + "outside\\a.map", BytesOf("outside"));
    WriteFileBytes(root + "in\\a.map", BytesOf("inside"));
    WriteFileBytes(root + "in\\held.map", BytesOf("held"));
    WriteFileBytes(root + "in\\sub\\x", BytesOf(""));
    PlantLink(env, root + "in\\to-folder", root + "outside");
    PlantLink(env, root + "in\\to-file", root + "outside\\a.map");
    PlantLink(env, root + "in\\to-empty", root + "outside\\empty");
    const HANDLE holder = CreateFileW(Widen(root + "in\\held.map").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      0, nullptr);
    const struct {
        const char* name;
        EntryKind kind;
        bool subfolder;
        int readCode;  // 0: it opens
        FileRemoval removal;
    } rows[] = {
        {"sub", EntryKind::Folder, true, ERROR_ACCESS_DENIED, FileRemoval::NotPlain},
        {"to-folder", EntryKind::Link, false, ERROR_ACCESS_DENIED, FileRemoval::NotPlain},
        {"to-file", EntryKind::Link, false, ERROR_ACCESS_DENIED, FileRemoval::NotPlain},
        {"to-empty", EntryKind::Link, false, ERROR_ACCESS_DENIED, FileRemoval::NotPlain},
        {"none", EntryKind::Missing, false, ERROR_FILE_NOT_FOUND, FileRemoval::Missing},
        {"held.map", EntryKind::File, false, ERROR_SHARING_VIOLATION, FileRemoval::InUse},
        {"A.MAP", EntryKind::File, false, 0, FileRemoval::Removed},
    };
    {
        const quarnel::HeldFolder in(platform, platform.OpenFolder(root + "in"));
        c.Check(in.IsOpen(), "the folder is held");
        for (const auto& r : rows) {
            const std::string what = std::string("held folder, ") + r.name;
            c.Check(platform.KindIn(in.Handle(), r.name) == r.kind, what + ": its kind");
            const quarnel::HeldFolder sub(platform, platform.OpenSubfolder(in.Handle(), r.name));
            c.Check(sub.IsOpen() == r.subfolder, what + ": opened as a subfolder or not");
            quarnel::FileIdentity identity;
            c.ExpectEq(what + ": read code",
                       CodeOf([&] { platform.Close(platform.OpenReadIn(in.Handle(), r.name, identity)); }), r.readCode);
            c.Check(platform.RemoveFileIn(in.Handle(), r.name, nullptr) == r.removal, what + ": its removal");
            c.Check(!platform.RemoveEmptyFolderIn(in.Handle(), r.name), what + ": not removed as an empty folder");
            if (r.kind == EntryKind::Missing || r.removal == FileRemoval::Removed) continue;
            c.Check(platform.CreateNewIn(in.Handle(), r.name, quarnel::ShareMode::ReadWrite) == quarnel::kNoFile,
                    what + ": a name that is taken is not created");
            c.Check(!platform.CreateFolderIn(in.Handle(), r.name), what + ": no folder is created at it");
        }
        c.Check(platform.CreateFolderIn(in.Handle(), "made"), "held folder: a folder is created in it");
        c.Check(platform.KindIn(in.Handle(), "made") == EntryKind::Folder, "held folder: the folder created is there");
        {
            // Windows deletes a folder once its last handle closes: one held
            // stays, and says so, rather than going when it is let go.
            const quarnel::HeldFolder made(platform, platform.OpenSubfolder(in.Handle(), "made"));
            c.Check(!platform.RemoveEmptyFolderIn(in.Handle(), "made"), "held folder: a folder held open stays");
        }
        c.Check(platform.KindIn(in.Handle(), "made") == EntryKind::Folder, "held folder: and is there once let go");
        c.Check(platform.RemoveEmptyFolderIn(in.Handle(), "made"), "held folder: the folder created goes again");
        c.Check(platform.KindIn(in.Handle(), "made") == EntryKind::Missing, "held folder: gone when the call returns");

        // Read again through the handle that deletes it, which shares nothing:
        // no writer gets in meanwhile, and a refusal keeps the file.
        WriteFileBytes(root + "in\\again.map", BytesOf("again"));
        quarnel::FileIdentity seen;
        platform.Close(platform.OpenReadIn(in.Handle(), "again.map", seen));
        std::vector<std::string> read;
        int writerCode = 0;
        const auto reading = [&](bool accept) {
            return quarnel::ExpectedFile{seen, [&, accept](quarnel::FileHandle file) {
                                             std::string bytes(static_cast<std::size_t>(platform.Size(file)), '\0');
                                             platform.Read(file, bytes.data(), bytes.size());
                                             read.push_back(bytes);
                                             const HANDLE writer =
                                                 CreateFileW(Widen(root + "in\\again.map").c_str(), GENERIC_WRITE,
                                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                             nullptr, OPEN_EXISTING, 0, nullptr);
                                             writerCode = writer == INVALID_HANDLE_VALUE ? GetLastError() : 0;
                                             if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
                                             return accept;
                                         }};
        };
        const quarnel::ExpectedFile refusing = reading(false);
        c.Check(platform.RemoveFileIn(in.Handle(), "again.map", &refusing) == FileRemoval::NotPlain,
                "a file that no longer holds what is expected stays");
        c.ExpectEq("no writer opens it while it is read again", writerCode, ERROR_SHARING_VIOLATION);
        const quarnel::ExpectedFile accepting = reading(true);
        c.Check(platform.RemoveFileIn(in.Handle(), "again.map", &accepting) == FileRemoval::Removed,
                "a file that holds what is expected goes");
        c.ExpectLines("what the deleting handle read", read, {"again", "again"});
        CloseHandle(holder);
        c.ExpectLines("held folder: what stays", ListNames(root + "in\\"),
                      {"held.map", "sub", "to-empty", "to-file", "to-folder"});
        c.ExpectLines("held folder: what a link points to stays", ListNames(root + "outside\\"), {"a.map", "empty"});

        WriteFileBytes(root + "in\\a.map", BytesOf("inside"));
        quarnel::FileIdentity looked;
        platform.Close(platform.OpenReadIn(in.Handle(), "a.map", looked));
        c.Check(MoveFileW(Widen(root + "in").c_str(), Widen(root + "moved").c_str()) != 0, "the held folder moves");
        PlantLink(env, root + "in", root + "outside");
        // Windows deletes it in the moved folder. Wine opens it there too but
        // still names the held folder by its old path, so the whole final
        // path differs and the file is kept: either way, nothing outside.
        const quarnel::ExpectedFile expected{looked, {}};
        const FileRemoval removal = platform.RemoveFileIn(in.Handle(), "a.map", &expected);
        const bool movedKept = FileExists(root + "moved\\a.map");
        c.Check(removal == FileRemoval::Removed ? !movedKept : removal == FileRemoval::NotPlain && movedKept,
                "the file looked at is removed from the moved folder, or kept there");
        c.Check(platform.RemoveEmptyFolderIn(in.Handle(), "sub") == false, "a folder that holds a file stays");
    }
    Bytes outside;
    c.Check(ReadFileBytes(root + "outside\\a.map", outside) && outside == BytesOf("outside"),
            "the file of that name behind the new link stays");
}

void KeptPagesShrink(Checks& c, quarnel::Platform& platform) {
    constexpr std::size_t kPage = 4096;
    quarnel::PageAllocator& pages = platform.Pages();
    void* first = pages.Allocate(3 * kPage);
    pages.Release(first);
    auto* second = static_cast<unsigned char*>(pages.Allocate(5000));
    c.Check(second == first, "a kept block is handed out again");

    // A new block beside it makes the kept one give back what its request
    // does not need: 2 of its 3 pages stay committed.
    void* other = pages.Allocate(4 * kPage);
    MEMORY_BASIC_INFORMATION tail{};
    VirtualQuery(second + 2 * kPage, &tail, sizeof tail);
    c.Check(tail.State == MEM_RESERVE, "the excess of a block in use is decommitted");
    pages.Release(second);
    pages.Release(other);
    pages.ReleaseKept();
    MEMORY_BASIC_INFORMATION head{};
    VirtualQuery(first, &head, sizeof head);
    c.Check(head.State == MEM_FREE, "kept blocks are released to the system");
}

}  // namespace

// The elevated mode's platform, held to the folder, renames relative to
// it: its refusals must be the same.
void PlatformLayer(Checks& c, const Env& env) {
    const auto platform = quarnel::MakeNativePlatform();
    ReplaceFailsAsCreateDid(c, *platform);
    HeldFolderFollowsNoLink(c, env, *platform);
    // A path typed with "/" is moved into place as one with "\\".
    MakeDirs("C:\\slashed");
    const auto writeWithSlashes = [&] {
        WriteWhole(*platform, "C:/slashed/x.map", "new", quarnel::ShareMode::ReadWrite);
    };
    c.ExpectEq("a path with /: code", CodeOf(writeWithSlashes), 0);
    Bytes slash;
    c.Check(ReadFileBytes("C:\\slashed\\x.map", slash) && slash == BytesOf("new"), "written at a path with /");
    int openError = 0;
    const auto rooted = quarnel::MakeRootedWin32Platform(+[] { return false; }, kFolder, openError);
    c.Check(rooted != nullptr, "the folder is held, code " + std::to_string(openError));
    if (rooted != nullptr) ReplaceFailsAsCreateDid(c, *rooted);
    KeptPagesShrink(c, *platform);
}

}  // namespace e2e
