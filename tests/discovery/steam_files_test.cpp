// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// What the search takes from Steam's files, on text.
#include "discovery/steam_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "discovery/where_to_look.h"

namespace quarnel {
namespace {

using Paths = std::vector<std::string>;

TEST(SteamLibraryPaths, BothFormsGiveTheirPathsInFileOrder) {
    const struct {
        const char* what;
        const char* text;
        Paths paths;
    } cases[] = {
        {"current form",
         R"("libraryfolders" {
              "0" { "path" "/home/deck/.local/share/Steam" "label" "" "apps" { "17480" "7920617264" } }
              "1" { "label" "SD card" "path" "/run/media/mmcblk0p1" "apps" { } }
            })",
         {"/home/deck/.local/share/Steam", "/run/media/mmcblk0p1"}},
        {"old form, keys in another case",
         R"("LibraryFolders" { "TimeNextStatsReport" "1617384000" "ContentStatsID" "-4432" "1" "/mnt/games/Steam" "2" "/mnt/b" })",
         {"/mnt/games/Steam", "/mnt/b"}},
        {"Windows paths keep their escaped backslashes as one",
         R"("libraryfolders" { "0" { "path" "C:\\Program Files (x86)\\Steam" } })",
         {"C:\\Program Files (x86)\\Steam"}},
        {"a block without a path and an empty path are no libraries",
         R"("libraryfolders" { "0" { "label" "x" } "1" "" "2" { "PATH" "/mnt/c" } })",
         {"/mnt/c"}},
        {"numbered keys only", R"("libraryfolders" { "apps" { "17480" "1" } "contentstatsid" "/x" })", {}},
        {"not KeyValues at all", "\x7f\x45LF\x02", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SteamLibraryPaths(c.text), c.paths) << c.what;
    }
}

TEST(SteamInstallDir, TheManifestsFolderOrTheUsualOne) {
    const struct {
        const char* text;
        std::string dir;
    } cases[] = {
        {R"("AppState" { "appid" "17480" "installdir" "Command and Conquer Red Alert 3" })",
         "Command and Conquer Red Alert 3"},
        {R"("AppState" { "InstallDir" "RA3" })", "RA3"},
        {R"("AppState" { "appid" "17480" })", std::string(kDefaultInstallDir)},
        {R"("AppState" { "installdir" "" })", std::string(kDefaultInstallDir)},
        // A name that would leave steamapps/common is none.
        {R"("AppState" { "installdir" ".." })", std::string(kDefaultInstallDir)},
        {R"("AppState" { "installdir" "../../../etc" })", std::string(kDefaultInstallDir)},
        {"", std::string(kDefaultInstallDir)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SteamInstallDir(c.text), c.dir) << c.text;
    }
}

TEST(LibraryPathCandidates, ASandboxedSteamsHomePathsLeadIntoItsSandboxFirst) {
    const std::string home = "/home/deck";
    const std::string flatpak = "/home/deck/.var/app/com.valvesoftware.Steam";
    const struct {
        const char* what;
        std::string path;
        std::string sandboxHome;
        Paths candidates;
    } cases[] = {
        {"Flatpak's own library", "/home/deck/.local/share/Steam", flatpak,
         {flatpak + "/.local/share/Steam", "/home/deck/.local/share/Steam"}},
        {"the home folder itself", "/home/deck", flatpak, {flatpak, "/home/deck"}},
        {"outside the home folder", "/run/media/mmcblk0p1", flatpak, {"/run/media/mmcblk0p1"}},
        {"another user whose name starts alike", "/home/deck2/Steam", flatpak, {"/home/deck2/Steam"}},
        {"inside the sandbox already", flatpak + "/.local/share/Steam", flatpak, {flatpak + "/.local/share/Steam"}},
        {"no sandbox", "/home/deck/.local/share/Steam", "", {"/home/deck/.local/share/Steam"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LibraryPathCandidates(c.path, home, c.sandboxHome), c.candidates) << c.what;
    }
    EXPECT_EQ(LibraryPathCandidates("/home/deck/x", "/home/deck/", flatpak + "/"), (Paths{flatpak + "/x", "/home/deck/x"}));
    EXPECT_EQ(LibraryPathCandidates("/home/deck/x", "", flatpak), (Paths{"/home/deck/x"}));
}

}  // namespace
}  // namespace quarnel
