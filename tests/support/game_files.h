// The texts of Steam's and Wine's files as they write them, for the tests of
// the game search: on an in-memory tree (tests/discovery) and on a real
// temporary home that the built program searches (tests/cli).
#pragma once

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

}  // namespace quarnel::test
