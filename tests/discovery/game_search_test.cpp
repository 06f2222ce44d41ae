// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The game search's rules on homes laid out in memory: which library's
// prefix a game takes, which archive a prefix leads to, where a sandboxed
// Steam's paths lie, and what a manifest may not name. The search as the
// built program runs it, on real folders, is tested in tests/cli.
#include "discovery/game_search.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "discovery/memory_folder_tree.h"
#include "support/game_homes.h"

namespace quarnel::test {
namespace {

const std::string kHome = "/home/deck";
const std::string kNative = kHome + "/.local/share/Steam";
const std::string kFlatpakHome = kHome + "/.var/app/com.valvesoftware.Steam";
const std::string kFlatpak = kFlatpakHome + "/.local/share/Steam";
const std::string kSdCard = "/run/media/mmcblk0p1/SteamLibrary";

std::string WineMaps(const std::string& prefix) {
    return prefix + "/drive_c/users/deck/AppData/Roaming/Red Alert 3/Maps";
}

// A home and the places around it, built in memory.
struct Home final : HomeBuilder {
    MemoryFolderTree tree;
    std::map<std::string, std::string> variables;

    void Folder(const std::string& path) override { tree.AddFolder(path); }
    void File(const std::string& path, const std::string& text, std::int64_t changedAt = 0) override {
        tree.AddFile(path, text, changedAt);
    }
    void Link(const std::string& path, const std::string& target) override { tree.AddLink(path, target); }

    // The manifest, and the archive in the usual folder whatever it names.
    void InstalledGame(const std::string& library, const std::string& installDir = kGameFolder) {
        Manifest(library, installDir);
        Archive(SteamArchive(library));
    }

    SearchResult Search() {
        const SearchEnvironment environment{
            .home = kHome, .unixUser = "deck", .variable = [this](std::string_view name) {
                const auto found = variables.find(std::string(name));
                return found == variables.end() ? std::string() : found->second;
            }};
        return SearchInstallations(tree, environment);
    }
};

struct SearchCase {
    const char* name;
    std::function<void(Home&)> build;
    std::vector<Installation> found;
    // Lines that FormatSearchPlaces prints among the others.
    std::vector<std::string> places;
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class GameSearch : public testing::TestWithParam<SearchCase> {};

TEST_P(GameSearch, FindsTheInstallationsTheRulesLeadTo) {
    const SearchCase& c = GetParam();
    Home home;
    c.build(home);
    const SearchResult result = home.Search();
    // Compared as --list prints them, which shows every field.
    EXPECT_EQ(FormatInstallations(result.found), FormatInstallations(c.found));
    const std::string places = FormatSearchPlaces(result.places);
    for (const std::string& line : c.places) EXPECT_NE(places.find(line + "\n"), std::string::npos) << places;
}

INSTANTIATE_TEST_SUITE_P(
    Homes, GameSearch,
    testing::Values(
        // The game on the SD card, a prefix in both libraries: the one used
        // last is the game's. A library listed but gone is passed over.
        SearchCase{"SeveralLibrariesTheGameInOneThePrefixUsedLastInAnother",
                   [](Home& home) {
                       home.Libraries(kNative, {kNative, kSdCard, "/run/media/gone/SteamLibrary"});
                       home.InstalledGame(kSdCard);
                       home.ProtonPrefixUsedAt(kSdCard, 1000);
                       home.ProtonPrefixUsedAt(kNative, 2000);
                       home.Folder(ProtonMaps(kNative));
                   },
                   {Installation{.kind = InstallationKind::SteamProton,
                                 .prefix = ProtonPrefix(kNative),
                                 .archive = SteamArchive(kSdCard),
                                 .archiveExists = true,
                                 .mapsFolder = ProtonMaps(kNative),
                                 .mapsFolderExists = true}},
                   {"  Steam        " + kNative + ": Red Alert 3 found"}},
        SearchCase{"ThePrefixUsedLastWinsWhicheverLibraryIsListedFirst",
                   [](Home& home) {
                       home.Libraries(kNative, {kNative, kSdCard});
                       home.InstalledGame(kSdCard);
                       home.ProtonPrefixUsedAt(kSdCard, 3000);
                       home.ProtonPrefixUsedAt(kNative, 2000);
                   },
                   {Installation{.kind = InstallationKind::SteamProton,
                                 .prefix = ProtonPrefix(kSdCard),
                                 .archive = SteamArchive(kSdCard),
                                 .archiveExists = true,
                                 .mapsFolder = ProtonMaps(kSdCard),
                                 .mapsFolderExists = false}},
                   {}},
        // Proton's prefix keeps the key of a game folder that has moved: the
        // manifest's folder is taken. ~/.wine keeps one of a game long gone:
        // it is listed, with its archive missing, for the user to see.
        SearchCase{"StaleKeysGiveWayToTheManifestOrShowTheArchiveMissing",
                   [](Home& home) {
                       home.InstalledGame(kNative);
                       home.ProtonPrefixUsedAt(kNative, 1000, InstallDir("C:\\\\Program Files (x86)\\\\RA3\\\\"));
                       home.Prefix(kHome + "/.wine", Registry("win32", kKey32, InstallDir("C:\\\\Games\\\\RA3\\\\")));
                   },
                   {Installation{.kind = InstallationKind::SteamProton,
                                 .prefix = ProtonPrefix(kNative),
                                 .archive = SteamArchive(kNative),
                                 .archiveExists = true,
                                 .mapsFolder = ProtonMaps(kNative),
                                 .mapsFolderExists = false},
                    Installation{.kind = InstallationKind::WinePrefix,
                                 .prefix = kHome + "/.wine",
                                 .archive = kHome + "/.wine/drive_c/Games/RA3/Data/MapsCampaign.big",
                                 .archiveExists = false,
                                 .mapsFolder = WineMaps(kHome + "/.wine"),
                                 .mapsFolderExists = false}},
                   {"  Wine prefix  " + kHome + "/.wine: Red Alert 3 found"}},
        // Flatpak's Steam writes the paths it sees, its sandbox's home
        // standing for the user's: its own root stands there as
        // ~/.local/share/Steam, which on the host is the native Steam's. A
        // library outside the sandbox is where it says.
        SearchCase{"SandboxedSteamsHomePathsLeadIntoItsSandbox",
                   [](Home& home) {
                       home.Libraries(kFlatpak, {kNative, kHome + "/Games/SteamLibrary"});
                       home.ProtonPrefixUsedAt(kFlatpak, 1000);
                       home.Folder(ProtonMaps(kFlatpak));
                       home.InstalledGame(kHome + "/Games/SteamLibrary");
                       // The host's own Steam, with a prefix used later.
                       home.Libraries(kNative, {kNative});
                       home.ProtonPrefixUsedAt(kNative, 2000);
                   },
                   {Installation{.kind = InstallationKind::SteamProton,
                                 .prefix = ProtonPrefix(kFlatpak),
                                 .archive = SteamArchive(kHome + "/Games/SteamLibrary"),
                                 .archiveExists = true,
                                 .mapsFolder = ProtonMaps(kFlatpak),
                                 .mapsFolderExists = true}},
                   {"  Steam        " + kNative + ": Red Alert 3 (Steam app 17480) is in none of its 1 library",
                    "  Steam        " + kFlatpak + ": Red Alert 3 found"}},
        // A manifest whose folder would leave steamapps/common names none:
        // the usual folder is taken, and what lies outside is never read.
        SearchCase{"RefusedInstallDirTakesTheUsualFolder",
                   [](Home& home) {
                       home.InstalledGame(kNative, "../../../../Games/RA3");
                       home.File(kHome + "/Games/RA3/Data/MapsCampaign.big", "BIG4");
                       home.ProtonPrefixUsedAt(kNative, 1000);
                   },
                   {Installation{.kind = InstallationKind::SteamProton,
                                 .prefix = ProtonPrefix(kNative),
                                 .archive = SteamArchive(kNative),
                                 .archiveExists = true,
                                 .mapsFolder = ProtonMaps(kNative),
                                 .mapsFolderExists = false}},
                   {}},
        // Names as Steam's files write them need not be the names on disk.
        // (A prefix that does not exist yet is shown as the table spells it.)
        SearchCase{"NamesAreFoundWhateverTheirLetterCase",
                   [](Home& home) {
                       home.File(kNative + "/SteamApps/appmanifest_17480.acf", ManifestText("RA3"));
                       home.File(kNative + "/SteamApps/common/ra3/data/mapscampaign.big", "BIG4");
                   },
                   {Installation{.kind = InstallationKind::SteamProton,
                                 .prefix = ProtonPrefix(kNative),
                                 .archive = kNative + "/SteamApps/common/ra3/data/mapscampaign.big",
                                 .archiveExists = true,
                                 .mapsFolder = kNative + "/SteamApps/compatdata/17480/pfx/drive_c/users/steamuser/AppData/Roaming/Red Alert 3/Maps",
                                 .mapsFolderExists = false}},
                   {}}),
    [](const testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

// $HOME and $USER as the process has them; the password file only for what
// they leave unset, and not read at all otherwise.
TEST(SearchEnvironmentOf, HomeAndUserFromTheEnvironmentElseFromThePasswordFile) {
    const std::string passwd =
        "root:x:0:0:root:/root:/bin/bash\n"
        "games:x:5:60:games:/usr/games:/usr/sbin/nologin\n"
        "deck:x:1000:1000:Deck,,,:/home/deck:/bin/bash\n"
        "deck2:x:10000:10000::/home/deck2:/bin/bash";  // no final line break
    const struct {
        const char* what;
        std::map<std::string, std::string> variables;
        unsigned uid;
        std::string home, user;
        int passwdReads;
    } cases[] = {
        {"both set", {{"HOME", "/var/home/deck"}, {"USER", "steam"}}, 1000, "/var/home/deck", "steam", 0},
        {"no USER", {{"HOME", "/var/home/deck"}}, 1000, "/var/home/deck", "deck", 1},
        {"empty HOME", {{"HOME", ""}, {"USER", "steam"}}, 1000, "/home/deck", "steam", 1},
        {"neither", {}, 10000, "/home/deck2", "deck2", 1},
        {"an account the file lacks", {}, 4242, "", "", 1},
    };
    for (const auto& c : cases) {
        int reads = 0;
        const SearchEnvironment environment = EnvironmentOf(
            [&](std::string_view name) {
                const auto found = c.variables.find(std::string(name));
                return found == c.variables.end() ? std::string() : found->second;
            },
            [&] {
                ++reads;
                return std::optional<std::string>(passwd);
            },
            c.uid);
        EXPECT_EQ(environment.home, c.home) << c.what;
        EXPECT_EQ(environment.unixUser, c.user) << c.what;
        EXPECT_EQ(reads, c.passwdReads) << c.what;
        EXPECT_EQ(environment.variable("HOME"), c.variables.count("HOME") ? c.variables.at("HOME") : "") << c.what;
    }
    const SearchEnvironment unreadable = EnvironmentOf([](std::string_view) { return std::string(); },
                                                       [] { return std::optional<std::string>(); }, 0);
    EXPECT_EQ(unreadable.home, "");
    EXPECT_EQ(unreadable.unixUser, "");
}

}  // namespace
}  // namespace quarnel::test
