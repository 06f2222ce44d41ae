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
#include "discovery/where_to_look.h"
#include "support/game_homes.h"

namespace quarnel::test {
namespace {

const std::string kHome = "/home/deck";
const std::string kNative = kHome + "/.local/share/Steam";
const std::string kFlatpakHome = kHome + "/.var/app/com.valvesoftware.Steam";
const std::string kFlatpak = kFlatpakHome + "/.local/share/Steam";
const std::string kSdCard = "/run/media/mmcblk0p1/SteamLibrary";

const std::string kHeroicConfig = kHome + "/.config/heroic";
const std::string kHeroicFlatpakConfig = kHome + "/.var/app/com.heroicgameslauncher.hgl/config/heroic";
const std::string kHeroicPrefixes = kHome + "/Games/Heroic/Prefixes";
const std::string kBottles = kHome + "/.local/share/bottles/bottles";
const std::string kBottlesFlatpak = kHome + "/.var/app/com.usebottles.bottles/data/bottles/bottles";
const std::string kLutrisGames = kHome + "/.local/share/lutris/games";

std::string WineMaps(const std::string& prefix) {
    return prefix + "/drive_c/users/deck/AppData/Roaming/Red Alert 3/Maps";
}
std::string SteamUserMaps(const std::string& prefix) {
    return prefix + "/drive_c/users/steamuser/AppData/Roaming/Red Alert 3/Maps";
}

// What the search finds in a prefix that HomeBuilder::GamePrefix made.
Installation InPrefix(Launcher launcher, const std::string& prefix, const std::string& maps, bool mapsThere = false) {
    return {.launcher = launcher,
            .prefix = prefix,
            .archive = HomeBuilder::GameArchiveIn(prefix),
            .archiveExists = true,
            .mapsFolder = maps,
            .mapsFolderExists = mapsThere};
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
                   {Installation{.launcher = Launcher::SteamProton,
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
                   {Installation{.launcher = Launcher::SteamProton,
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
                   {Installation{.launcher = Launcher::SteamProton,
                                 .prefix = ProtonPrefix(kNative),
                                 .archive = SteamArchive(kNative),
                                 .archiveExists = true,
                                 .mapsFolder = ProtonMaps(kNative),
                                 .mapsFolderExists = false},
                    Installation{.launcher = Launcher::Wine,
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
                   {Installation{.launcher = Launcher::SteamProton,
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
                   {Installation{.launcher = Launcher::SteamProton,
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
                   {Installation{.launcher = Launcher::SteamProton,
                                 .prefix = ProtonPrefix(kNative),
                                 .archive = kNative + "/SteamApps/common/ra3/data/mapscampaign.big",
                                 .archiveExists = true,
                                 .mapsFolder = kNative + "/SteamApps/compatdata/17480/pfx/drive_c/users/steamuser/AppData/Roaming/Red Alert 3/Maps",
                                 .mapsFolderExists = false}},
                   {}},
        // A game's own prefix; one that leaves it out (newer Heroic leaves
        // out what equals the default) runs in the default one, with "~"
        // for the home; a prefix named twice is listed once.
        SearchCase{"HeroicGamesOwnPrefixesAndTheDefaultOne",
                   [](Home& home) {
                       home.File(kHeroicConfig + "/config.json",
                                 HeroicConfigText(HeroicWinePrefix("~/Prefixes/shared") + ",\n" +
                                                  HeroicWineVersion("wine")));
                       home.File(kHeroicConfig + "/GamesConfig/Origin.json",
                                 HeroicGameConfigText("Origin", HeroicWinePrefix("/mnt/games/EA app") + ",\n" +
                                                                    HeroicWineVersion("wine")));
                       home.File(kHeroicConfig + "/GamesConfig/Origin.log", "{}");
                       home.File(kHeroicConfig + "/GamesConfig/ra3.json",
                                 HeroicGameConfigText("ra3", "    \"language\": \"\""));
                       home.File(kHeroicConfig + "/GamesConfig/again.json",
                                 HeroicGameConfigText("again", HeroicWinePrefix("/mnt/games/EA app")));
                       home.GamePrefix("/mnt/games/EA app");
                       home.GamePrefix(kHome + "/Prefixes/shared");
                       home.Folder(WineMaps(kHome + "/Prefixes/shared"));
                   },
                   {InPrefix(Launcher::Heroic, "/mnt/games/EA app", WineMaps("/mnt/games/EA app")),
                    InPrefix(Launcher::Heroic, kHome + "/Prefixes/shared", WineMaps(kHome + "/Prefixes/shared"), true)},
                   {"  Heroic       /mnt/games/EA app: Red Alert 3 found",
                    "  Heroic       /mnt/games/EA app: the prefix of an installation found before",
                    "  Heroic       " + kHome + "/Prefixes/shared: Red Alert 3 found"}},
        // Flatpak's Heroic and Proton games: the default prefix is one made
        // by Proton, whose Wine prefix is its pfx folder; the other is one
        // that umu made, the Wine prefix itself. Either is Proton's, whose
        // user comes first.
        SearchCase{"HeroicFlatpakProtonGames",
                   [](Home& home) {
                       home.File(kHeroicFlatpakConfig + "/config.json",
                                 HeroicConfigText(HeroicWinePrefix("~/Heroic/EA") + ",\n" + HeroicWineVersion("wine")));
                       home.File(kHeroicFlatpakConfig + "/GamesConfig/Origin.json",
                                 HeroicGameConfigText("Origin", HeroicWineVersion("proton")));
                       home.File(kHeroicFlatpakConfig + "/GamesConfig/umu.json",
                                 HeroicGameConfigText("umu", HeroicWinePrefix("~/Heroic/umu") + ",\n" +
                                                                 HeroicWineVersion("proton")));
                       home.ProtonGamePrefix(kHome + "/Heroic/EA");
                       home.GamePrefix(kHome + "/Heroic/umu");
                       for (const std::string& user : {"deck", "steamuser"}) {
                           home.Folder(kHome + "/Heroic/EA/pfx/drive_c/users/" + user + "/AppData/Roaming");
                           home.Folder(kHome + "/Heroic/umu/drive_c/users/" + user + "/AppData/Roaming");
                       }
                   },
                   {InPrefix(Launcher::Heroic, kHome + "/Heroic/EA/pfx", SteamUserMaps(kHome + "/Heroic/EA/pfx")),
                    InPrefix(Launcher::Heroic, kHome + "/Heroic/umu", SteamUserMaps(kHome + "/Heroic/umu"))},
                   {"  Heroic       " + kHome + "/Heroic/EA: Red Alert 3 found"}},
        // Without Heroic's settings, its own folder of prefixes: the default
        // prefix there, and the games' prefixes older versions made in it.
        SearchCase{"HeroicPrefixesInsideTheDefaultPrefix",
                   [](Home& home) {
                       home.Prefix(kHeroicPrefixes + "/default", Registry("win64", "Software\\\\Other", ""));
                       home.GamePrefix(kHeroicPrefixes + "/default/Red Alert 3");
                       home.Folder(kHeroicPrefixes + "/default/Red Alert 3/logs");
                   },
                   {InPrefix(Launcher::Heroic, kHeroicPrefixes + "/default/Red Alert 3",
                             WineMaps(kHeroicPrefixes + "/default/Red Alert 3"))},
                   {"  Heroic       " + kHeroicPrefixes + "/default: no Red Alert 3 key in its system.reg",
                    "  Heroic       " + kHeroicPrefixes + "/default/Red Alert 3: Red Alert 3 found"}},
        // A bottle is a subfolder holding bottle.yml, or placeholder.yml for
        // one kept elsewhere; a prefix without bottle.yml is no bottle.
        SearchCase{"BottlesInTheirFolderOrKeptElsewhere",
                   [](Home& home) {
                       home.GamePrefix(kBottles + "/Gaming");
                       home.File(kBottles + "/Gaming/bottle.yml", BottleText("Gaming"));
                       home.GamePrefix(kBottles + "/half-made");
                       home.File(kBottlesFlatpak + "/RA3/placeholder.yml",
                                 BottlePlaceholderText("RA3", "/run/media/deck/SD/Bottles/RA3"));
                       home.GamePrefix("/run/media/deck/SD/Bottles/RA3");
                       home.File("/run/media/deck/SD/Bottles/RA3/bottle.yml", BottleText("RA3"));
                   },
                   {InPrefix(Launcher::Bottles, kBottles + "/Gaming", WineMaps(kBottles + "/Gaming")),
                    InPrefix(Launcher::Bottles, "/run/media/deck/SD/Bottles/RA3", WineMaps("/run/media/deck/SD/Bottles/RA3"))},
                   {}},
        // Lutris's game files name prefixes anywhere; one under ~/Games is
        // found once, as Lutris's, and the installer's script names none.
        SearchCase{"LutrisGamesNameTheirPrefixes",
                   [](Home& home) {
                       home.File(kLutrisGames + "/red-alert-3-1700000000.yml", LutrisGameText("red-alert-3", "/mnt/wine/ra3"));
                       home.File(kHome + "/.config/lutris/games/ea-app-1690000000.yaml",
                                 LutrisGameText("ea-app", "~/Games/ea-app"));
                       home.File(kLutrisGames + "/doom.yml", "game:\n  main_file: /home/deck/doom.wad\nname: Doom\n");
                       home.GamePrefix("/mnt/wine/ra3");
                       home.GamePrefix(kHome + "/Games/ea-app", "win32");
                   },
                   {InPrefix(Launcher::Lutris, "/mnt/wine/ra3", WineMaps("/mnt/wine/ra3")),
                    InPrefix(Launcher::Lutris, kHome + "/Games/ea-app", WineMaps(kHome + "/Games/ea-app"))},
                   {"  Wine prefix  " + kHome + "/Games/ea-app: the prefix of an installation found before"}},
        // A bottle that a Lutris game names too, and $WINEPREFIX through a
        // link: one prefix, listed once, as the bottle it is.
        SearchCase{"OnePrefixReachedThreeWaysIsListedOnceAsItsLaunchersOwn",
                   [](Home& home) {
                       home.GamePrefix(kBottles + "/RA3");
                       home.File(kBottles + "/RA3/bottle.yml", BottleText("RA3"));
                       home.File(kHome + "/.var/app/net.lutris.Lutris/data/lutris/games/ra3.yml",
                                 LutrisGameText("ra3", kBottles + "/RA3"));
                       home.Link(kHome + "/ra3", kBottles + "/RA3");
                       home.variables["WINEPREFIX"] = kHome + "/ra3";
                   },
                   {InPrefix(Launcher::Bottles, kBottles + "/RA3", WineMaps(kBottles + "/RA3"))},
                   {"  Lutris       " + kBottles + "/RA3: the prefix of an installation found before",
                    "  Wine prefix  " + kHome + "/ra3: the prefix of an installation found before"}},
        // Games added to Steam by hand have shortcut numbers (2^31 and up):
        // their prefixes are searched, the one used last first. Another
        // Steam game's prefix is never read, whatever it holds.
        SearchCase{"SteamNonSteamGamesTheOneUsedLastFirst",
                   [](Home& home) {
                       home.Libraries(kNative, {kNative, kSdCard});
                       home.ProtonGamePrefix(kNative + "/steamapps/compatdata/2147483648", 1000);
                       home.ProtonGamePrefix(kSdCard + "/steamapps/compatdata/4294967295", 2000);
                       home.ProtonGamePrefix(kNative + "/steamapps/compatdata/4294967296", 3000);
                       home.ProtonGamePrefix(kNative + "/steamapps/compatdata/2147483647", 3000);
                       home.Folder(SteamUserMaps(kNative + "/steamapps/compatdata/2147483648/pfx"));
                   },
                   {InPrefix(Launcher::SteamShortcut, kSdCard + "/steamapps/compatdata/4294967295/pfx",
                             SteamUserMaps(kSdCard + "/steamapps/compatdata/4294967295/pfx")),
                    InPrefix(Launcher::SteamShortcut, kNative + "/steamapps/compatdata/2147483648/pfx",
                             SteamUserMaps(kNative + "/steamapps/compatdata/2147483648/pfx"), true)},
                   {"  Steam        " + kNative + ": Red Alert 3 (Steam app 17480) is in none of its 2 libraries"}},
        // The game's own prefix without Steam's manifest of it: the game is
        // where its registry says, as in any prefix.
        SearchCase{"SteamGamesPrefixWithoutItsManifest",
                   [](Home& home) { home.ProtonGamePrefix(kNative + "/steamapps/compatdata/17480"); },
                   {InPrefix(Launcher::SteamProton, ProtonPrefix(kNative), ProtonMaps(kNative))},
                   {"  Steam        " + ProtonPrefix(kNative) + ": Red Alert 3 found"}}),
    [](const testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

// A home with more than the search opens in one place: the game in the last
// place it opens is found, in the first place past it is not, and the places
// say so.
TEST(GameSearchBounds, EachPlaceIsLookedIntoUpToItsBound) {
    const std::string other = Registry("win64", "Software\\\\Other", "");
    const struct {
        const char* what;
        std::function<void(Home&, std::size_t, bool)> add;  // the i-th place, holding the game or not
        std::size_t bound;
        std::string place;
    } cases[] = {
        {"Lutris's game files",
         [&](Home& home, std::size_t i, bool game) {
             const std::string prefix = kHome + "/Wine/" + std::to_string(i);
             home.File(kLutrisGames + "/" + std::to_string(100000 + i) + ".yml", LutrisGameText("g", prefix));
             game ? home.GamePrefix(prefix) : home.Prefix(prefix, other);
         },
         kMaxGameFiles, "  Lutris       " + kLutrisGames + ": only the first 1000 of its 1001 game files looked at"},
        {"a folder of prefixes",
         [&](Home& home, std::size_t i, bool game) {
             const std::string prefix = kHome + "/Games/" + std::to_string(100000 + i);
             game ? home.GamePrefix(prefix) : home.Folder(prefix);
         },
         kMaxSubfolders, "  Wine prefix  " + kHome + "/Games/*: only the first 1000 of its 1001 folders looked at"},
        {"non-Steam games' prefixes, the one used last first",
         [&](Home& home, std::size_t i, bool game) {
             const std::string folder = kNative + "/steamapps/compatdata/" + std::to_string(4000000000 - i);
             game ? home.GamePrefix(folder + "/pfx") : home.Prefix(folder + "/pfx", other);
             home.File(folder + "/pfx.lock", "", 1000000 - static_cast<std::int64_t>(i));
         },
         kMaxShortcutPrefixes, "  Steam        " + kNative + ": only the 100 of its 101 non-Steam games used last looked at"},
    };
    for (const auto& c : cases) {
        for (const std::size_t places : {c.bound, c.bound + 1}) {
            Home home;
            for (std::size_t i = 0; i < places; ++i) c.add(home, i, i + 1 == places);
            const SearchResult result = home.Search();
            EXPECT_EQ(result.found.size(), places == c.bound ? 1u : 0u) << c.what << ", " << places;
            const bool said = FormatSearchPlaces(result.places).find(c.place + "\n") != std::string::npos;
            EXPECT_EQ(said, places > c.bound) << c.what << ", " << places;
        }
    }
}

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
