// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The choice among the installations found, and how they are printed.
#include "discovery/installation.h"

#include <gtest/gtest.h>

#include <vector>

namespace quarnel {
namespace {

Installation WithArchive(bool exists) {
    Installation one;
    one.archiveExists = exists;
    return one;
}

TEST(ChooseInstallation, OneIsTakenAndOfSeveralOnlyTheOneWhoseArchiveIsThere) {
    using Outcome = InstallationChoice::Outcome;
    const struct {
        const char* what;
        std::vector<Installation> found;
        Outcome outcome;
        std::size_t index;
        bool onlyWithArchive;
    } cases[] = {
        {"none", {}, Outcome::None, 0, false},
        {"one with its archive", {WithArchive(true)}, Outcome::Chosen, 0, false},
        {"one without its archive", {WithArchive(false)}, Outcome::Chosen, 0, false},
        {"two with their archives", {WithArchive(true), WithArchive(true)}, Outcome::Several, 0, false},
        {"two without", {WithArchive(false), WithArchive(false)}, Outcome::Several, 0, false},
        {"only the third has it", {WithArchive(false), WithArchive(false), WithArchive(true)}, Outcome::Chosen, 2,
         true},
    };
    for (const auto& c : cases) {
        const InstallationChoice choice = ChooseInstallation(c.found);
        EXPECT_EQ(choice.outcome, c.outcome) << c.what;
        if (c.outcome != Outcome::Chosen) continue;
        EXPECT_EQ(choice.index, c.index) << c.what;
        EXPECT_EQ(choice.onlyWithArchive, c.onlyWithArchive) << c.what;
    }
}

TEST(FormatInstallations, OneBlockEachWithKindPrefixAndWhatExists) {
    std::vector<Installation> found(2);
    found[0] = {Launcher::SteamProton, "/s/compatdata/17480/pfx", "/s/common/RA3/Data/MapsCampaign.big",
                true, "/s/compatdata/17480/pfx/drive_c/users/steamuser/AppData/Roaming/Red Alert 3/Maps", false};
    found[1] = {Launcher::Wine, "/h/.wine", "/h/.wine/drive_c/RA3/Data/MapsCampaign.big", false,
                "/h/.wine/drive_c/users/h/AppData/Roaming/RA3/Maps", true};
    found[1].userData = {"RA3", "UserDataLeafName"};
    found[1].useLocalUserMaps = {.type = MachineValue::Type::Number, .text = {}, .number = 0};
    EXPECT_EQ(FormatInstallations(found),
              "[1] Steam (Proton)  /s/compatdata/17480/pfx\n"
              "    archive      found    /s/common/RA3/Data/MapsCampaign.big\n"
              "    maps folder  missing  /s/compatdata/17480/pfx/drive_c/users/steamuser/AppData/Roaming/Red Alert 3/Maps\n"
              "    User data folder: \"Red Alert 3\" (no UserDataLeafName)\n"
              "    UseLocalUserMaps: missing\n"
              "[2] Wine  /h/.wine\n"
              "    archive      missing  /h/.wine/drive_c/RA3/Data/MapsCampaign.big\n"
              "    maps folder  found    /h/.wine/drive_c/users/h/AppData/Roaming/RA3/Maps\n"
              "    User data folder: \"RA3\" (UserDataLeafName)\n"
              "    UseLocalUserMaps: 0\n");
    EXPECT_EQ(FormatSearchPlaces({{"Steam", "/h/.steam/steam", "no such folder"},
                                  {"Wine prefix", "/h/Games/*", "no Wine prefix in it"}}),
              "  Steam        /h/.steam/steam: no such folder\n"
              "  Wine prefix  /h/Games/*: no Wine prefix in it\n");
}

}  // namespace
}  // namespace quarnel
