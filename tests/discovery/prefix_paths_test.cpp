// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// From what a prefix says to Unix paths: Windows paths through the drive
// links, and the maps folder among the prefix's users.
#include "discovery/prefix_paths.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>

namespace quarnel {
namespace {

TEST(SplitWindowsPath, DriveAndFoldersWhateverTheSeparators) {
    const struct {
        const char* text;
        std::optional<WindowsPath> path;
    } cases[] = {
        {"C:\\Games\\RA3\\", WindowsPath{'c', "Games/RA3"}},
        {"C:\\Games\\RA3", WindowsPath{'c', "Games/RA3"}},
        {"z:\\home\\deck\\\\Games//RA3/", WindowsPath{'z', "home/deck/Games/RA3"}},
        {"C:\\Games\\..\\..\\..\\RA3\\.\\Data\\..\\", WindowsPath{'c', "RA3"}},
        {"D:", WindowsPath{'d', ""}},
        {"C:\\", WindowsPath{'c', ""}},
        {"\\\\server\\share\\RA3\\", std::nullopt},
        {"Games\\RA3\\", std::nullopt},
        {"1:\\RA3", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<WindowsPath> path = SplitWindowsPath(c.text);
        ASSERT_EQ(path.has_value(), c.path.has_value()) << c.text;
        if (!path) continue;
        EXPECT_EQ(path->drive, c.path->drive) << c.text;
        EXPECT_EQ(path->rest, c.path->rest) << c.text;
    }
    const std::optional<WindowsPath> cut = SplitWindowsPath(std::string("C:\\RA3\0\\junk", 13));
    ASSERT_TRUE(cut.has_value());
    EXPECT_EQ(cut->rest, "RA3");
}

TEST(UnixPathInPrefix, DrivesLeadWhereTheirLinksDo) {
    const std::string pfx = "/home/u/.wine";
    const std::map<std::string, std::string> links = {
        {pfx + "/dosdevices/c:", "../drive_c"},
        {pfx + "/dosdevices/z:", "/"},
        {pfx + "/dosdevices/d:", "/run/media/sd/"},
    };
    const ReadLink readLink = [&](const std::string& path) -> std::optional<std::string> {
        const auto it = links.find(path);
        return it == links.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    const ReadLink noLinks = [](const std::string&) { return std::nullopt; };
    const struct {
        const char* what;
        WindowsPath path;
        const ReadLink* links;
        std::string unix;
    } cases[] = {
        {"C: through ../drive_c", {'c', "Games/RA3"}, &readLink, pfx + "/drive_c/Games/RA3"},
        {"Z: is the root", {'z', "home/u/Games/RA3"}, &readLink, "/home/u/Games/RA3"},
        {"an absolute link", {'d', "RA3"}, &readLink, "/run/media/sd/RA3"},
        {"the drive's root", {'z', ""}, &readLink, "/"},
        {"C: without a link is drive_c", {'c', "RA3"}, &noLinks, pfx + "/drive_c/RA3"},
        {"another drive without a link stays unreachable", {'e', "RA3"}, &readLink, pfx + "/dosdevices/e:/RA3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnixPathInPrefix(pfx, c.path, *c.links), c.unix) << c.what;
    }
}

TEST(MapsFolderInPrefix, TheFirstMapsFolderThereElseTheFirstApplicationDataFolderThere) {
    const std::string pfx = "/p";
    const std::string steam = "/p/drive_c/users/steamuser";
    const std::string deck = "/p/drive_c/users/deck";
    const std::string maps = "Red Alert 3/Maps";
    const struct {
        const char* what;
        PrefixKind kind;
        std::set<std::string> folders;
        std::string expected;
    } cases[] = {
        {"Proton, nothing there yet", PrefixKind::Proton, {}, steam + "/AppData/Roaming/" + maps},
        {"Wine, nothing there yet", PrefixKind::Wine, {}, deck + "/AppData/Roaming/" + maps},
        {"older prefix", PrefixKind::Wine, {deck + "/Application Data"}, deck + "/Application Data/" + maps},
        {"older prefix with the maps folder", PrefixKind::Wine,
         {deck + "/AppData/Roaming", deck + "/Application Data/" + maps}, deck + "/Application Data/" + maps},
        {"Proton's user in a prefix made by Wine", PrefixKind::Wine, {steam + "/AppData/Roaming"},
         steam + "/AppData/Roaming/" + maps},
        {"both users, the kind's own first", PrefixKind::Proton,
         {steam + "/AppData/Roaming", deck + "/AppData/Roaming"}, steam + "/AppData/Roaming/" + maps},
        {"a maps folder beats an application-data folder", PrefixKind::Proton,
         {steam + "/AppData/Roaming", deck + "/AppData/Roaming/" + maps}, deck + "/AppData/Roaming/" + maps},
    };
    for (const auto& c : cases) {
        const auto isFolder = [&](const std::string& path) { return c.folders.count(path) > 0; };
        EXPECT_EQ(MapsFolderInPrefix(pfx, c.kind, "deck", "Red Alert 3", isFolder), c.expected) << c.what;
    }
    const auto none = [](const std::string&) { return false; };
    // Wine run as Proton's user has one user only.
    EXPECT_EQ(MapsFolderInPrefix(pfx, PrefixKind::Wine, "steamuser", "Red Alert 3", none),
              steam + "/AppData/Roaming/" + maps);
    // The game's key may name another user data folder.
    EXPECT_EQ(MapsFolderInPrefix(pfx, PrefixKind::Proton, "deck", "RA3 Uprising", none),
              steam + "/AppData/Roaming/RA3 Uprising/Maps");
}

TEST(NormalizeNativePath, DotsGoAndSeparatorsCollapse) {
    const struct {
        const char* path;
        const char* normal;
    } cases[] = {
        {"/p/dosdevices/../drive_c/", "/p/drive_c"}, {"/../a", "/a"},     {"a/../../b", "../b"},
        {"./a//b/.", "a/b"},                          {"/", "/"},          {"", "."},
    };
    for (const auto& c : cases) EXPECT_EQ(NormalizeNativePath(c.path), c.normal) << c.path;
}

}  // namespace
}  // namespace quarnel
