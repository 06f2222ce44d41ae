// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Files written whole on a real POSIX file system where someone has planted
// links: no link is followed, at the temporary name, at the target or among
// the leftovers of killed runs, and what a link points to stays as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "maplist/mod_strings.h"
#include "platform/file.h"
#include "platform/posix_platform.h"
#include "platform/whole_file.h"
#include "support/process.h"

namespace quarnel {
namespace {

namespace fs = std::filesystem;

class PosixLinks : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(root_ / "maps");
        fs::create_directory(root_ / "elsewhere");
        Put(root_ / "elsewhere" / "precious.txt", kPrecious);
    }

    static void Put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    static std::string Text(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The path as the core writes it.
    static std::string Core(const fs::path& path) {
        std::string text = path.string();
        std::replace(text.begin(), text.end(), '/', '\\');
        return text;
    }
    fs::path Maps(const std::string& name) const { return root_ / "maps" / name; }
    // The name of a path as the core writes it.
    static std::string NameOf(const std::string& corePath) { return corePath.substr(corePath.rfind('\\') + 1); }
    fs::path Precious() const { return root_ / "elsewhere" / "precious.txt"; }
    HeldFolder HeldMaps() { return HeldFolder(platform_, platform_.OpenFolder(Core(root_ / "maps"))); }
    // A symbolic link in the maps folder to the file elsewhere.
    void LinkToPrecious(const std::string& name) const { fs::create_symlink(Precious(), Maps(name)); }

    int CodeOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const Error& error) {
            return error.IoCode();
        }
        return 0;
    }

    static constexpr const char* kPrecious = "a file outside the maps folder";
    test::TempDir temp_;
    const fs::path root_ = temp_.Path();
    PosixPlatform platform_;
};

TEST_F(PosixLinks, CreateNewInTakesNoNameThatIsTakenALinkIncludedAndFollowsNone) {
    LinkToPrecious("link");
    fs::create_symlink(root_ / "elsewhere" / "not-there-yet", Maps("dangling"));
    fs::create_directory(Maps("folder"));
    Put(Maps("file"), "old");
    const HeldFolder maps = HeldMaps();
    for (const char* name : {"link", "dangling", "folder", "file"}) {
        EXPECT_EQ(platform_.CreateNewIn(maps.Handle(), name, ShareMode::ReadWrite), kNoFile) << name;
        EXPECT_FALSE(platform_.CreateFolderIn(maps.Handle(), name)) << name;
    }
    EXPECT_EQ(Text(Precious()), kPrecious);
    EXPECT_FALSE(fs::exists(root_ / "elsewhere" / "not-there-yet")) << "the dangling link's target was created";
    EXPECT_EQ(Text(Maps("file")), "old");
}

TEST_F(PosixLinks, MoveIntoPlaceInReplacesALinkAtTheTargetAndLeavesWhatItPointsTo) {
    LinkToPrecious("mod.str");
    const HeldFolder maps = HeldMaps();
    const FileHandle file = platform_.CreateNewIn(maps.Handle(), "new", ShareMode::None);
    platform_.Write(file, "list", 4);
    platform_.MoveIntoPlaceIn(file, maps.Handle(), "mod.str", ShareMode::None);
    EXPECT_FALSE(fs::is_symlink(Maps("mod.str")));
    EXPECT_EQ(Text(Maps("mod.str")), "list");
    EXPECT_EQ(Text(Precious()), kPrecious);
    EXPECT_FALSE(fs::exists(Maps("new")));
}

// A folder at the target refuses the move; the temporary file goes, not the
// folder, and nothing a link points to.
TEST_F(PosixLinks, AFailedMoveDeletesTheTemporaryFileAndNothingElse) {
    fs::create_directory(Maps("mod.str"));
    const HeldFolder maps = HeldMaps();
    const FileHandle file = platform_.CreateNewIn(maps.Handle(), "new", ShareMode::None);
    platform_.Write(file, "list", 4);
    EXPECT_EQ(CodeOf([&] { platform_.MoveIntoPlaceIn(file, maps.Handle(), "mod.str", ShareMode::None); }),
              kAccessDenied);
    EXPECT_FALSE(fs::exists(Maps("new")));
    EXPECT_TRUE(fs::is_directory(Maps("mod.str")));
    EXPECT_EQ(CodeOf([&] { platform_.Write(file, "x", 1); }), kIoFileNotOpen) << "the handle outlived the move";
}

TEST_F(PosixLinks, RemoveFileInDeletesOnlyAPlainFileThatNobodyHolds) {
    Put(Maps("left"), "half a map");
    Put(Maps("held"), "a write going on");
    LinkToPrecious("link");
    fs::create_directory(Maps("folder"));
    const int holder = ::open(Maps("held").c_str(), O_RDONLY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_SH), 0);

    const HeldFolder maps(platform_, platform_.OpenFolder(Core(root_ / "maps")));
    EXPECT_EQ(platform_.RemoveFileIn(maps.Handle(), "left", nullptr), FileRemoval::Removed);
    EXPECT_EQ(platform_.RemoveFileIn(maps.Handle(), "held", nullptr), FileRemoval::InUse);
    EXPECT_EQ(platform_.RemoveFileIn(maps.Handle(), "link", nullptr), FileRemoval::NotPlain);
    EXPECT_EQ(platform_.RemoveFileIn(maps.Handle(), "folder", nullptr), FileRemoval::NotPlain);
    EXPECT_EQ(platform_.RemoveFileIn(maps.Handle(), "missing", nullptr), FileRemoval::Missing);
    EXPECT_EQ(platform_.RemoveFileIn(maps.Handle(), "folder/../held", nullptr), FileRemoval::Missing) << "not a name";
    ::close(holder);

    EXPECT_FALSE(fs::exists(Maps("left")));
    EXPECT_EQ(Text(Maps("held")), "a write going on");
    EXPECT_TRUE(fs::is_symlink(Maps("link")));
    EXPECT_EQ(Text(Precious()), kPrecious);
    EXPECT_TRUE(fs::is_directory(Maps("folder")));
}

// The title list over a planted scene: links at its temporary names (the
// fixed one of earlier versions and a drawn one), at mod.str itself, and a
// plain leftover of a killed run. The list lands as a plain file, the plain
// leftover goes, and the file the links point to stays byte for byte.
TEST_F(PosixLinks, TheTitleListLandsAsAPlainFileWhateverLinksArePlanted) {
    const std::string target = Core(Maps("mod.str"));
    const std::string mark = "\xC7\x82";
    LinkToPrecious(mark + "d.str");
    LinkToPrecious(NameOf(TemporaryPathFor(target, 12345)));
    LinkToPrecious("mod.str");
    const std::string killed = NameOf(TemporaryPathFor(target, 999));
    Put(Maps(killed), "half a list");

    const ModStringsWrite write = WriteModStrings(platform_, target);

    EXPECT_EQ(write.outcome, ModStringsWrite::Outcome::Written) << write.code;
    EXPECT_FALSE(fs::is_symlink(Maps("mod.str")));
    EXPECT_EQ(Text(Maps("mod.str")), ModStringsText());
    EXPECT_EQ(Text(Precious()), kPrecious);
    EXPECT_FALSE(fs::exists(Maps(killed)));
    EXPECT_TRUE(fs::is_symlink(Maps(mark + "d.str"))) << "a link was taken for a leftover";
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_ / "maps")) names.push_back(entry.path().filename());
    EXPECT_EQ(names.size(), 3u) << "the list, and the two links at temporary names";
}

TEST_F(PosixLinks, AFolderGoesOnlyWhenEmptyAndALinkToOneNever) {
    fs::create_directory(Maps("empty"));
    fs::create_directory(Maps("full"));
    Put(Maps("full") / "file", "");
    fs::create_directory(root_ / "elsewhere" / "empty-too");
    fs::create_directory_symlink(root_ / "elsewhere" / "empty-too", Maps("link"));
    const HeldFolder maps(platform_, platform_.OpenFolder(Core(root_ / "maps")));
    EXPECT_TRUE(platform_.RemoveEmptyFolderIn(maps.Handle(), "empty"));
    EXPECT_FALSE(platform_.RemoveEmptyFolderIn(maps.Handle(), "full"));
    EXPECT_FALSE(platform_.RemoveEmptyFolderIn(maps.Handle(), "link"));
    EXPECT_FALSE(fs::exists(Maps("empty")));
    EXPECT_TRUE(fs::exists(Maps("full") / "file"));
    EXPECT_TRUE(fs::is_symlink(Maps("link")));
    EXPECT_TRUE(fs::is_directory(root_ / "elsewhere" / "empty-too"));

    EXPECT_EQ(platform_.KindIn(maps.Handle(), "link"), EntryKind::Link);
    EXPECT_EQ(platform_.KindIn(maps.Handle(), "full"), EntryKind::Folder);
    EXPECT_EQ(platform_.KindIn(maps.Handle(), "missing"), EntryKind::Missing);
}

TEST_F(PosixLinks, NamesInListsFilesFoldersAndLinksThatBeginWithThePrefix) {
    Put(Maps("ab1"), "");
    fs::create_directory(Maps("ab2"));
    LinkToPrecious("ab3");
    Put(Maps("b"), "");
    const HeldFolder maps(platform_, platform_.OpenFolder(Core(root_ / "maps")));
    std::vector<std::string> names = platform_.NamesIn(maps.Handle(), "ab");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"ab1", "ab2", "ab3"}));
    EXPECT_EQ(platform_.NamesIn(kNoFolder, "").size(), 0u);
}

// Another user renames the folder away right after the sweep has listed it,
// and puts in its place a link to a folder of theirs that holds a file of a
// leftover's name. The sweep deletes in the folder it listed, never behind
// the link.
TEST_F(PosixLinks, TheSweepDeletesOnlyInTheFolderItListed) {
    class SwappingPlatform : public PosixPlatform {
    public:
        std::function<void()> afterListing;
        std::vector<std::string> NamesIn(FolderHandle folder, std::string_view prefix) override {
            std::vector<std::string> names = PosixPlatform::NamesIn(folder, prefix);
            if (afterListing) std::exchange(afterListing, nullptr)();
            return names;
        }
    };
    fs::create_directory(Maps("Data"));
    const std::string target = Core(Maps("Data") / "mod.str");
    const std::string killed = NameOf(TemporaryPathFor(target, 999));
    Put(Maps("Data") / killed, "half a list");
    const fs::path theirs = root_ / "elsewhere" / "theirs";
    fs::create_directory(theirs);
    Put(theirs / killed, "theirs");
    SwappingPlatform platform;
    platform.afterListing = [&] {
        fs::rename(Maps("Data"), root_ / "moved");
        fs::create_directory_symlink(theirs, Maps("Data"));
    };

    {
        const HeldFolder data(platform, platform.OpenFolder(Core(Maps("Data"))));
        ListedFolder listed(platform, data.Handle(), Core(Maps("Data")) + "\\");
        const WholeFile file = WholeFile::Create(platform, listed, "mod.str", ShareMode::None);
    }

    EXPECT_EQ(Text(theirs / killed), "theirs");
    EXPECT_FALSE(fs::exists(root_ / "moved" / killed)) << "the leftover listed is the one deleted";
}

}  // namespace
}  // namespace quarnel
