// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Homes as Steam, Proton, Heroic, Bottles, Lutris and Wine lay them out, and
// the texts of their files, written here by hand in the shape each writes
// them, for the tests of the game search: on a tree in memory
// (tests/discovery) and on a real temporary home that the built program
// searches (tests/cli). Each test gives the writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quarnel::test {

// system.reg of a prefix with one key besides Wine's own. `key` and the
// values are escaped as the file has them ("\\\\" for a backslash).
inline std::string Registry(const std::string& arch, const std::string& key, const std::string& values) {
    return "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=" + arch + "\n\n[" + key +
           "] 1700000000\n#time=1d9f0e2a4b6c8d0\n" + values + "\n[Software\\\\Wine] 1700000000\n\"Version\"=\"8.0\"\n";
}
inline const std::string kKey64 = "Software\\\\Wow6432Node\\\\Electronic Arts\\\\Electronic Arts\\\\Red Alert 3";
inline const std::string kKey64Doubled =
    "Software\\\\Wow6432Node\\\\Wow6432Node\\\\Electronic Arts\\\\Electronic Arts\\\\Red Alert 3";
inline const std::string kKey32 = "Software\\\\Electronic Arts\\\\Electronic Arts\\\\Red Alert 3";
inline std::string InstallDir(const std::string& escaped) { return "\"Install Dir\"=\"" + escaped + "\"\n"; }

// The game's appmanifest_17480.acf.
inline std::string ManifestText(const std::string& installDir) {
    return "\"AppState\"\n{\n\t\"appid\"\t\t\"17480\"\n\t\"name\"\t\t\"Command & Conquer: Red Alert 3\"\n"
           "\t\"installdir\"\t\t\"" + installDir + "\"\n}\n";
}

// libraryfolders.vdf in its current form, each library holding the game.
inline std::string LibraryFoldersText(const std::vector<std::string>& paths) {
    std::string text = "\"libraryfolders\"\n{\n";
    for (std::size_t i = 0; i < paths.size(); ++i) {
        text += "\t\"" + std::to_string(i) + "\"\n\t{\n\t\t\"path\"\t\t\"" + paths[i] +
                "\"\n\t\t\"label\"\t\t\"\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"17480\"\t\t\"7920617264\"\n\t\t}\n\t}\n";
    }
    return text + "}\n";
}

inline const std::string kGameFolder = "Command and Conquer Red Alert 3";

// Where a Steam library keeps the game and Proton its prefix.
inline std::string ProtonPrefix(const std::string& library) { return library + "/steamapps/compatdata/17480/pfx"; }
inline std::string SteamGame(const std::string& library, const std::string& folder = kGameFolder) {
    return library + "/steamapps/common/" + folder;
}
inline std::string SteamArchive(const std::string& library, const std::string& folder = kGameFolder) {
    return SteamGame(library, folder) + "/Data/MapsCampaign.big";
}
inline std::string ProtonMaps(const std::string& library) {
    return ProtonPrefix(library) + "/drive_c/users/steamuser/AppData/Roaming/Red Alert 3/Maps";
}

// Heroic's GamesConfig/<appName>.json (JSON.stringify(..., null, 2)): the
// game's settings under its appName, `members` being what it holds there.
inline std::string HeroicGameConfigText(const std::string& appName, const std::string& members) {
    return "{\n  \"" + appName + "\": {\n    \"autoInstallDxvk\": true,\n" + members +
           "\n  },\n  \"version\": \"v0\",\n  \"explicit\": false\n}";
}
// The members that name a prefix and a Wine ("wine" or "proton").
inline std::string HeroicWinePrefix(const std::string& prefix) { return "    \"winePrefix\": \"" + prefix + "\""; }
inline std::string HeroicWineVersion(const std::string& type) {
    return "    \"wineVersion\": {\n      \"bin\": \"/usr/bin/wine\",\n      \"name\": \"Proton - GE-Proton9-20\",\n"
           "      \"type\": \"" + type + "\"\n    }";
}
// config.json: the default settings, `members` among them.
inline std::string HeroicConfigText(const std::string& members) {
    return "{\n  \"defaultSettings\": {\n    \"checkUpdatesInterval\": 10,\n" + members +
           "\n  },\n  \"version\": \"v0\"\n}";
}

// A Lutris game file as PyYAML writes it (keys sorted, sequences not
// indented), whose game.prefix is `prefix`; the installer's script names a
// prefix too, which is no game's.
inline std::string LutrisGameText(const std::string& slug, const std::string& prefix) {
    return "game:\n  arch: win64\n  exe: " + prefix + "/drive_c/Program Files/EA Games/Red Alert 3/RA3.exe\n  prefix: " +
           prefix + "\ngame_slug: " + slug + "\nname: Command & Conquer Red Alert 3\nrequires: null\nscript:\n"
           "  files:\n  - setup: N/A:Select the setup file\n  game:\n    exe: $GAMEDIR/drive_c/RA3.exe\n"
           "    prefix: $GAMEDIR\n  installer:\n  - task:\n      name: create_prefix\n      prefix: $GAMEDIR\n"
           "slug: " + slug + "\nsystem: {}\nwine:\n  version: lutris-GE-Proton8-26-x86_64\nyear: 2008\n";
}

// A bottle's bottle.yml, in part; and placeholder.yml for one kept elsewhere.
inline std::string BottleText(const std::string& name) {
    return "Arch: win64\nCustom_Path: false\nDXVK: dxvk-2.3\nEnvironment: Gaming\nName: " + name + "\nPath: " + name +
           "\nRunner: soda-7.0-9\nVersioning: false\nWindows: win10\n";
}
inline std::string BottlePlaceholderText(const std::string& name, const std::string& path) {
    return "Name: " + name + "\nPath: " + path + "\n";
}

class HomeBuilder {
public:
    virtual ~HomeBuilder() = default;

    // Each makes the folders above what it makes. `changedAt` orders files
    // in time, a later one larger; 0 leaves the tree's own time.
    virtual void Folder(const std::string& path) = 0;
    virtual void File(const std::string& path, const std::string& text, std::int64_t changedAt = 0) = 0;
    virtual void Link(const std::string& path, const std::string& target) = 0;
    virtual void Archive(const std::string& path) { File(path, "BIG4"); }

    // A prefix as Wine makes it: the registry, drive_c and the drive links.
    void Prefix(const std::string& path, const std::string& systemReg) {
        File(path + "/system.reg", systemReg);
        Folder(path + "/drive_c/windows");
        Link(path + "/dosdevices/c:", "../drive_c");
        Link(path + "/dosdevices/z:", "/");
    }
    // A library's Proton prefix of the game, last used at `usedAt`.
    void ProtonPrefixUsedAt(const std::string& library, std::int64_t usedAt, const std::string& values = "") {
        Prefix(ProtonPrefix(library), Registry("win64", kKey64, values));
        File(library + "/steamapps/compatdata/17480/pfx.lock", "", usedAt);
    }
    void Manifest(const std::string& library, const std::string& installDir) {
        File(library + "/steamapps/appmanifest_17480.acf", ManifestText(installDir));
    }
    void Libraries(const std::string& root, const std::vector<std::string>& paths) {
        File(root + "/steamapps/libraryfolders.vdf", LibraryFoldersText(paths));
    }
    // A prefix whose system.reg holds the game's key with "Install Dir" at the
    // usual place on drive C, and the game's archive there.
    void GamePrefix(const std::string& path, const std::string& arch = "win64") {
        Prefix(path, Registry(arch, arch == "win64" ? kKey64 : kKey32,
                              InstallDir("C:\\\\Program Files (x86)\\\\Electronic Arts\\\\Red Alert 3\\\\")));
        Archive(GameArchiveIn(path));
    }
    static std::string GameArchiveIn(const std::string& prefix) {
        return prefix + "/drive_c/Program Files (x86)/Electronic Arts/Red Alert 3/Data/MapsCampaign.big";
    }
    // A Proton prefix folder (compatdata/<number>, or Heroic's) holding the
    // game, last used at `usedAt`.
    void ProtonGamePrefix(const std::string& folder, std::int64_t usedAt = 0) {
        GamePrefix(folder + "/pfx");
        File(folder + "/pfx.lock", "", usedAt);
        File(folder + "/version", "GE-Proton9-20\n");
    }
};

}  // namespace quarnel::test
