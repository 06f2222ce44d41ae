// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The run on a real POSIX file system whose maps folder another user can
// write: links planted at a map's folder or at a folder below it, before the
// run or swapped in while it goes on, lead no write outside the maps folder.
// A link on the way ends the run where the file is created, naming the link.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "archive/extraction_run.h"
#include "base/error.h"
#include "mkbig/big4_writer.h"
#include "platform/posix_platform.h"
#include "support/fixture_data.h"
#include "support/process.h"
#include "support/recording_host.h"

namespace quarnel {
namespace {

namespace fs = std::filesystem;
using test::ToBytes;

// Calls the swap once, where the run is about to reach the folder `name`
// within an entry: after it made the folder, before it opens it, or before it
// creates the file there.
class SwappingPlatform : public PosixPlatform {
public:
    enum class At { Open, Create };
    At at = At::Open;
    std::string name;
    std::function<void()> swap;

    FolderHandle OpenSubfolder(FolderHandle folder, const std::string& entry) override {
        if (at == At::Open && entry == name && swap) std::exchange(swap, nullptr)();
        return PosixPlatform::OpenSubfolder(folder, entry);
    }
    FileHandle CreateNewIn(FolderHandle folder, const std::string& entry, ShareMode share) override {
        if (at == At::Create && swap) std::exchange(swap, nullptr)();
        return PosixPlatform::CreateNewIn(folder, entry, share);
    }
};

class PosixRun : public ::testing::Test {
protected:
    PosixRun() {
        fs::create_directories(root_ / "game" / "Data");
        fs::create_directories(root_ / "maps");
        fs::create_directories(Victim());
        std::ofstream(Victim() / "notes.txt") << "the victim's notes";
        std::ofstream(Victim() / ".bashrc") << "the victim's shell";
        platform_.SetTraceSink([this](const std::string& line) { trace_.push_back(line); });
    }

    static std::string Core(const fs::path& path) {
        std::string text = path.string();
        for (char& c : text) c = c == '/' ? '\\' : c;
        return text;
    }
    fs::path Maps() const { return root_ / "maps"; }
    // Every file under a folder with its text, for messages a reader can follow.
    static std::map<std::string, std::string> Texts(const fs::path& folder) {
        std::map<std::string, std::string> texts;
        for (const auto& [name, bytes] : test::ReadTree(folder)) texts[name] = std::string(bytes.begin(), bytes.end());
        return texts;
    }
    fs::path Victim() const { return root_ / "victim"; }
    fs::path Moved() const { return root_ / "moved"; }

    // Another user's move: the folder goes elsewhere, a link to the victim's
    // folder takes its place.
    void SwapForLink(const fs::path& folder) const {
        fs::rename(folder, Moved());
        fs::create_directory_symlink(Victim(), folder);
    }

    // Runs over `entries`; the error's code and path, or 0 and "".
    std::pair<int, std::string> Run(const std::vector<Big4Entry>& entries,
                                    const std::function<void(int)>& afterEntry = {}) {
        test::WriteBytes(root_ / "game" / "Data" / "MapsCampaign.big", WriteBig4(entries));
        test::RecordingHost host(platform_, Core(root_ / "game" / "Data" / "MapsCampaign.big"), Core(Maps()));
        int entry = 0;
        host.onMessages = [&] {
            if (afterEntry) afterEntry(entry);
            ++entry;
        };
        try {
            EXPECT_EQ(ExtractionRun(platform_, host).Run(), RunOutcome::Done);
        } catch (const Error& error) {
            return {error.IoCode(), error.Path()};
        }
        return {0, ""};
    }

    test::TempDir temp_;
    const fs::path root_ = temp_.Path();
    SwappingPlatform platform_;
    std::vector<std::string> trace_;
};

const std::vector<Big4Entry> kEntries = {
    {"data\\maps\\official\\camp_s01\\camp_s01.map", ToBytes("map one")},
    {"data\\maps\\official\\camp_s01\\deep\\a.txt", ToBytes("a")},
    {"data\\maps\\official\\camp_s01\\deep\\b.txt", ToBytes("b")},
    {"data\\maps\\official\\camp_s01\\notes.txt", ToBytes("the run's notes")},
};

TEST_F(PosixRun, ALinkBelowTheMapsFolderLeadsNoWriteOutsideIt) {
    enum class When { Before, BetweenEntries, WithinEntry, BeforeTheFile };
    const struct {
        const char* what;
        std::string level;  // the folder, below the maps folder, that becomes a link
        When when;
        int afterEntry;  // for BetweenEntries
        bool stops;      // the run ends at the link, naming it; else it goes on in the folder it holds
    } rows[] = {
        {"a map's folder, planted", "MAP_MP_COOP_s01", When::Before, 0, true},
        {"a deeper folder, planted", "MAP_MP_COOP_s01/deep", When::Before, 0, true},
        {"a map's folder, swapped in between entries", "MAP_MP_COOP_s01", When::BetweenEntries, 0, false},
        {"a deeper folder, swapped in between entries", "MAP_MP_COOP_s01/deep", When::BetweenEntries, 1, false},
        {"a map's folder, swapped in once made", "MAP_MP_COOP_s01", When::WithinEntry, 0, true},
        {"a deeper folder, swapped in once made", "MAP_MP_COOP_s01/deep", When::WithinEntry, 0, true},
        {"a map's folder, swapped in before the file", "MAP_MP_COOP_s01", When::BeforeTheFile, 0, false},
    };
    const auto victim = Texts(Victim());
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        fs::remove_all(Maps());
        fs::remove_all(Moved());
        fs::create_directory(Maps());
        const fs::path level = Maps() / r.level;
        if (r.when == When::Before) {
            fs::create_directories(level.parent_path());
            fs::create_directory_symlink(Victim(), level);
        }
        platform_.name = level.filename().string();
        platform_.at = r.when == When::BeforeTheFile ? SwappingPlatform::At::Create : SwappingPlatform::At::Open;
        platform_.swap = r.when == When::WithinEntry || r.when == When::BeforeTheFile
                             ? std::function<void()>([&] { SwapForLink(level); })
                             : nullptr;
        const auto [code, path] = Run(kEntries, [&](int entry) {
            if (r.when == When::BetweenEntries && entry == r.afterEntry) SwapForLink(level);
        });

        EXPECT_EQ(Texts(Victim()), victim);
        if (r.stops) {
            EXPECT_EQ(code, kAccessDenied);
            EXPECT_EQ(path, Core(level));
            EXPECT_EQ(trace_.back(), "BIG4 -> Saving file.");
        } else {
            EXPECT_EQ(code, 0) << path;
            // The run went on in the folder it held, wherever that was moved.
            EXPECT_TRUE(fs::exists(Moved() / (r.level == "MAP_MP_COOP_s01" ? "notes.txt" : "b.txt")));
        }
    }
}

// A hostile archive names a folder that another user has made a link to the
// victim's home: nothing lands there.
TEST_F(PosixRun, AHostileArchiveWritesNothingThroughALinkInTheMapsFolder) {
    fs::create_directory_symlink(Victim(), Maps() / "x");
    const auto victim = Texts(Victim());
    const auto [code, path] = Run({{"data\\maps\\official\\x\\.bashrc", ToBytes("evil")},
                                   {"data\\maps\\official\\x\\.ssh\\authorized_keys", ToBytes("evil key")}});
    EXPECT_EQ(code, kAccessDenied);
    EXPECT_EQ(path, Core(Maps() / "x"));
    EXPECT_EQ(Texts(Victim()), victim);
    EXPECT_FALSE(fs::exists(Victim() / ".ssh"));
}

// A maps folder that Wine filled holds the co-op folder and map in another
// case; Wine shows one name for both, so a run writes into what is there and
// makes no twin.
TEST_F(PosixRun, ARunWritesIntoAFolderOfAnotherCaseAndMakesNoTwin) {
    fs::create_directories(Maps() / "map_mp_coop_s01");
    std::ofstream(Maps() / "map_mp_coop_s01" / "map_mp_coop_s01.map") << "old map";
    ASSERT_EQ(Run(kEntries).first, 0);
    EXPECT_EQ(Texts(Maps()), (std::map<std::string, std::string>{{"map_mp_coop_s01/map_mp_coop_s01.map", "map one"},
                                                                  {"map_mp_coop_s01/deep/a.txt", "a"},
                                                                  {"map_mp_coop_s01/deep/b.txt", "b"},
                                                                  {"map_mp_coop_s01/notes.txt", "the run's notes"}}));
}

}  // namespace
}  // namespace quarnel
