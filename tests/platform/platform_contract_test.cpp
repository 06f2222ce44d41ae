// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The platform contract (platform/platform.h), one suite over the backends
// that run natively: the in-memory platform, which every core test stands on,
// and the POSIX platform against a real temporary folder. A row that needs
// what a backend cannot do, or does otherwise by design, names it and runs
// only where it applies. What one backend alone has is tested in its own file.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/paths.h"
#include "platform/file.h"
#include "platform/memory_platform.h"
#include "platform/page_allocator.h"
#include "platform/posix_platform.h"
#include "support/held_paths.h"
#include "support/io_code.h"
#include "support/process.h"

namespace quarnel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using test::CreateFolderAt;
using test::CreateNewAt;
using test::IoCodeOf;

// What a backend does as Windows does, where POSIX by nature differs.
struct Capabilities {
    // Windows' name rules: characters it refuses, a name that ends in a
    // separator, the 259-character path, the empty path as a missing folder.
    bool windowsNames = false;
    // A file that is open stays where it is: it is neither removed nor
    // replaced while another opener holds it.
    bool openFilesStay = false;
    // A read-only file refuses writers. (POSIX's root ignores the mode.)
    bool readOnlyFiles = false;
    // Positions up to 2 GiB can be written without holding the bytes.
    bool sparseFiles = false;
    // Failures can be injected.
    bool faults = false;
};

// The in-memory platform, in "C:\data".
class MemoryBackend {
public:
    MemoryBackend() { fs_.AddFolder("C:\\data"); }
    Capabilities Can() const {
        return {.windowsNames = true, .openFilesStay = true, .readOnlyFiles = true, .sparseFiles = false, .faults = true};
    }
    Platform& Fs() { return fs_; }
    std::string At(const std::string& relative) const { return "C:\\data\\" + relative; }

    void Put(const std::string& relative, const std::string& text) { fs_.AddFile(At(relative), text); }
    void MakeFolder(const std::string& relative) { fs_.AddFolder(At(relative)); }
    void Link(const std::string& relative, const std::string& target) { fs_.AddLink(At(relative), At(target)); }
    // Another file with `text` in the place of the one at the name.
    void Replace(const std::string& relative, const std::string& text) {
        fs_.DeleteEntry(At(relative));
        fs_.AddFile(At(relative), text);
    }
    bool IsLink(const std::string& relative) const { return fs_.HasLink(At(relative)); }
    std::string Text(const std::string& relative) const { return fs_.FileText(At(relative)); }
    // The files under the folder, by their names there.
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const std::string& path : fs_.FilePaths()) names.insert(path.substr(std::string("C:\\data\\").size()));
        return names;
    }
    std::size_t OpenFiles() const { return fs_.OpenFileCount(); }

    // Another program holds the file open without sharing it.
    void HoldExclusively(const std::string& relative) { fs_.LockFile(At(relative)); }
    // Another opener holds it open, sharing reading and writing.
    void HoldShared(const std::string& relative) { fs_.OpenRead(At(relative)); }
    void MakeReadOnly(const std::string& relative) { fs_.SetReadOnly(At(relative)); }
    void FailNextMove(const std::string& relative) { fs_.InjectFault(Fault{.op = Op::Move, .pathContains = relative}); }
    // The targets of the moves, as the memory platform notes them.
    std::vector<std::string> Replaced() const { return fs_.ReplacedPaths(); }
    std::string Canonical(const std::string& relative) const { return fs_.Canonical(At(relative)); }

private:
    MemoryPlatform fs_;
};

// The POSIX platform in a fresh temporary folder. The core writes "\".
class PosixBackend {
public:
    PosixBackend() : baseline_(DescriptorCount()) {}
    // The folder may have been made read-only; it goes with its content.
    ~PosixBackend() {
        for (const int fd : holders_) ::close(fd);
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    }
    PosixBackend(const PosixBackend&) = delete;
    PosixBackend& operator=(const PosixBackend&) = delete;

    Capabilities Can() const {
        return {.windowsNames = false, .openFilesStay = false, .readOnlyFiles = ::geteuid() != 0, .sparseFiles = true,
                .faults = false};
    }
    Platform& Fs() { return fs_; }
    std::string At(const std::string& relative) const { return dir_ + "\\" + relative; }

    void Put(const std::string& relative, const std::string& text) {
        std::ofstream(Native(relative), std::ios::binary) << text;
    }
    void MakeFolder(const std::string& relative) { fs::create_directories(Native(relative)); }
    void Link(const std::string& relative, const std::string& target) {
        fs::create_symlink(Native(target), Native(relative));
    }
    // Renamed over the name, so the new file cannot get the old one's inode.
    void Replace(const std::string& relative, const std::string& text) {
        Put(relative + ".new", text);
        fs::rename(Native(relative + ".new"), Native(relative));
    }
    bool IsLink(const std::string& relative) const { return fs::is_symlink(Native(relative)); }
    std::string Text(const std::string& relative) const {
        std::ifstream in(Native(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& item : fs::recursive_directory_iterator(dir_)) {
            if (item.is_regular_file()) names.insert(item.path().lexically_relative(dir_).string());
        }
        return names;
    }
    // What the platform holds open: the process's descriptors but those
    // that were open before and those of the other "programs" here.
    std::size_t OpenFiles() const { return DescriptorCount() - baseline_ - holders_.size(); }

    // Another program: a descriptor of its own with an flock() lock, which
    // is what the platform's locks see.
    void HoldExclusively(const std::string& relative) { Hold(relative, LOCK_EX); }
    void HoldShared(const std::string& relative) { Hold(relative, LOCK_SH); }
    void MakeReadOnly(const std::string& relative) { ::chmod(Native(relative).c_str(), 0444); }
    void FailNextMove(const std::string&) { ADD_FAILURE() << "the POSIX platform injects no failures"; }

private:
    std::string Native(const std::string& relative) const {
        std::string native = dir_ + "/" + relative;
        for (char& c : native) c = c == '\\' ? '/' : c;
        return native;
    }
    void Hold(const std::string& relative, int lock) {
        const int fd = ::open(Native(relative).c_str(), O_RDONLY);
        ASSERT_GE(fd, 0) << relative;
        ASSERT_EQ(::flock(fd, lock), 0) << relative;
        holders_.push_back(fd);
    }
    static std::size_t DescriptorCount() {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
    }

    test::TempDir temp_;
    const std::string dir_ = temp_.Path().string();
    PosixPlatform fs_;
    std::size_t baseline_ = 0;
    std::vector<int> holders_;
};

// A new file with `text`, made as the program makes one, moved over `to`.
void MoveNewFileOver(Platform& fs, const std::string& temporary, const std::string& text, const std::string& to,
                     ShareMode share) {
    const FileHandle f = CreateNewAt(fs, temporary, ShareMode::ReadWrite);
    fs.Write(f, text.data(), text.size());
    test::MoveIntoPlaceAt(fs, f, to, share);
}

// A file's text as the platform reads it, names found whatever their case.
std::string ReadBack(Platform& fs, const std::string& path) {
    const FileHandle f = fs.OpenRead(path);
    std::string text(fs.Size(f), '\0');
    fs.Read(f, text.data(), text.size());
    fs.Close(f);
    return text;
}

template <class Backend>
class PlatformContract : public ::testing::Test {
protected:
    Backend backend;
    Platform& fs = backend.Fs();
    const Capabilities can = backend.Can();
};

using Backends = ::testing::Types<MemoryBackend, PosixBackend>;
class BackendNames {
public:
    template <class Backend>
    static std::string GetName(int) {
        return std::is_same_v<Backend, MemoryBackend> ? "Memory" : "Posix";
    }
};
TYPED_TEST_SUITE(PlatformContract, Backends, BackendNames);

TYPED_TEST(PlatformContract, OpeningFailsWithTheCodeWindowsGives) {
    constexpr int kTaken = -1;  // CreateNewIn gives kNoFile
    struct Row {
        const char* what;
        bool create;
        std::string path;  // under the folder
        int code;
        bool Capabilities::*needs = nullptr;
    };
    const Row rows[] = {
        {"missing file", false, "none.big", 2},
        {"missing folder, read", false, "nowhere\\x.big", 3},
        {"missing folder, create", true, "nowhere\\x.map", 3},
        {"parent is a file", true, "held.big\\x", 3},
        {"folder, read", false, "folder", 5},
        {"folder, create", true, "folder", kTaken},
        {"no name, create", true, "", 123},
        {"held by another program, read", false, "HELD.big", 32},
        {"held by another program, create", true, "held.big", kTaken},
        {"character Windows refuses", true, "a|b", 123, &Capabilities::windowsNames},
        {"full path of 260 characters", true, std::string(252, 'n'), 206, &Capabilities::windowsNames},
    };
    this->backend.Put("held.big", "old");
    this->backend.MakeFolder("folder");
    this->backend.HoldExclusively("held.big");
    for (const Row& r : rows) {
        if (r.needs != nullptr && !(this->can.*r.needs)) continue;
        const std::string path = this->backend.At(r.path);
        const int code = IoCodeOf([&] {
            const FileHandle f = r.create ? CreateNewAt(this->fs, path, ShareMode::ReadWrite) : this->fs.OpenRead(path);
            if (f == kNoFile) throw IoFailure(kFileExists);
        });
        EXPECT_EQ(code, r.code == kTaken ? kFileExists : r.code) << r.what;
        EXPECT_EQ(this->backend.OpenFiles(), 0u) << r.what;
        EXPECT_EQ(this->backend.Text("held.big"), "old") << r.what;
        EXPECT_EQ(this->backend.Files(), std::set<std::string>{"held.big"}) << r.what;
    }
    if (this->can.windowsNames) {
        EXPECT_EQ(IoCodeOf([&] { this->fs.OpenRead(""); }), 3) << "empty path";
        // One character less fits.
        this->fs.Close(CreateNewAt(this->fs, this->backend.At(std::string(251, 'n')), ShareMode::ReadWrite));
        EXPECT_EQ(this->backend.Files().size(), 2u);
    }
}

TYPED_TEST(PlatformContract, BytesComeBackExactlyAndAMovedFileReplacesALongerOne) {
    const Bytes data = {0x42, 0x49, 0x47, 0x34, 0x00, 0xFF, 0x0A, 0x0D};
    FileHandle f = CreateNewAt(this->fs, this->backend.At("a.map"), ShareMode::ReadWrite);
    this->fs.Write(f, data.data(), data.size());
    this->fs.Close(f);

    f = this->fs.OpenRead(this->backend.At("a.map"));
    EXPECT_EQ(this->fs.Size(f), 8u);
    this->fs.Seek(f, 4);
    Bytes back(4);
    this->fs.Read(f, back.data(), back.size());
    EXPECT_EQ(back, Bytes(data.begin() + 4, data.end()));
    this->fs.Close(f);

    this->backend.Put("mod.str", "a much longer old content");
    MoveNewFileOver(this->fs, this->backend.At("tmp"), "new", this->backend.At("mod.str"), ShareMode::None);
    EXPECT_EQ(this->backend.Text("mod.str"), "new");
}

TYPED_TEST(PlatformContract, ShortReadMovesWhatIsThereThenFailsWith100) {
    this->backend.Put("a.bin", "12345");
    const FileHandle f = this->fs.OpenRead(this->backend.At("a.bin"));
    this->fs.Seek(f, 2);
    char buffer[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    try {
        this->fs.Read(f, buffer, 5);
        FAIL() << "a read past the end must fail";
    } catch (const Error& e) {
        EXPECT_EQ(e.IoCode(), 100);
        EXPECT_EQ(e.Message(), "Read beyond end of file");
    }
    EXPECT_EQ(std::string(buffer, 6), "345xxx");
    this->fs.Seek(f, 1000);  // beyond the end is allowed; reading there is not
    EXPECT_EQ(IoCodeOf([&] { this->fs.Read(f, buffer, 1); }), 100);
    this->fs.Close(f);
}

TYPED_TEST(PlatformContract, PositionsAtOrBeyondTwoGigabytesFailWith131AndKeepThePosition) {
    const FileHandle f = CreateNewAt(this->fs, this->backend.At("a.bin"), ShareMode::None);
    this->fs.Write(f, "x", 1);
    for (const std::uint32_t position : {0x80000000u, 0xFFFFFFFFu}) {
        this->fs.Seek(f, 0);
        try {
            this->fs.Seek(f, position);
            FAIL() << position;
        } catch (const Error& e) {
            EXPECT_EQ(e.IoCode(), 131);
            EXPECT_EQ(e.Message(), "I/O error 131");
        }
        char byte = 0;
        this->fs.Read(f, &byte, 1);
        EXPECT_EQ(byte, 'x') << "the position stays where it was";
    }
    this->fs.Seek(f, 0x7FFFFFFFu);
    if (this->can.sparseFiles) {
        this->fs.Write(f, "ab", 2);
        EXPECT_EQ(this->fs.Size(f), 0x80000001u);
    }
    this->fs.Close(f);
}

// Beyond the bytes written, up to a size no position reaches: zeros, and the
// position stays behind what was written.
TYPED_TEST(PlatformContract, SetSizeAddsZerosAndKeepsThePosition) {
    const FileHandle f = CreateNewAt(this->fs, this->backend.At("a.map"), ShareMode::ReadWrite);
    this->fs.Write(f, "abc", 3);
    this->fs.SetSize(f, 0x100000000ull);
    EXPECT_EQ(this->fs.Size(f), 0x100000000ull);
    this->fs.Write(f, "d", 1);
    this->fs.Seek(f, 0);
    char head[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    this->fs.Read(f, head, sizeof head);
    EXPECT_EQ(std::string(head, sizeof head), std::string("abcd\0\0", 6));
    this->fs.Seek(f, 0x7FFFFFFFu);
    this->fs.Read(f, head, 1);
    EXPECT_EQ(head[0], 0);
    this->fs.SetSize(f, 2);
    EXPECT_EQ(this->fs.Size(f), 2u);
    this->fs.Close(f);
    EXPECT_EQ(this->backend.Text("a.map"), "ab");
}

TYPED_TEST(PlatformContract, NoSharingRefusesEveryOtherOpenUntilClosedAndARefusedMoveKeepsTheContent) {
    const std::string list = this->backend.At("mod.str");
    const FileHandle held = CreateNewAt(this->fs, list, ShareMode::None);
    this->fs.Write(held, "held", 4);
    EXPECT_EQ(IoCodeOf([&] { this->fs.OpenRead(this->backend.At("MOD.STR")); }), 32);
    EXPECT_EQ(IoCodeOf([&] { MoveNewFileOver(this->fs, this->backend.At("tmp"), "new", list, ShareMode::ReadWrite); }),
              32);
    this->fs.Close(held);
    EXPECT_EQ(this->backend.Text("mod.str"), "held");

    const FileHandle reader = this->fs.OpenRead(list);
    EXPECT_EQ(IoCodeOf([&] { MoveNewFileOver(this->fs, this->backend.At("tmp"), "new", list, ShareMode::None); }), 32);
    const FileHandle shared = this->fs.OpenRead(list);
    EXPECT_EQ(this->backend.OpenFiles(), 2u);
    this->fs.Close(reader);
    this->fs.Close(shared);
    EXPECT_EQ(this->backend.OpenFiles(), 0u);
    EXPECT_EQ(this->backend.Files(), std::set<std::string>{"mod.str"});
}

// MoveIntoPlaceIn moves a new file over its target in one step, and refuses
// what creating the target in place would refuse, with that creation's codes,
// leaving the target as it was: the Win32 layer turns the rename's 5 for an
// open target into what creating it would have said, and the POSIX one
// checks for rename(), which ignores locks and modes by itself.
TYPED_TEST(PlatformContract, MoveIntoPlaceInMovesOverTheTargetOrRefusesAsCreatingItWould) {
    struct Row {
        const char* what;
        std::function<void(TypeParam&)> arrange;
        std::string to;
        ShareMode share;
        int code;
        // The code where open files do not stay (POSIX moves a file over an
        // open one, and an open one away); -1 where it is the same.
        int codeWhereOpenFilesMove = -1;
        bool Capabilities::*needs = nullptr;
    };
    const auto nothing = [](TypeParam&) {};
    const Row rows[] = {
        {"missing target", nothing, "new.map", ShareMode::ReadWrite, 0},
        {"existing target", nothing, "old.map", ShareMode::ReadWrite, 0},
        {"target in another case", nothing, "OLD.MAP", ShareMode::None, 0},
        {"target held without sharing", [](TypeParam& b) { b.HoldExclusively("old.map"); }, "old.map",
         ShareMode::ReadWrite, 32},
        {"target held shared, none asked", [](TypeParam& b) { b.HoldShared("old.map"); }, "old.map", ShareMode::None,
         32},
        {"target held shared, sharing asked", [](TypeParam& b) { b.HoldShared("old.map"); }, "old.map",
         ShareMode::ReadWrite, 5, 0},
        {"read-only target", [](TypeParam& b) { b.MakeReadOnly("old.map"); }, "old.map", ShareMode::ReadWrite, 5, -1,
         &Capabilities::readOnlyFiles},
        {"target is a folder", [](TypeParam& b) { b.MakeFolder("sub"); }, "sub", ShareMode::ReadWrite, 5},
        {"target's folder missing", nothing, "nowhere\\x.map", ShareMode::ReadWrite, 3},
        {"source still open", [](TypeParam& b) { b.HoldShared("tmp"); }, "old.map", ShareMode::ReadWrite, 32, 0},
        {"injected", [](TypeParam& b) { b.FailNextMove("old.map"); }, "old.map", ShareMode::ReadWrite, 5, -1,
         &Capabilities::faults},
    };
    for (const Row& r : rows) {
        if (r.needs != nullptr && !(this->can.*r.needs)) continue;
        const int expected = !this->can.openFilesStay && r.codeWhereOpenFilesMove >= 0 ? r.codeWhereOpenFilesMove : r.code;
        TypeParam backend;
        Platform& fs = backend.Fs();
        backend.Put("old.map", "old");
        const FileHandle f = CreateNewAt(fs, backend.At("tmp"), ShareMode::ReadWrite);
        fs.Write(f, "new", 3);
        r.arrange(backend);
        const int code = IoCodeOf([&] { test::MoveIntoPlaceAt(fs, f, backend.At(r.to), r.share); });
        EXPECT_EQ(code, expected) << r.what;
        const std::set<std::string> files = backend.Files();
        if (code == 0) {
            EXPECT_EQ(ReadBack(fs, backend.At(r.to)), "new") << r.what;
        } else {
            EXPECT_EQ(backend.Text("old.map"), "old") << r.what;
        }
        EXPECT_EQ(files.count("tmp"), 0u) << r.what << ": the new file is moved or deleted";
        EXPECT_FALSE(files.count("old.map") != 0 && files.count("OLD.MAP") != 0)
            << r.what << ": a second file beside the target";
        if constexpr (std::is_same_v<TypeParam, MemoryBackend>) {
            std::vector<std::string> replaced;
            for (const std::string& path : backend.Replaced()) replaced.push_back(PathKey(path));
            EXPECT_EQ(replaced, code == 0 ? std::vector<std::string>{PathKey(backend.Canonical(r.to))}
                                          : std::vector<std::string>{})
                << r.what;
        }
    }
}

TYPED_TEST(PlatformContract, RemoveFileInDeletesAClosedFileAndReportsWhatItCouldNot) {
    this->backend.Put("Temp.map", "x");
    const HeldFolder folder(this->fs, this->fs.OpenFolder(this->backend.At("")));
    EXPECT_EQ(this->fs.RemoveFileIn(folder.Handle(), "temp.MAP", nullptr), FileRemoval::Removed);
    EXPECT_EQ(this->backend.Files().count("Temp.map"), 0u);
    EXPECT_EQ(this->fs.RemoveFileIn(folder.Handle(), "temp.map", nullptr), FileRemoval::Missing);
    EXPECT_EQ(this->fs.RemoveFileIn(folder.Handle(), "", nullptr), FileRemoval::Missing);

    if (this->can.openFilesStay) {
        this->backend.Put("open.map", "x");
        const FileHandle open = this->fs.OpenRead(this->backend.At("open.map"));
        EXPECT_EQ(this->fs.RemoveFileIn(folder.Handle(), "open.map", nullptr), FileRemoval::InUse);
        this->fs.Close(open);
        EXPECT_EQ(this->fs.RemoveFileIn(folder.Handle(), "OPEN.map", nullptr), FileRemoval::Removed);
        EXPECT_EQ(this->backend.Files().count("open.map"), 0u);
    }
}

// A plain file goes; what stays says why, so that a removal can tell the user.
TYPED_TEST(PlatformContract, RemoveFileInSaysWhyAFileStays) {
    this->backend.Put("left.map", "x");
    this->backend.Put("held.map", "x");
    this->backend.HoldExclusively("held.map");
    this->backend.MakeFolder("folder");
    const HeldFolder folder(this->fs, this->fs.OpenFolder(this->backend.At("")));
    EXPECT_EQ(this->fs.RemoveFileIn(folder.Handle(), "left.map", nullptr), FileRemoval::Removed);
    EXPECT_EQ(this->backend.Files().count("left.map"), 0u);
    EXPECT_EQ(this->fs.RemoveFileIn(folder.Handle(), "left.map", nullptr), FileRemoval::Missing);
    EXPECT_EQ(this->fs.RemoveFileIn(kNoFolder, "left.map", nullptr), FileRemoval::Missing);
    EXPECT_EQ(this->fs.RemoveFileIn(folder.Handle(), "held.map", nullptr), FileRemoval::InUse);
    EXPECT_EQ(this->fs.RemoveFileIn(folder.Handle(), "folder", nullptr), FileRemoval::NotPlain);
    EXPECT_EQ(this->backend.Files().count("held.map"), 1u);
}

// Read-only files open for reading only; they are neither replaced nor removed.
TYPED_TEST(PlatformContract, ReadOnlyFilesOpenForReadingOnly) {
    if (!this->can.readOnlyFiles) GTEST_SKIP() << "this backend writes read-only files (root)";
    this->backend.Put("ro.map", "kept");
    this->backend.MakeReadOnly("ro.map");
    EXPECT_EQ(IoCodeOf([&] {
                  MoveNewFileOver(this->fs, this->backend.At("tmp"), "new", this->backend.At("ro.map"),
                                  ShareMode::ReadWrite);
              }),
              5);
    this->fs.Close(this->fs.OpenRead(this->backend.At("ro.map")));
    if (this->can.openFilesStay) {
        const HeldFolder folder(this->fs, this->fs.OpenFolder(this->backend.At("")));
        EXPECT_EQ(this->fs.RemoveFileIn(folder.Handle(), "ro.map", nullptr), FileRemoval::Failed);
    }
    EXPECT_EQ(this->backend.Text("ro.map"), "kept");
}

TYPED_TEST(PlatformContract, OperationsOnAHandleThatIsNotOpenFailWith103) {
    this->backend.Put("a.bin", "abc");
    const FileHandle closed = this->fs.OpenRead(this->backend.At("a.bin"));
    this->fs.Close(closed);
    char byte = 0;
    Platform& fs = this->fs;
    const std::function<void(FileHandle)> ops[] = {
        [&](FileHandle f) { fs.Read(f, &byte, 1); },
        [&](FileHandle f) { fs.Write(f, &byte, 1); },
        [&](FileHandle f) { fs.Size(f); },
        [&](FileHandle f) { fs.Seek(f, 0); },
        [&](FileHandle f) { fs.Close(f); },
    };
    // 0 is standard input: open in the process, but not through the platform.
    for (const FileHandle f : {closed, FileHandle{0}, kNoFile}) {
        for (const auto& op : ops) EXPECT_EQ(IoCodeOf([&] { op(f); }), 103) << f;
    }
    EXPECT_EQ(this->backend.Text("a.bin"), "abc");
}

TYPED_TEST(PlatformContract, KindOfTellsFilesFromFoldersAndCreateFolderInMakesOneLevel) {
    this->backend.Put("MapsCampaign.big", "BIG4");
    const std::string folder = this->backend.At("");
    EXPECT_EQ(this->fs.KindOf(this->backend.At("mapscampaign.BIG")), EntryKind::File);
    EXPECT_EQ(this->fs.KindOf(folder), EntryKind::Folder);
    EXPECT_EQ(this->fs.KindOf(folder.substr(0, folder.size() - 1)), EntryKind::Folder);
    EXPECT_EQ(this->fs.KindOf(this->backend.At("missing.big")), EntryKind::Missing);
    EXPECT_EQ(this->fs.KindOf(""), EntryKind::Missing);

    EXPECT_FALSE(CreateFolderAt(this->fs, this->backend.At("maps\\official")));  // its parent is missing
    EXPECT_TRUE(CreateFolderAt(this->fs, this->backend.At("maps")));
    EXPECT_FALSE(CreateFolderAt(this->fs, this->backend.At("maps\\")));  // exists already
    EXPECT_TRUE(CreateFolderAt(this->fs, this->backend.At("maps\\official\\")));
    EXPECT_FALSE(CreateFolderAt(this->fs, this->backend.At("MapsCampaign.big")));  // a file has the name
    EXPECT_EQ(this->fs.KindOf(this->backend.At("MAPS\\official")), EntryKind::Folder);
}

// Links: "outside" stands for a folder the program must not touch.
template <class Backend>
void PlantLinks(Backend& backend) {
    backend.MakeFolder("in\\sub");
    backend.Put("in\\a.map", "in");
    backend.MakeFolder("outside\\empty");
    backend.Put("outside\\a.map", "outside");
    backend.Link("in\\to-folder", "outside");
    backend.Link("in\\to-file", "outside\\a.map");
    backend.Link("in\\to-empty", "outside\\empty");
}

// The path calls follow a link where POSIX does: on the way and, to open or
// ask, at the name; a link at a name to create is a taken name.
TYPED_TEST(PlatformContract, PathCallsFollowLinksButNeverCreateThroughOne) {
    PlantLinks(this->backend);
    EXPECT_EQ(ReadBack(this->fs, this->backend.At("in\\to-folder\\A.map")), "outside");
    EXPECT_EQ(ReadBack(this->fs, this->backend.At("in\\to-file")), "outside");
    EXPECT_EQ(this->fs.KindOf(this->backend.At("in\\to-file")), EntryKind::File);
    EXPECT_EQ(this->fs.KindOf(this->backend.At("in\\to-folder")), EntryKind::Folder);
    EXPECT_EQ(CreateNewAt(this->fs, this->backend.At("in\\to-file"), ShareMode::ReadWrite), kNoFile);
    EXPECT_FALSE(CreateFolderAt(this->fs, this->backend.At("in\\to-empty")));
    EXPECT_EQ(this->backend.Text("outside\\a.map"), "outside");
}

// Inside a held folder no link is followed, whatever the call, and names
// are found as the path calls find them.
TYPED_TEST(PlatformContract, HeldFolderCallsFollowNoLink) {
    PlantLinks(this->backend);
    this->backend.Put("in\\held.map", "held");
    this->backend.Put("in\\sub\\x", "");
    this->backend.HoldExclusively("in\\held.map");
    const struct {
        const char* name;
        EntryKind kind;
        bool subfolder;
        int readCode;  // 0: it opens
        FileRemoval removal;
    } rows[] = {
        {"sub", EntryKind::Folder, true, 5, FileRemoval::NotPlain},
        {"to-folder", EntryKind::Link, false, 5, FileRemoval::NotPlain},
        {"to-file", EntryKind::Link, false, 5, FileRemoval::NotPlain},
        {"to-empty", EntryKind::Link, false, 5, FileRemoval::NotPlain},
        {"none", EntryKind::Missing, false, 2, FileRemoval::Missing},
        {"held.map", EntryKind::File, false, 32, FileRemoval::InUse},
        {"A.MAP", EntryKind::File, false, 0, FileRemoval::Removed},
    };
    const HeldFolder in(this->fs, this->fs.OpenFolder(this->backend.At("in")));
    ASSERT_TRUE(in.IsOpen());
    const std::size_t open = this->backend.OpenFiles();  // the held folder, on POSIX
    for (const auto& r : rows) {
        EXPECT_EQ(this->fs.KindIn(in.Handle(), r.name), r.kind) << r.name;
        const HeldFolder sub(this->fs, this->fs.OpenSubfolder(in.Handle(), r.name));
        EXPECT_EQ(sub.IsOpen(), r.subfolder) << r.name;
        FileIdentity identity;
        EXPECT_EQ(IoCodeOf([&] { this->fs.Close(this->fs.OpenReadIn(in.Handle(), r.name, identity)); }), r.readCode)
            << r.name;
        EXPECT_EQ(this->fs.RemoveFileIn(in.Handle(), r.name, nullptr), r.removal) << r.name;
        EXPECT_FALSE(this->fs.RemoveEmptyFolderIn(in.Handle(), r.name)) << r.name;
    }
    EXPECT_EQ(this->backend.Text("outside\\a.map"), "outside");
    EXPECT_EQ(this->fs.KindOf(this->backend.At("outside\\empty")), EntryKind::Folder);
    EXPECT_EQ(this->fs.KindOf(this->backend.At("in\\sub")), EntryKind::Folder) << "it holds a file";
    for (const char* link : {"to-folder", "to-file", "to-empty"})
        EXPECT_TRUE(this->backend.IsLink(std::string("in\\") + link)) << link;
    EXPECT_EQ(this->backend.Text("in\\held.map"), "held");
    EXPECT_EQ(this->backend.OpenFiles(), open);

    {
        const HeldFolder sub(this->fs, this->fs.OpenSubfolder(in.Handle(), "Sub"));
        EXPECT_EQ(this->fs.RemoveFileIn(sub.Handle(), "X", nullptr), FileRemoval::Removed);
    }
    EXPECT_TRUE(this->fs.RemoveEmptyFolderIn(in.Handle(), "SUB"));
    EXPECT_EQ(this->fs.KindOf(this->backend.At("in\\sub")), EntryKind::Missing);
}

// A folder opened by its path follows the links on the way; what is done in
// it stays in it.
TYPED_TEST(PlatformContract, OpenFolderFollowsLinksAndListsNames) {
    PlantLinks(this->backend);
    EXPECT_EQ(this->fs.OpenFolder(this->backend.At("in\\a.map")), kNoFolder);
    EXPECT_EQ(this->fs.OpenFolder(this->backend.At("none")), kNoFolder);
    const HeldFolder outside(this->fs, this->fs.OpenFolder(this->backend.At("in\\to-folder")));
    ASSERT_TRUE(outside.IsOpen());
    std::vector<std::string> names = this->fs.NamesIn(outside.Handle(), "");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.map", "empty"}));
    const HeldFolder in(this->fs, this->fs.OpenFolder(this->backend.At("in")));
    names = this->fs.NamesIn(in.Handle(), "to-");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"to-empty", "to-file", "to-folder"}));
}

// A file that another took the place of since it was looked at stays, and
// so does one that no longer holds what is expected of it, read through the
// handle that deletes it from its start.
TYPED_TEST(PlatformContract, RemoveFileInDeletesOnlyTheFileThatWasLookedAt) {
    this->backend.Put("a.map", "looked at");
    const HeldFolder folder(this->fs, this->fs.OpenFolder(this->backend.At("")));
    FileIdentity looked;
    this->fs.Close(this->fs.OpenReadIn(folder.Handle(), "a.map", looked));
    this->backend.Replace("a.map", "put there since");
    const ExpectedFile first{looked, {}};
    EXPECT_EQ(this->fs.RemoveFileIn(folder.Handle(), "a.map", &first), FileRemoval::NotPlain);
    EXPECT_EQ(this->backend.Text("a.map"), "put there since");

    FileIdentity now;
    this->fs.Close(this->fs.OpenReadIn(folder.Handle(), "A.map", now));
    EXPECT_NE(now, looked);
    std::vector<std::string> read;
    const auto reading = [&](bool accept) {
        return ExpectedFile{now, [&, accept](FileHandle file) {
                                std::string bytes(static_cast<std::size_t>(this->fs.Size(file)), '\0');
                                this->fs.Read(file, bytes.data(), bytes.size());
                                read.push_back(bytes);
                                return accept;
                            }};
    };
    const ExpectedFile refusing = reading(false);
    EXPECT_EQ(this->fs.RemoveFileIn(folder.Handle(), "a.map", &refusing), FileRemoval::NotPlain);
    EXPECT_EQ(this->backend.Text("a.map"), "put there since");
    const ExpectedFile accepting = reading(true);
    EXPECT_EQ(this->fs.RemoveFileIn(folder.Handle(), "a.map", &accepting), FileRemoval::Removed);
    EXPECT_EQ(read, (std::vector<std::string>{"put there since", "put there since"}));
    EXPECT_EQ(this->backend.Files(), std::set<std::string>{});
}

TYPED_TEST(PlatformContract, PagesAreWholeAndWritableAndRefusalsAreNull) {
    PageAllocator& pages = this->fs.Pages();
    EXPECT_EQ(pages.Allocate(0), nullptr);
    EXPECT_EQ(pages.Allocate(0xFFFFFFFFFFFFFFFFull), nullptr);  // rounding up must not wrap
    auto* block = static_cast<std::uint8_t*>(pages.Allocate(4097));
    ASSERT_NE(block, nullptr);
    block[0] = 0xAB;
    block[8191] = 0xAB;  // the second page is whole
    pages.Release(block);
    pages.Release(nullptr);
    pages.ReleaseKept();
}

template <class Backend>
using PlatformContractDeathTest = PlatformContract<Backend>;
TYPED_TEST_SUITE(PlatformContractDeathTest, Backends, BackendNames);

TYPED_TEST(PlatformContractDeathTest, ReleasingABlockItDidNotHandOutIsABug) {
    int notPages = 0;
    EXPECT_DEATH(this->fs.Pages().Release(&notPages), "Release of a page block");
}

}  // namespace
}  // namespace quarnel
