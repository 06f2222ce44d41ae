// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The prefixes that Heroic's, Lutris's and Bottles' files name, on texts
// shaped as each writes them (tests/support/game_homes.h).
#include "discovery/launcher_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game_homes.h"

namespace quarnel::test {
namespace {

// Reads launcher settings from text and checks which prefix path comes out. Heroic takes two
// steps: ReadHeroicDefaults runs first, and its result is handed to ReadHeroicGamePrefix to fill
// in what a game's own settings leave out. The Lutris and Bottles readers each need one text and
// give a path or nothing. ExpandHome is tested apart from them, because the Heroic readers return
// a leading tilde as written.
TEST(HeroicFiles, AGamesPrefixIsItsOwnElseTheDefaultOneAndProtonsIsSaid) {
    // The fragments are joined with commas by hand, and one too many or too few would make the
    // text invalid JSON. Despite its name, defaultWinePrefix ends up among the folders, ahead of
    // defaultWinePrefixDir, while winePrefix is the prefix itself.
    const HeroicDefaults defaults = ReadHeroicDefaults(HeroicConfigText(
        HeroicWinePrefix("~/Games/Heroic/Prefixes/default") + ",\n" + HeroicWineVersion("proton") +
        ",\n    \"defaultWinePrefix\": \"~/Games/Heroic/Prefixes\",\n    \"defaultWinePrefixDir\": \"/mnt/prefixes\""));
    EXPECT_EQ(defaults.winePrefix, "~/Games/Heroic/Prefixes/default");
    EXPECT_TRUE(defaults.proton);
    EXPECT_EQ(defaults.prefixFolders, (std::vector<std::string>{"~/Games/Heroic/Prefixes", "/mnt/prefixes"}));
    // Older versions kept the folder beside the default settings.
    EXPECT_EQ(ReadHeroicDefaults("{\"defaultSettings\": {}, \"defaultWinePrefix\": \"/old\"}").prefixFolders,
              std::vector<std::string>{"/old"});

    // Prefix and Wine fall back separately: a game with only its own prefix still takes proton
    // from the defaults, and one with only its own Wine still takes the default prefix. A game
    // with no settings object of its own gets no prefix at all, not the default one.
    const struct {
        const char* what;
        std::string text;
        std::string appName;
        std::optional<std::string> prefix;
        bool proton;
    } cases[] = {
        {"its own, with its own Wine",
         HeroicGameConfigText("Origin", HeroicWinePrefix("/mnt/EA app") + ",\n" + HeroicWineVersion("wine")), "Origin",
         "/mnt/EA app", false},
        {"its own, with the default Wine", HeroicGameConfigText("Origin", HeroicWinePrefix("/mnt/EA app")), "Origin",
         "/mnt/EA app", true},
        {"the default, with its own Wine", HeroicGameConfigText("Origin", HeroicWineVersion("wine")), "Origin",
         "~/Games/Heroic/Prefixes/default", false},
        {"an empty one is none", HeroicGameConfigText("Origin", HeroicWinePrefix("")), "Origin",
         "~/Games/Heroic/Prefixes/default", true},
        {"another game's settings", HeroicGameConfigText("Other", HeroicWinePrefix("/mnt/x")), "Origin", std::nullopt,
         false},
        {"a file JSON.parse refuses", "{\"Origin\": {\"winePrefix\": \"/mnt/x\",}}", "Origin", std::nullopt, false},
        {"settings that are no object", "{\"Origin\": \"/mnt/x\"}", "Origin", std::nullopt, false},
    };
    for (const auto& c : cases) {
        const std::optional<HeroicPrefix> prefix = ReadHeroicGamePrefix(c.text, c.appName, defaults);
        EXPECT_EQ(prefix ? std::optional(prefix->path) : std::nullopt, c.prefix) << c.what;
        // Where no prefix is expected, the proton column is a filler and is not compared.
        if (prefix) {
            EXPECT_EQ(prefix->proton, c.proton) << c.what;
        }
    }
    // Empty defaults leave nothing to fall back on, so the result is no prefix and not one with an
    // empty path.
    EXPECT_FALSE(ReadHeroicGamePrefix(HeroicGameConfigText("Origin", HeroicWineVersion("wine")), "Origin", {}));
}

TEST(LauncherYamlFiles, LutrisGamePrefixAndBottlesPlaceholderPath) {
    EXPECT_EQ(ReadLutrisGamePrefix(LutrisGameText("ra3", "/mnt/wine/ra3")), "/mnt/wine/ra3");
    // Only the game's own section counts, and a null is no prefix.
    EXPECT_EQ(ReadLutrisGamePrefix("script:\n  game:\n    prefix: $GAMEDIR\nprefix: /p\n"), std::nullopt);
    EXPECT_EQ(ReadLutrisGamePrefix("game:\n  prefix: null\n"), std::nullopt);
    // Here game is a plain value and not a section, and its text must not be taken for the prefix.
    EXPECT_EQ(ReadLutrisGamePrefix("game: /p\n"), std::nullopt);
    EXPECT_EQ(ReadBottlePlaceholderPath(BottlePlaceholderText("RA3", "/run/media/deck/SD/Bottles/RA3")),
              "/run/media/deck/SD/Bottles/RA3");
    EXPECT_EQ(ReadBottlePlaceholderPath("Name: RA3\n"), std::nullopt);
}

TEST(ExpandHome, LeadingTildeIsTheHomeAndOnlyAbsolutePathsCount) {
    // An empty result means the path was refused. That covers relative paths and ~deck, which
    // names another user's home; a tilde further inside an absolute path is an ordinary character.
    const struct {
        const char* path;
        const char* expanded;
    } cases[] = {
        {"~/Games/ra3", "/home/deck/Games/ra3"}, {"~", "/home/deck"},     {"/mnt/ra3", "/mnt/ra3"},
        {"~deck/Games", ""},                    {"Games/ra3", ""},        {"", ""},
        {"/mnt/ra3/~/x", "/mnt/ra3/~/x"},
    };
    for (const auto& c : cases) EXPECT_EQ(ExpandHome(c.path, "/home/deck"), c.expanded) << c.path;
    // The length is given because the path holds a zero byte: 6 + 1 + 2 = 9 characters. Without it
    // the string would end at /mnt/a, a valid path, and the case would test nothing.
    EXPECT_EQ(ExpandHome(std::string("/mnt/a\0/b", 9), "/home/deck"), "");
    // With no home known, simply replacing the tilde would give /Games, an absolute path in the
    // wrong place.
    EXPECT_EQ(ExpandHome("~/Games", ""), "");
}

}  // namespace
}  // namespace quarnel::test
