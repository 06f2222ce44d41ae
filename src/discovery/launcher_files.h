// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// What the search reads from the files of Heroic, Bottles and Lutris: the
// Wine prefixes they name. Each takes the file's text and never fails; a file
// that does not say gives nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarnel {

// A prefix as Heroic names it; `proton` when its wineVersion's type is
// "proton", whose Wine prefix is the folder's pfx.
struct HeroicPrefix {
    std::string path;
    bool proton = false;
};

// config.json's defaultSettings: the prefix and the Wine of the games whose
// own settings name none, and the folders Heroic makes new prefixes in
// (defaultWinePrefix, defaultWinePrefixDir; also beside defaultSettings,
// where older versions wrote them).
struct HeroicDefaults {
    std::optional<std::string> winePrefix;
    bool proton = false;
    std::vector<std::string> prefixFolders;
};
HeroicDefaults ReadHeroicDefaults(std::string_view configJson);

// GamesConfig/<appName>.json: the settings under the appName key. Newer
// versions leave out what equals the default, so a missing winePrefix or
// wineVersion is the defaults'.
std::optional<HeroicPrefix> ReadHeroicGamePrefix(std::string_view gameJson, std::string_view appName,
                                                 const HeroicDefaults& defaults);

// A Lutris game file's game.prefix.
std::optional<std::string> ReadLutrisGamePrefix(std::string_view gameYaml);

// placeholder.yml's Path: the folder of a bottle kept outside Bottles' own.
std::optional<std::string> ReadBottlePlaceholderPath(std::string_view placeholderYaml);

// A path from these files as a folder on disk: a leading "~" is `home`, as
// Heroic and Lutris expand it. "" for what names no absolute path (a relative
// one, or one with a NUL in it, which the system would cut short).
std::string ExpandHome(std::string_view path, std::string_view home);

}  // namespace quarnel
