// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// quarnel-extract without paths: homes laid out as Steam, Proton, Heroic,
// Bottles, Lutris and Wine leave them, built in a temporary folder with HOME
// pointing there. Each case checks what --list prints and which installation
// a run takes.
#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "mkbig/big4_writer.h"
#include "support/game_homes.h"
#include "support/process.h"

namespace quarnel::test {
namespace {

namespace fs = std::filesystem;

const std::string kNative = "~/.local/share/Steam";
const std::string kFlatpak = "~/.var/app/com.valvesoftware.Steam/.local/share/Steam";
const std::string kDebian = "~/.steam/debian-installation";
const std::string kRoaming = "AppData/Roaming/Red Alert 3/Maps";

// Wine names a prefix's user after the account the program runs as.
std::string UnixUser() {
    const passwd* user = ::getpwuid(::getuid());
    return user != nullptr ? user->pw_name : "";
}

// A home in a temporary folder. Paths and file texts written here may start
// with "~/" for the home and "@/" for the temporary folder (other "drives").
class Fixture final : public HomeBuilder {
public:
    explicit Fixture(const fs::path& root) : root_(root) { fs::create_directories(root_ / "home"); }

    std::string Expand(std::string text) const {
        for (const auto& [mark, to] : {std::pair{"~/", (root_ / "home/").string()}, std::pair{"@/", root_.string() + "/"}}) {
            for (std::size_t at = 0; (at = text.find(mark, at)) != std::string::npos; at += to.size()) {
                text.replace(at, 2, to);
            }
        }
        return text;
    }
    // The path as a Windows program in a prefix sees it through drive Z:,
    // escaped as system.reg writes it.
    std::string DriveZ(const std::string& path) const {
        std::string windows = "Z:";
        for (const char c : Expand(path)) windows += c == '/' ? std::string("\\\\") : std::string(1, c);
        return windows;
    }

    void Folder(const std::string& path) override { fs::create_directories(Expand(path)); }
    // A time to order by counts in seconds from a day ago.
    void File(const std::string& path, const std::string& text, std::int64_t changedAt = 0) override {
        const fs::path file = Expand(path);
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << Expand(text);
        if (changedAt != 0) {
            fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(24) +
                                          std::chrono::seconds(changedAt));
        }
    }
    void Link(const std::string& path, const std::string& target) override {
        const fs::path link = Expand(path);
        fs::create_directories(link.parent_path());
        fs::create_directory_symlink(Expand(target), link);
    }
    // An archive of one map.
    void Archive(const std::string& path) override {
        Big4Entry entry;
        entry.name = "data\\maps\\official\\camp_x01\\camp_x01.map";
        entry.data = {'m', 'a', 'p'};
        const std::vector<std::uint8_t> bytes = WriteBig4({entry});
        const fs::path file = Expand(path);
        fs::create_directories(file.parent_path());
        WriteBytes(file, bytes);
    }

    void Set(const std::string& variable, const std::string& value) { environment_[variable] = Expand(value); }

    std::map<std::string, std::string> Environment() const {
        // Without $USER the program takes the account's name from /etc/passwd,
        // as UnixUser() does from the account database.
        std::map<std::string, std::string> environment = {{"STEAM_DIR", ""}, {"WINEPREFIX", ""}, {"USER", ""}};
        for (const auto& [variable, value] : environment_) environment[variable] = value;
        environment["HOME"] = (root_ / "home").string();
        return environment;
    }

private:
    fs::path root_;
    std::map<std::string, std::string> environment_;
};

// The usual Proton install: Steam's manifest and the game's files, and a
// prefix whose registry has the key without "Install Dir".
void NativeSteam(Fixture& home) {
    home.Libraries(kNative, {"~/.local/share/Steam"});
    home.Manifest(kNative, kGameFolder);
    home.Archive(SteamGame(kNative) + "/Data/MapsCampaign.big");
    home.Prefix(ProtonPrefix(kNative), Registry("win64", kKey64, "\"Language\"=\"english\"\n"));
    home.Folder(ProtonMaps(kNative));
}

// Wine in ~/.wine, 32-bit, "Install Dir" without its trailing backslash, the
// archive's name in lower case, and an older prefix's application data.
void PlainWine(Fixture& home) {
    home.Prefix("~/.wine", Registry("win32", kKey32, InstallDir("C:\\\\Games\\\\RA3")));
    home.Archive("~/.wine/drive_c/Games/RA3/data/mapscampaign.big");
    home.Folder("~/.wine/drive_c/users/" + UnixUser() + "/Application Data/Red Alert 3/Maps");
}

struct HomeCase {
    const char* name;
    std::function<void(Fixture&)> build;
    std::vector<std::string> args;  // besides --list
    std::string list;               // what --list prints; "" when it finds nothing
    std::string chosen;             // the run's "using" line; "" when it takes none
    std::string archive;            // of the one taken
    std::string maps;
};

void PrintTo(const HomeCase& c, std::ostream* os) { *os << c.name; }

std::string Found(int count) {
    return "quarnel-extract: found " + std::to_string(count) + (count == 1 ? " installation" : " installations") +
           " of Red Alert 3\n";
}
enum class There { Found, Missing };

// What a game key without UserDataLeafName and UseLocalUserMaps says, or
// an installation found without one.
const std::string kNoUserMapsValues =
    "    User data folder: \"Red Alert 3\" (no UserDataLeafName)\n"
    "    UseLocalUserMaps: missing\n";

std::string Block(int number, const std::string& kind, const std::string& prefix, const std::string& archive,
                  There archiveThere, const std::string& maps, There mapsThere,
                  const std::string& userMaps = kNoUserMapsValues) {
    const std::string head = "[" + std::to_string(number) + "] " + kind + "  ";
    const auto said = [](There there) { return there == There::Found ? "found  " : "missing"; };
    return head + prefix + "\n    archive      " + said(archiveThere) + "  " + archive + "\n    maps folder  " +
           said(mapsThere) + "  " + maps + "\n" + userMaps;
}

class FindGame : public testing::TestWithParam<HomeCase> {};

TEST_P(FindGame, ListsWhatItFindsAndTakesTheRightOne) {
    const HomeCase& c = GetParam();
    TempDir tmp;
    Fixture home(tmp.Path());
    c.build(home);

    std::vector<std::string> listArgs = {"--list"};
    listArgs.insert(listArgs.end(), c.args.begin(), c.args.end());
    const RunResult list = RunBuiltProgram("quarnel-extract", listArgs, tmp.Path(), home.Environment());
    EXPECT_EQ(list.out, home.Expand(c.list));
    EXPECT_EQ(list.exitCode, c.list.empty() ? 1 : 0) << list.err;

    const RunResult run = RunBuiltProgram("quarnel-extract", c.args, tmp.Path(), home.Environment());
    if (c.chosen.empty()) {
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, home.Expand(c.list));
        const std::string why = c.list.empty() ? "no installation of Red Alert 3 found" : "; choose one.";
        EXPECT_NE(run.err.find(why), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("quarnel-extract ARCHIVE MAPS_FOLDER"), std::string::npos) << run.err;
        for (const auto& item : fs::recursive_directory_iterator(tmp.Path())) {
            EXPECT_NE(item.path().filename(), "mod.str") << item.path();
        }
        return;
    }
    const fs::path archive = home.Expand(c.archive);
    const fs::path maps = home.Expand(c.maps);
    const std::string using_ = "quarnel-extract: using " + c.chosen + "\n";
    EXPECT_EQ(run.out.substr(0, home.Expand(c.list).size() + using_.size()), home.Expand(c.list) + using_);
    if (!fs::is_directory(maps)) {
        // Found but never started: the run stops as it does for a maps folder given by hand.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "quarnel-extract: maps folder not found: " + maps.string() +
                               "\nStart the game once, which makes it, or give the folder the game reads its maps "
                               "from.\n");
        return;
    }
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(maps / "MAP_MP_COOP_x01" / "MAP_MP_COOP_x01.map"), (std::vector<std::uint8_t>{'m', 'a', 'p'}));
    EXPECT_TRUE(fs::is_regular_file(archive.parent_path() / "mod.str"));
}

INSTANTIATE_TEST_SUITE_P(
    Homes, FindGame,
    testing::Values(
        HomeCase{"NativeSteamValueMissingFallsBackToTheManifest", NativeSteam, {},
                 Found(1) + Block(1, "Steam (Proton)", ProtonPrefix(kNative), SteamGame(kNative) + "/Data/MapsCampaign.big",
                                  There::Found, ProtonMaps(kNative), There::Found),
                 "[1]", SteamGame(kNative) + "/Data/MapsCampaign.big", ProtonMaps(kNative)},
        HomeCase{"FlatpakSteamsHomePathMeansItsOwnFolder",
                 [](Fixture& home) {
                     // Inside its sandbox Flatpak's Steam writes the path it sees.
                     home.Libraries(kFlatpak, {"~/.local/share/Steam"});
                     home.Manifest(kFlatpak, kGameFolder);
                     home.Archive(SteamGame(kFlatpak) + "/data/mapscampaign.big");
                     home.Prefix(ProtonPrefix(kFlatpak), Registry("win64", kKey64, ""));
                     home.Folder(ProtonMaps(kFlatpak));
                 },
                 {},
                 Found(1) + Block(1, "Steam (Proton)", ProtonPrefix(kFlatpak),
                                  SteamGame(kFlatpak) + "/data/mapscampaign.big", There::Found, ProtonMaps(kFlatpak), There::Found),
                 "[1]", SteamGame(kFlatpak) + "/data/mapscampaign.big", ProtonMaps(kFlatpak)},
        HomeCase{"DebianSteamThroughTheSteamLinkIsListedOnceAndItsZPathTaken",
                 [](Fixture& home) {
                     home.Link("~/.steam/steam", kDebian);
                     home.Libraries(kDebian, {kDebian});
                     home.Manifest(kDebian, kGameFolder);
                     home.Archive(SteamGame(kDebian) + "/Data/MapsCampaign.big");
                     home.Prefix(ProtonPrefix(kDebian),
                                 Registry("win64", kKey64Doubled, InstallDir(home.DriveZ(SteamGame(kDebian)))));
                     home.Folder(ProtonMaps(kDebian));
                 },
                 {},
                 Found(1) + Block(1, "Steam (Proton)", ProtonPrefix(kDebian), SteamGame(kDebian) + "/Data/MapsCampaign.big",
                                  There::Found, ProtonMaps(kDebian), There::Found),
                 "[1]", SteamGame(kDebian) + "/Data/MapsCampaign.big", ProtonMaps(kDebian)},
        HomeCase{"OldLibraryFormGameOnASecondDrivePrefixOnTheFirst",
                 [](Fixture& home) {
                     home.File(kNative + "/steamapps/libraryfolders.vdf",
                               "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1617384000\"\n"
                               "\t\"ContentStatsID\"\t\t\"-4432\"\n\t\"1\"\t\t\"@/sdcard/SteamLibrary\"\n}\n");
                     home.Manifest("@/sdcard/SteamLibrary", kGameFolder);
                     home.Archive(SteamGame("@/sdcard/SteamLibrary") + "/Data/MapsCampaign.big");
                     // Both libraries have a prefix; the one used last wins.
                     home.ProtonPrefixUsedAt("@/sdcard/SteamLibrary", 1000);
                     home.ProtonPrefixUsedAt(kNative, 2000);
                     home.Folder(ProtonMaps(kNative));
                 },
                 {},
                 Found(1) + Block(1, "Steam (Proton)", ProtonPrefix(kNative),
                                  SteamGame("@/sdcard/SteamLibrary") + "/Data/MapsCampaign.big", There::Found, ProtonMaps(kNative),
                                  There::Found),
                 "[1]", SteamGame("@/sdcard/SteamLibrary") + "/Data/MapsCampaign.big", ProtonMaps(kNative)},
        HomeCase{"SteamDirGameNeverStartedHasNoMapsFolderYet",
                 [](Fixture& home) {
                     home.Set("STEAM_DIR", "@/steam");
                     home.Manifest("@/steam", "RA3");
                     home.Archive("@/steam/steamapps/common/RA3/Data/MapsCampaign.big");
                 },
                 {},
                 Found(1) + Block(1, "Steam (Proton)", ProtonPrefix("@/steam"),
                                  "@/steam/steamapps/common/RA3/Data/MapsCampaign.big", There::Found, ProtonMaps("@/steam"), There::Missing),
                 "[1]", "@/steam/steamapps/common/RA3/Data/MapsCampaign.big", ProtonMaps("@/steam")},
        HomeCase{"Wine32BitWithoutTrailingBackslashArchiveInLowerCase", PlainWine, {},
                 Found(1) + Block(1, "Wine", "~/.wine", "~/.wine/drive_c/Games/RA3/data/mapscampaign.big", There::Found,
                                  "~/.wine/drive_c/users/" + UnixUser() + "/Application Data/Red Alert 3/Maps", There::Found),
                 "[1]", "~/.wine/drive_c/Games/RA3/data/mapscampaign.big",
                 "~/.wine/drive_c/users/" + UnixUser() + "/Application Data/Red Alert 3/Maps"},
        // The game's key names its user data folder and sets UseLocalUserMaps,
        // as a repack and a registry fixer may: the maps folder follows the
        // name, and --list tells both.
        HomeCase{"KeyWithUserDataLeafNameAndUseLocalUserMaps",
                 [](Fixture& home) {
                     home.Prefix("~/.wine", Registry("win32", kKey32,
                                                     InstallDir("C:\\\\Games\\\\RA3") +
                                                         "\"UserDataLeafName\"=\"RA3 Uprising\"\n"
                                                         "\"UseLocalUserMaps\"=dword:00000001\n"
                                                         "\"UseLocalUserMap\"=dword:00000000\n"));
                     home.Archive("~/.wine/drive_c/Games/RA3/Data/MapsCampaign.big");
                     home.Folder("~/.wine/drive_c/users/" + UnixUser() + "/AppData/Roaming/Red Alert 3/Maps");
                     home.Folder("~/.wine/drive_c/users/" + UnixUser() + "/AppData/Roaming/RA3 Uprising/Maps");
                 },
                 {},
                 Found(1) + Block(1, "Wine", "~/.wine", "~/.wine/drive_c/Games/RA3/Data/MapsCampaign.big",
                                  There::Found,
                                  "~/.wine/drive_c/users/" + UnixUser() + "/AppData/Roaming/RA3 Uprising/Maps",
                                  There::Found,
                                  "    User data folder: \"RA3 Uprising\" (UserDataLeafName)\n"
                                  "    UseLocalUserMaps: 1; UseLocalUserMap (so spelt): 0\n"),
                 "[1]", "~/.wine/drive_c/Games/RA3/Data/MapsCampaign.big",
                 "~/.wine/drive_c/users/" + UnixUser() + "/AppData/Roaming/RA3 Uprising/Maps"},
        HomeCase{"Wine64BitFromWinePrefixWithEscapesThroughDriveZ",
                 [](Fixture& home) {
                     home.Set("WINEPREFIX", "@/prefixes/ra3");
                     home.Prefix("@/prefixes/ra3",
                                 Registry("win64", kKey64,
                                          InstallDir(home.DriveZ("@/Spiele") + "\\\\Alarmstufe Rot 3 \\x00c9dition\\\\")));
                     home.Archive("@/Spiele/Alarmstufe Rot 3 \xC3\x89" "dition/Data/MapsCampaign.big");
                     home.Folder("@/prefixes/ra3/drive_c/users/" + UnixUser() + "/" + kRoaming);
                 },
                 {},
                 Found(1) + Block(1, "Wine", "@/prefixes/ra3",
                                  "@/Spiele/Alarmstufe Rot 3 \xC3\x89" "dition/Data/MapsCampaign.big", There::Found,
                                  "@/prefixes/ra3/drive_c/users/" + UnixUser() + "/" + kRoaming, There::Found),
                 "[1]", "@/Spiele/Alarmstufe Rot 3 \xC3\x89" "dition/Data/MapsCampaign.big",
                 "@/prefixes/ra3/drive_c/users/" + UnixUser() + "/" + kRoaming},
        HomeCase{"GamesFolderPrefixAmongOtherGames",
                 [](Fixture& home) {
                     home.Prefix("~/Games/command-and-conquer-red-alert-3",
                                 Registry("win64", kKey64Doubled, InstallDir("C:\\\\Program Files (x86)\\\\RA3\\\\")));
                     home.Archive("~/Games/command-and-conquer-red-alert-3/drive_c/Program Files (x86)/RA3/Data/"
                                  "MapsCampaign.big");
                     home.Folder("~/Games/command-and-conquer-red-alert-3/drive_c/users/" + UnixUser() + "/" + kRoaming);
                     home.Prefix("~/Games/another-game", Registry("win64", "Software\\\\Other", ""));
                     home.Folder("~/Games/saves");
                 },
                 {},
                 Found(1) + Block(1, "Wine", "~/Games/command-and-conquer-red-alert-3",
                                  "~/Games/command-and-conquer-red-alert-3/drive_c/Program Files (x86)/RA3/Data/"
                                  "MapsCampaign.big",
                                  There::Found, "~/Games/command-and-conquer-red-alert-3/drive_c/users/" + UnixUser() + "/" + kRoaming,
                                  There::Found),
                 "[1]", "~/Games/command-and-conquer-red-alert-3/drive_c/Program Files (x86)/RA3/Data/MapsCampaign.big",
                 "~/Games/command-and-conquer-red-alert-3/drive_c/users/" + UnixUser() + "/" + kRoaming},
        HomeCase{"SeveralInstallationsAndNoChoice",
                 [](Fixture& home) {
                     NativeSteam(home);
                     PlainWine(home);
                 },
                 {},
                 Found(2) +
                     Block(1, "Steam (Proton)", ProtonPrefix(kNative), SteamGame(kNative) + "/Data/MapsCampaign.big", There::Found,
                           ProtonMaps(kNative), There::Found) +
                     Block(2, "Wine", "~/.wine", "~/.wine/drive_c/Games/RA3/data/mapscampaign.big", There::Found,
                           "~/.wine/drive_c/users/" + UnixUser() + "/Application Data/Red Alert 3/Maps", There::Found),
                 "", "", ""},
        HomeCase{"SeveralAndThePrefixChooses",
                 [](Fixture& home) {
                     NativeSteam(home);
                     PlainWine(home);
                 },
                 {"--prefix", "home/.wine"},
                 Found(1) + Block(1, "Wine", "~/.wine", "~/.wine/drive_c/Games/RA3/data/mapscampaign.big", There::Found,
                                  "~/.wine/drive_c/users/" + UnixUser() + "/Application Data/Red Alert 3/Maps", There::Found),
                 "[1]", "~/.wine/drive_c/Games/RA3/data/mapscampaign.big",
                 "~/.wine/drive_c/users/" + UnixUser() + "/Application Data/Red Alert 3/Maps"},
        HomeCase{"SeveralButOnlyOneArchiveIsThere",
                 [](Fixture& home) {
                     NativeSteam(home);
                     PlainWine(home);
                     fs::remove(home.Expand(SteamGame(kNative) + "/Data/MapsCampaign.big"));
                 },
                 {},
                 Found(2) +
                     Block(1, "Steam (Proton)", ProtonPrefix(kNative), SteamGame(kNative) + "/Data/MapsCampaign.big", There::Missing,
                           ProtonMaps(kNative), There::Found) +
                     Block(2, "Wine", "~/.wine", "~/.wine/drive_c/Games/RA3/data/mapscampaign.big", There::Found,
                           "~/.wine/drive_c/users/" + UnixUser() + "/Application Data/Red Alert 3/Maps", There::Found),
                 "[2], the only one whose archive is there", "~/.wine/drive_c/Games/RA3/data/mapscampaign.big",
                 "~/.wine/drive_c/users/" + UnixUser() + "/Application Data/Red Alert 3/Maps"},
        HomeCase{"ProtonCompatdataFolderGivenAloneUsesItsLibrarysManifest",
                 [](Fixture& home) {
                     NativeSteam(home);
                     home.Manifest("@/lib", kGameFolder);
                     home.Archive(SteamGame("@/lib") + "/Data/MapsCampaign.big");
                     home.Prefix(ProtonPrefix("@/lib"), Registry("win64", kKey64, ""));
                     home.Folder(ProtonMaps("@/lib"));
                 },
                 {"--prefix", "lib/steamapps/compatdata/17480"},
                 Found(1) + Block(1, "Steam (Proton)", ProtonPrefix("@/lib"), SteamGame("@/lib") + "/Data/MapsCampaign.big",
                                  There::Found, ProtonMaps("@/lib"), There::Found),
                 "[1]", SteamGame("@/lib") + "/Data/MapsCampaign.big", ProtonMaps("@/lib")},
        // A library that no Steam root lists: the prefix's number says whose it is.
        HomeCase{"NonSteamGamePrefixGivenAlone",
                 [](Fixture& home) {
                     NativeSteam(home);
                     home.ProtonGamePrefix("@/lib/steamapps/compatdata/3000000000");
                     home.Folder("@/lib/steamapps/compatdata/3000000000/pfx/drive_c/users/steamuser/" + kRoaming);
                 },
                 {"--prefix", "lib/steamapps/compatdata/3000000000"},
                 Found(1) + Block(1, "Steam (non-Steam game)", "@/lib/steamapps/compatdata/3000000000/pfx",
                                  HomeBuilder::GameArchiveIn("@/lib/steamapps/compatdata/3000000000/pfx"), There::Found,
                                  "@/lib/steamapps/compatdata/3000000000/pfx/drive_c/users/steamuser/" + kRoaming,
                                  There::Found),
                 "[1]", HomeBuilder::GameArchiveIn("@/lib/steamapps/compatdata/3000000000/pfx"),
                 "@/lib/steamapps/compatdata/3000000000/pfx/drive_c/users/steamuser/" + kRoaming},
        HomeCase{"PrefixWithoutTheGame",
                 [](Fixture& home) {
                     NativeSteam(home);
                     home.Prefix("~/.wine", Registry("win64", "Software\\\\Other", ""));
                 },
                 {"--prefix", "home/.wine"}, "", "", "", ""},
        HomeCase{"NothingInstalled",
                 [](Fixture& home) {
                     home.Folder(kNative + "/steamapps/common");
                     home.Prefix("~/.wine", Registry("win64", kKey64, ""));
                 },
                 {}, "", "", "", ""}),
    [](const testing::TestParamInfo<HomeCase>& info) { return std::string(info.param.name); });

// Where the search looked, as a user who has nothing installed reads it.
TEST(FindGameNothing, SaysWhereItLookedAndHowToGiveThePaths) {
    TempDir tmp;
    Fixture home(tmp.Path());
    home.Folder(kNative + "/steamapps/common");
    home.Link("~/.steam/steam", kNative);
    home.Prefix("~/.wine", Registry("win64", "Software\\\\Other", ""));
    home.Prefix("~/Games/ra3", Registry("win32", kKey32, "\"Language\"=\"english\"\n"));
    home.Prefix("~/Games/shared", Registry("win32", kKey32, InstallDir("\\\\\\\\server\\\\RA3\\\\")));
    home.Folder("~/Games/notes");
    home.File("~/.config/heroic/GamesConfig/Origin.json",
              HeroicGameConfigText("Origin", HeroicWinePrefix("~/Games/Heroic/Prefixes/EA app")));
    home.Prefix("~/Games/Heroic/Prefixes/EA app", Registry("win64", "Software\\\\Other", ""));
    home.Folder("~/.local/share/bottles/bottles/templates");
    home.File("~/.local/share/lutris/games/doom.yml", "game:\n  main_file: ~/doom.wad\nname: Doom\n");
    const RunResult run = RunBuiltProgram("quarnel-extract", {}, tmp.Path(), home.Environment());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, home.Expand("quarnel-extract: no installation of Red Alert 3 found. Looked at:\n"
                                   "  Steam        ~/.steam/steam: Red Alert 3 (Steam app 17480) is in none of its 1 library\n"
                                   "  Steam        ~/.local/share/Steam: the same folder as ~/.steam/steam\n"
                                   "  Steam        ~/.steam/debian-installation: no such folder\n"
                                   "  Steam        ~/.var/app/com.valvesoftware.Steam/.local/share/Steam: no such folder\n"
                                   "  Steam        ~/snap/steam/common/.local/share/Steam: no such folder\n"
                                   "  Heroic       ~/Games/Heroic/Prefixes/EA app: no Red Alert 3 key in its system.reg\n"
                                   "  Heroic       ~/.var/app/com.heroicgameslauncher.hgl/config/heroic: no such folder\n"
                                   "  Heroic       ~/Games/Heroic/Prefixes/default/*: no such folder\n"
                                   "  Bottles      ~/.local/share/bottles/bottles: no bottle in it\n"
                                   "  Bottles      ~/.var/app/com.usebottles.bottles/data/bottles/bottles: no such folder\n"
                                   "  Lutris       ~/.local/share/lutris/games: no game in it names a Wine prefix\n"
                                   "  Lutris       ~/.config/lutris/games: no such folder\n"
                                   "  Lutris       ~/.var/app/net.lutris.Lutris/data/lutris/games: no such folder\n"
                                   "  Lutris       ~/.var/app/net.lutris.Lutris/config/lutris/games: no such folder\n"
                                   "  Wine prefix  ~/.wine: no Red Alert 3 key in its system.reg\n"
                                   "  Wine prefix  ~/Games/ra3: the Red Alert 3 key in its system.reg has no \"Install Dir\"\n"
                                   "  Wine prefix  ~/Games/shared: its \"Install Dir\" \\\\server\\RA3\\ names no drive\n"
                                   "Give the paths yourself: quarnel-extract ARCHIVE MAPS_FOLDER\n"
                                   "or name the game's prefix: quarnel-extract --prefix DIR\n"));
}

// One run for each launcher, in a home as the launcher leaves it with the
// game installed the usual way there: with no paths, quarnel-extract finds
// the game, says which launcher it came from, and writes every map of the
// sample archive and the title list.
struct LauncherCase {
    const char* name;
    std::function<void(Fixture&)> build;
    std::string listed;  // the installation's first line in --list
    std::string archive;
    std::string maps;
};

void PrintTo(const LauncherCase& c, std::ostream* os) { *os << c.name; }

class LauncherHome : public testing::TestWithParam<LauncherCase> {};

TEST_P(LauncherHome, FindsTheGameAndWritesEveryMapAndTheTitleList) {
    const LauncherCase& c = GetParam();
    TempDir tmp;
    Fixture home(tmp.Path());
    c.build(home);
    const fs::path archive = home.Expand(c.archive);
    const fs::path maps = home.Expand(c.maps);
    fs::create_directories(maps);
    ASSERT_EQ(RunBuiltProgram("mkbig", {"sample", archive.string(), "--scale", "0.1", "--tree", "expected"}, tmp.Path())
                  .exitCode,
              0);

    const RunResult list = RunBuiltProgram("quarnel-extract", {"--list"}, tmp.Path(), home.Environment());
    ASSERT_EQ(list.exitCode, 0) << list.err;
    const std::string found = Found(1) + home.Expand(c.listed) + "\n    archive      found    " + archive.string() +
                              "\n    maps folder  found    " + maps.string() + "\n";
    EXPECT_EQ(list.out.substr(0, found.size()), found);

    const RunResult run = RunBuiltProgram("quarnel-extract", {}, tmp.Path(), home.Environment());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("quarnel-extract: using [1]\n"), std::string::npos) << run.out;
    EXPECT_EQ(ReadTree(maps), ReadTree(tmp.Path() / "expected"));
    EXPECT_TRUE(fs::is_regular_file(archive.parent_path() / "mod.str"));
}

const std::string kEaApp = "~/Games/Heroic/Prefixes/EA app";
const std::string kShortcut = kNative + "/steamapps/compatdata/3141592653";

INSTANTIATE_TEST_SUITE_P(
    Launchers, LauncherHome,
    testing::Values(
        LauncherCase{"Heroic",
                     [](Fixture& home) {
                         home.File("~/.config/heroic/GamesConfig/Origin.json",
                                   HeroicGameConfigText("Origin", HeroicWinePrefix(kEaApp) + ",\n" + HeroicWineVersion("wine")));
                         home.GamePrefix(kEaApp);
                     },
                     "[1] Heroic  " + kEaApp, HomeBuilder::GameArchiveIn(kEaApp),
                     kEaApp + "/drive_c/users/" + UnixUser() + "/" + kRoaming},
        LauncherCase{"HeroicFlatpakProton",
                     [](Fixture& home) {
                         const std::string config = "~/.var/app/com.heroicgameslauncher.hgl/config/heroic";
                         home.File(config + "/config.json",
                                   HeroicConfigText(HeroicWinePrefix("~/Games/Heroic/Prefixes/default") + ",\n" +
                                                    HeroicWineVersion("proton")));
                         home.File(config + "/GamesConfig/Origin.json", HeroicGameConfigText("Origin", "    \"showFps\": true"));
                         home.ProtonGamePrefix("~/Games/Heroic/Prefixes/default");
                     },
                     "[1] Heroic  ~/Games/Heroic/Prefixes/default/pfx",
                     HomeBuilder::GameArchiveIn("~/Games/Heroic/Prefixes/default/pfx"),
                     "~/Games/Heroic/Prefixes/default/pfx/drive_c/users/steamuser/" + kRoaming},
        LauncherCase{"BottlesFlatpak",
                     [](Fixture& home) {
                         const std::string bottle = "~/.var/app/com.usebottles.bottles/data/bottles/bottles/RA3";
                         home.GamePrefix(bottle);
                         home.File(bottle + "/bottle.yml", BottleText("RA3"));
                     },
                     "[1] Bottles  ~/.var/app/com.usebottles.bottles/data/bottles/bottles/RA3",
                     HomeBuilder::GameArchiveIn("~/.var/app/com.usebottles.bottles/data/bottles/bottles/RA3"),
                     "~/.var/app/com.usebottles.bottles/data/bottles/bottles/RA3/drive_c/users/" + UnixUser() + "/" + kRoaming},
        LauncherCase{"Lutris",
                     [](Fixture& home) {
                         home.File("~/.local/share/lutris/games/red-alert-3-1700000000.yml",
                                   LutrisGameText("red-alert-3", "@/wine/red-alert-3"));
                         home.GamePrefix("@/wine/red-alert-3", "win32");
                     },
                     "[1] Lutris  @/wine/red-alert-3", HomeBuilder::GameArchiveIn("@/wine/red-alert-3"),
                     "@/wine/red-alert-3/drive_c/users/" + UnixUser() + "/" + kRoaming},
        LauncherCase{"SteamNonSteamGame",
                     [](Fixture& home) { home.ProtonGamePrefix(kShortcut, 1000); },
                     "[1] Steam (non-Steam game)  " + kShortcut + "/pfx", HomeBuilder::GameArchiveIn(kShortcut + "/pfx"),
                     kShortcut + "/pfx/drive_c/users/steamuser/" + kRoaming}),
    [](const testing::TestParamInfo<LauncherCase>& info) { return std::string(info.param.name); });

// Wine shows map_mp_coop_x01 and MAP_MP_COOP_x01 as one folder: a second run
// into a maps folder that holds the first in lower case writes into it.
TEST(FindGameCase, ARunIntoALowerCaseCoopFolderWritesIntoItAndMakesNoTwin) {
    TempDir tmp;
    Fixture home(tmp.Path());
    home.Archive("@/game/Data/MapsCampaign.big");
    home.File("@/Maps/map_mp_coop_x01/map_mp_coop_x01.map", "old");
    home.File("@/Maps/map_mp_coop_x01/map_mp_coop_x01.tga", "kept");
    const RunResult run = RunBuiltProgram(
        "quarnel-extract", {"game/data/mapscampaign.big", "maps"}, tmp.Path(), home.Environment());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, run.out.find("No entry")),
              "quarnel-extract: 1 map folder (1 file) written in maps\nThe title list is game/data/mod.str.\n");
    std::set<std::string> folders;
    for (const auto& item : fs::directory_iterator(tmp.Path() / "Maps")) folders.insert(item.path().filename());
    EXPECT_EQ(folders, std::set<std::string>{"map_mp_coop_x01"});
    const auto tree = ReadTree(tmp.Path() / "Maps");
    EXPECT_EQ(tree, (std::map<std::string, std::vector<std::uint8_t>>{
                        {"map_mp_coop_x01/map_mp_coop_x01.map", {'m', 'a', 'p'}},
                        {"map_mp_coop_x01/map_mp_coop_x01.tga", {'k', 'e', 'p', 't'}}}));
    EXPECT_TRUE(fs::is_regular_file(tmp.Path() / "game" / "Data" / "mod.str"));
}

}  // namespace
}  // namespace quarnel::test
