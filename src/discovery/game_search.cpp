// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "discovery/game_search.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <span>

#include "base/paths.h"
#include "discovery/launcher_files.h"
#include "discovery/prefix_paths.h"
#include "discovery/steam_files.h"
#include "discovery/where_to_look.h"
#include "discovery/wine_registry.h"

namespace quarnel {
namespace {

constexpr std::string_view kNoFolder = "no such folder";
constexpr std::string_view kFound = "Red Alert 3 found";

// The pieces of `text` between the separators, empty ones included.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) end = text.size();
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

// The fields of the password file's line for `uid`:
// name:password:uid:gid:comment:home:shell.
std::optional<std::vector<std::string_view>> PasswdEntry(std::string_view passwd, unsigned uid) {
    const std::string wanted = std::to_string(uid);
    for (const std::string_view line : Split(passwd, '\n')) {
        std::vector<std::string_view> fields = Split(line, ':');
        if (fields.size() >= 7 && fields[2] == wanted) return fields;
    }
    return std::nullopt;
}

// A compatdata folder's number: a Steam app id, or a non-Steam game's.
std::optional<std::uint64_t> CompatDataNumber(std::string_view name) {
    if (name.empty() || name.size() > 10 || name.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    std::uint64_t number = 0;
    for (const char digit : name) number = number * 10 + static_cast<std::uint64_t>(digit - '0');
    return number;
}

bool IsShortcut(std::uint64_t number) { return number >= kFirstShortcutId && number <= kLastShortcutId; }

// <library>/steamapps/compatdata/<number>/pfx, a prefix that Proton made.
struct ProtonPlace {
    std::string library;
    std::uint64_t number = 0;
};

std::optional<ProtonPlace> ProtonPlaceOf(const std::string& prefix) {
    const std::string path = NormalizeNativePath(prefix);
    const std::vector<std::string_view> parts = Split(path, '/');
    const std::vector<std::string_view> compatData = Split(kCompatDataFolder, '/');
    const std::size_t n = parts.size();
    const std::size_t tail = compatData.size() + 2;  // compatdata's folders, <number>, pfx
    if (n <= tail || !EqualsIgnoringAsciiCase(parts[n - 1], kProtonPrefixFolder)) return std::nullopt;
    const std::optional<std::uint64_t> number = CompatDataNumber(parts[n - 2]);
    if (!number) return std::nullopt;
    for (std::size_t i = 0; i < compatData.size(); ++i) {
        if (!EqualsIgnoringAsciiCase(parts[n - tail + i], compatData[i])) return std::nullopt;
    }
    std::string library;
    for (std::size_t i = 0; i + tail < n; ++i) {
        if (i > 0) library += '/';
        library += parts[i];
    }
    return ProtonPlace{library.empty() ? "/" : library, *number};
}

// The game's Proton prefix in a library, and the lock file beside it.
std::string ProtonPrefixIn(const std::string& library) {
    return JoinNativePath(JoinNativePath(JoinNativePath(library, kCompatDataFolder), kSteamAppId), kProtonPrefixFolder);
}
std::string ProtonPrefixLockIn(const std::string& library) {
    return JoinNativePath(JoinNativePath(JoinNativePath(library, kCompatDataFolder), kSteamAppId), kProtonPrefixLock);
}

// Who names a prefix: the column of the places, the installation's label,
// and whether it is run by Proton, whose user comes first.
struct Source {
    std::string_view what;
    Launcher launcher;
    bool proton = false;
};

constexpr Source kSteamGame{"Steam", Launcher::SteamProton, true};
constexpr Source kSteamShortcut{"Steam", Launcher::SteamShortcut, true};
constexpr Source kHeroic{"Heroic", Launcher::Heroic};
constexpr Source kBottles{"Bottles", Launcher::Bottles};
constexpr Source kLutris{"Lutris", Launcher::Lutris};
constexpr Source kWine{"Wine prefix", Launcher::Wine};

// What a prefix's registry says of the game.
struct RegistryFinding {
    bool readable = false;  // a Wine registry file
    InstallDirLookup lookup;
    std::optional<std::string> archive;  // where "Install Dir" leads
};

class Search {
public:
    Search(FolderTree& tree, const SearchEnvironment& environment) : tree_(tree), env_(environment) {}

    void SteamRoots() {
        for (const SteamRootRow& row : kSteamRoots) {
            const std::string root = row.variable.empty() ? Home(row.path) : env_.variable(row.variable);
            if (root.empty()) continue;
            SteamRoot(root, row.sandboxHome.empty() ? "" : Home(row.sandboxHome));
        }
    }

    void Heroic() {
        for (const std::string_view row : kHeroicConfigFolders) HeroicConfig(Home(row));
        for (const std::string_view row : kHeroicPrefixFolders) PrefixesIn(kHeroic, Home(row));
    }

    void Bottles() {
        for (const std::string_view row : kBottlesFolders) BottlesFolder(Home(row));
    }

    void Lutris() {
        for (const std::string_view row : kLutrisGameFolders) LutrisFolder(Home(row));
    }

    void WinePrefixes() {
        for (const WinePrefixRow& row : kWinePrefixes) {
            const std::string path = row.variable.empty() ? Home(row.path) : env_.variable(row.variable);
            if (path.empty()) continue;
            if (row.eachSubfolder) {
                PrefixesIn(kWine, path);
            } else {
                Prefix(kWine, path);
            }
        }
    }

    // A prefix that a source names. A prefix already looked at is looked at
    // once, and the first source to name it is the installation's: the
    // launchers come before the plain prefixes.
    void Prefix(const Source& source, const std::string& given) {
        std::string prefix = tree_.OnDisk(given);
        if (!tree_.IsFolder(prefix)) return Place(source.what, given, std::string(kNoFolder));
        // Proton's compatdata/<number> folder holds the prefix as pfx.
        const std::string inner = OnDisk(prefix, kProtonPrefixFolder);
        if (!tree_.IsFile(OnDisk(prefix, kPrefixRegistry)) && tree_.IsFile(OnDisk(inner, kPrefixRegistry))) {
            prefix = inner;
        }
        if (!tree_.IsFile(OnDisk(prefix, kPrefixRegistry))) {
            return Place(source.what, given, "no system.reg in it, so not a Wine prefix");
        }
        const auto [seen, isNew] = seenPrefixes_.emplace(tree_.Identity(prefix), false);
        if (!isNew) {
            if (seen->second) Place(source.what, given, "the prefix of an installation found before");
            return;
        }
        const RegistryFinding registry = ReadPrefixRegistry(prefix);
        const std::optional<ProtonPlace> steam = ProtonPlaceOf(prefix);
        std::optional<std::string> fromManifest;
        if (steam && std::to_string(steam->number) == kSteamAppId) fromManifest = ManifestArchive(steam->library);

        if (!registry.archive && !fromManifest) {
            if (!registry.readable) return Place(source.what, given, "its system.reg is not a Wine registry file");
            if (!registry.lookup.keyFound) return Place(source.what, given, "no Red Alert 3 key in its system.reg");
            if (registry.lookup.installDir) {
                return Place(source.what, given,
                             "its \"Install Dir\" " + *registry.lookup.installDir + " names no drive");
            }
            return Place(source.what, given, "the Red Alert 3 key in its system.reg has no \"Install Dir\"");
        }
        seen->second = true;
        Installation found;
        found.launcher = source.launcher;
        if (steam && source.launcher == Launcher::Wine) {
            found.launcher = IsShortcut(steam->number) ? Launcher::SteamShortcut : Launcher::SteamProton;
        }
        found.prefix = prefix;
        found.archive = PickArchive(registry.archive, fromManifest);
        TakeUserMaps(found, registry.lookup);
        Add(std::move(found), source.proton || steam || prefix == inner ? PrefixKind::Proton : PrefixKind::Wine);
        Place(source.what, given, std::string(kFound));
    }

    SearchResult Take() { return std::move(result_); }

private:
    // Every path of the search goes through the tree's OnDisk first: Steam
    // and Wine folders copied from Windows keep whatever letter case they
    // had there.
    std::string OnDisk(const std::string& folder, std::string_view relative) {
        return tree_.OnDisk(JoinNativePath(folder, relative));
    }

    std::string Home(std::string_view relative) const {
        return env_.home.empty() ? "" : JoinNativePath(env_.home, relative);
    }

    void Place(std::string_view what, const std::string& path, std::string outcome) {
        result_.places.push_back({std::string(what), path, std::move(outcome)});
    }

    std::optional<std::string> ReadText(const std::string& path, std::size_t limit = kMaxRegistryBytes) {
        return tree_.ReadText(path, limit);
    }

    // The first `limit` names, saying so where there are more.
    std::vector<std::string> AtMost(std::vector<std::string> names, std::size_t limit, std::string_view what,
                                    const std::string& folder, std::string_view ofWhat) {
        if (names.size() > limit) {
            Place(what, folder, "only the first " + std::to_string(limit) + " of its " + std::to_string(names.size()) +
                                    " " + std::string(ofWhat) + " looked at");
            names.resize(limit);
        }
        return names;
    }

    // The names of a folder's subfolders, links to folders included.
    std::vector<std::string> Subfolders(const std::string& folder) {
        std::vector<std::string> names = tree_.Entries(folder);
        std::erase_if(names, [&](const std::string& name) { return !tree_.IsFolder(JoinNativePath(folder, name)); });
        return names;
    }

    // A folder's files whose names end as one of `ends` does.
    std::vector<std::string> GameFiles(std::string_view what, const std::string& folder,
                                       std::span<const std::string_view> ends) {
        std::vector<std::string> names = tree_.Entries(folder);
        std::erase_if(names, [&](const std::string& name) {
            return std::none_of(ends.begin(), ends.end(), [&](std::string_view end) {
                return name.size() > end.size() && name.ends_with(end);
            }) || !tree_.IsFile(JoinNativePath(folder, name));
        });
        return AtMost(std::move(names), kMaxGameFiles, what, folder, "game files");
    }

    // A folder whose subfolders are prefixes (or Proton's compatdata folders
    // of them), each looked at; other subfolders are passed over.
    void PrefixesIn(const Source& source, const std::string& given) {
        if (given.empty()) return;
        const std::string folder = tree_.OnDisk(given);
        const std::string shown = JoinNativePath(given, "*");
        if (!tree_.IsFolder(folder)) return Place(source.what, shown, std::string(kNoFolder));
        bool any = false;
        for (const std::string& name : AtMost(Subfolders(folder), kMaxSubfolders, source.what, shown, "folders")) {
            const std::string sub = JoinNativePath(folder, name);
            if (!IsPrefix(sub) && !IsPrefix(OnDisk(sub, kProtonPrefixFolder))) continue;
            any = true;
            Prefix(source, sub);
        }
        if (!any) Place(source.what, shown, "no Wine prefix in it");
    }

    bool IsPrefix(const std::string& folder) {
        return tree_.IsFile(OnDisk(folder, kPrefixRegistry)) && tree_.IsFolder(OnDisk(folder, kPrefixDriveC));
    }

    // A prefix that a launcher's file names, with "~" for the home folder; true
    // when the file names one.
    bool NamedPrefix(const Source& source, const std::string& named) {
        const std::string path = ExpandHome(named, env_.home);
        if (path.empty()) return false;
        Prefix(source, path);
        return true;
    }

    void HeroicConfig(const std::string& given) {
        if (given.empty()) return;
        const std::string folder = tree_.OnDisk(given);
        if (!tree_.IsFolder(folder)) return Place(kHeroic.what, given, std::string(kNoFolder));
        const HeroicDefaults defaults =
            ReadHeroicDefaults(ReadText(OnDisk(folder, kHeroicDefaultsFile), kMaxSettingsBytes).value_or(""));
        const std::string games = OnDisk(folder, kHeroicGamesFolder);
        bool any = false;
        for (const std::string& name : GameFiles(kHeroic.what, games, kHeroicGameFileEnds)) {
            const std::string appName = name.substr(0, name.size() - kHeroicGameFileEnds[0].size());
            const std::optional<std::string> text = ReadText(JoinNativePath(games, name), kMaxSettingsBytes);
            const std::optional<HeroicPrefix> prefix =
                text ? ReadHeroicGamePrefix(*text, appName, defaults) : std::nullopt;
            if (prefix) any |= NamedPrefix({kHeroic.what, kHeroic.launcher, prefix->proton}, prefix->path);
        }
        if (!any) Place(kHeroic.what, given, "no game in it names a Wine prefix");
        for (const std::string& named : defaults.prefixFolders) {
            if (const std::string path = ExpandHome(named, env_.home); !path.empty()) PrefixesIn(kHeroic, path);
        }
    }

    void BottlesFolder(const std::string& given) {
        if (given.empty()) return;
        const std::string folder = tree_.OnDisk(given);
        if (!tree_.IsFolder(folder)) return Place(kBottles.what, given, std::string(kNoFolder));
        bool any = false;
        for (const std::string& name : AtMost(Subfolders(folder), kMaxSubfolders, kBottles.what, given, "folders")) {
            std::string bottle = JoinNativePath(folder, name);
            const std::string placeholder = OnDisk(bottle, kBottlePlaceholderFile);
            if (tree_.IsFile(placeholder)) {
                const std::optional<std::string> text = ReadText(placeholder, kMaxSettingsBytes);
                const std::optional<std::string> path = text ? ReadBottlePlaceholderPath(*text) : std::nullopt;
                // Bottles takes the path as it is: no "~".
                bottle = path ? ExpandHome(*path, "") : "";
            }
            if (bottle.empty() || !tree_.IsFile(OnDisk(bottle, kBottleFile))) continue;
            any = true;
            Prefix(kBottles, bottle);
        }
        if (!any) Place(kBottles.what, given, "no bottle in it");
    }

    void LutrisFolder(const std::string& given) {
        if (given.empty()) return;
        const std::string folder = tree_.OnDisk(given);
        if (!tree_.IsFolder(folder)) return Place(kLutris.what, given, std::string(kNoFolder));
        bool any = false;
        for (const std::string& name : GameFiles(kLutris.what, folder, kLutrisGameFileEnds)) {
            const std::optional<std::string> text = ReadText(JoinNativePath(folder, name), kMaxSettingsBytes);
            const std::optional<std::string> prefix = text ? ReadLutrisGamePrefix(*text) : std::nullopt;
            if (prefix) any |= NamedPrefix(kLutris, *prefix);
        }
        if (!any) Place(kLutris.what, given, "no game in it names a Wine prefix");
    }

    RegistryFinding ReadPrefixRegistry(const std::string& prefix) {
        RegistryFinding finding;
        const std::optional<std::string> text = ReadText(OnDisk(prefix, kPrefixRegistry));
        if (!text) return finding;
        const WineRegistry registry = ParseWineRegistry(*text);
        finding.readable = registry.recognised;
        finding.lookup = FindInstallDir(registry);
        if (!finding.lookup.installDir) return finding;
        if (const std::optional<WindowsPath> path = SplitWindowsPath(*finding.lookup.installDir)) {
            const std::string folder = UnixPathInPrefix(
                prefix, *path, [this](const std::string& link) { return tree_.ReadLink(tree_.OnDisk(link)); });
            finding.archive = tree_.OnDisk(ArchiveInGameFolder(folder));
        }
        return finding;
    }

    void SteamRoot(const std::string& given, const std::string& sandboxHome) {
        const std::string root = tree_.OnDisk(given);
        if (!tree_.IsFolder(root)) return Place("Steam", given, std::string(kNoFolder));
        const auto [seen, isNew] = seenRoots_.emplace(tree_.Identity(root), given);
        if (!isNew) return Place("Steam", given, "the same folder as " + seen->second);

        struct Game {
            std::string library;
            std::string folder;
        };
        std::vector<Game> games;
        std::string newestPrefix;
        std::int64_t newestTime = std::numeric_limits<std::int64_t>::min();
        const std::vector<std::string> libraries = Libraries(root, sandboxHome);
        for (const std::string& library : libraries) {
            if (const std::optional<std::string> text = ReadText(OnDisk(library, kManifestFile))) {
                const std::string common = OnDisk(library, kGamesFolder);
                games.push_back({library, OnDisk(common, SteamInstallDir(*text))});
            }
            // The game may keep its prefix in another library than its
            // files: a game on a Steam Deck's SD card keeps it on the
            // internal drive. The one that ran last has the newest lock.
            const std::string prefix = tree_.OnDisk(ProtonPrefixIn(library));
            if (!tree_.IsFolder(prefix)) continue;
            const std::int64_t time = tree_.ModifiedAt(tree_.OnDisk(ProtonPrefixLockIn(library)))
                                          .value_or(std::numeric_limits<std::int64_t>::min());
            if (newestPrefix.empty() || time > newestTime) {
                newestPrefix = prefix;
                newestTime = time;
            }
        }
        if (games.empty()) {
            Place("Steam", given,
                  "Red Alert 3 (Steam app " + std::string(kSteamAppId) + ") is in none of its " +
                      std::to_string(libraries.size()) + (libraries.size() == 1 ? " library" : " libraries"));
            // A prefix of the game without its manifest counts as any prefix does.
            if (!newestPrefix.empty()) Prefix(kSteamGame, newestPrefix);
        }
        std::size_t added = 0;
        for (const Game& game : games) {
            if (!seenGames_.insert(tree_.Identity(game.folder)).second) continue;
            Installation found;
            found.launcher = Launcher::SteamProton;
            found.prefix = newestPrefix.empty() ? ProtonPrefixIn(game.library) : newestPrefix;
            seenPrefixes_[tree_.Identity(found.prefix)] = true;
            const RegistryFinding registry =
                tree_.IsFolder(found.prefix) ? ReadPrefixRegistry(found.prefix) : RegistryFinding{};
            found.archive = PickArchive(registry.archive, tree_.OnDisk(ArchiveInGameFolder(game.folder)));
            TakeUserMaps(found, registry.lookup);
            Add(std::move(found), PrefixKind::Proton);
            ++added;
        }
        if (!games.empty()) {
            Place("Steam", given, added > 0 ? std::string(kFound) : "Red Alert 3 found, as listed before");
        }
        ShortcutPrefixes(given, libraries);
    }

    // The prefixes of games added to Steam by hand, in every library of a
    // root, the one used last first. Other Steam games' prefixes are never
    // read.
    void ShortcutPrefixes(const std::string& given, const std::vector<std::string>& libraries) {
        std::vector<std::pair<std::int64_t, std::string>> prefixes;  // last used, compatdata/<number>
        for (const std::string& library : libraries) {
            const std::string compatData = OnDisk(library, kCompatDataFolder);
            for (const std::string& name : Subfolders(compatData)) {
                const std::optional<std::uint64_t> number = CompatDataNumber(name);
                if (!number || !IsShortcut(*number)) continue;
                const std::string folder = JoinNativePath(compatData, name);
                prefixes.emplace_back(tree_.ModifiedAt(OnDisk(folder, kProtonPrefixLock))
                                          .value_or(std::numeric_limits<std::int64_t>::min()),
                                      folder);
            }
        }
        std::stable_sort(prefixes.begin(), prefixes.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        if (prefixes.size() > kMaxShortcutPrefixes) {
            Place("Steam", given,
                  "only the " + std::to_string(kMaxShortcutPrefixes) + " of its " + std::to_string(prefixes.size()) +
                      " non-Steam games used last looked at");
            prefixes.resize(kMaxShortcutPrefixes);
        }
        for (const auto& [usedAt, folder] : prefixes) Prefix(kSteamShortcut, folder);
    }

    // The libraries that libraryfolders.vdf lists, then the root itself,
    // each once.
    std::vector<std::string> Libraries(const std::string& root, const std::string& sandboxHome) {
        std::vector<std::string> libraries;
        std::set<std::string> seen;
        auto add = [&](const std::string& path) {
            const std::string folder = tree_.OnDisk(path);
            if (!tree_.IsFolder(folder)) return false;
            if (seen.insert(tree_.Identity(folder)).second) libraries.push_back(folder);
            return true;
        };
        if (const std::optional<std::string> text = ReadText(OnDisk(root, kLibraryFoldersFile))) {
            for (const std::string& path : SteamLibraryPaths(*text)) {
                if (libraries.size() + 1 >= kMaxSteamLibraries) break;
                for (const std::string& candidate : LibraryPathCandidates(path, env_.home, sandboxHome)) {
                    if (add(candidate)) break;
                }
            }
        }
        add(root);
        return libraries;
    }

    std::optional<std::string> ManifestArchive(const std::string& library) {
        const std::optional<std::string> text = ReadText(OnDisk(library, kManifestFile));
        if (!text) return std::nullopt;
        const std::string games = OnDisk(library, kGamesFolder);
        return tree_.OnDisk(ArchiveInGameFolder(OnDisk(games, SteamInstallDir(*text))));
    }

    // The registry's "Install Dir" when the archive is there; else Steam's
    // own folder of the game when it is known; else the registry's, which
    // then shows as missing.
    std::string PickArchive(const std::optional<std::string>& fromRegistry,
                            const std::optional<std::string>& fromManifest) {
        if (fromRegistry && tree_.IsFile(*fromRegistry)) return *fromRegistry;
        if (fromManifest) return *fromManifest;
        return fromRegistry.value_or("");
    }

    static void TakeUserMaps(Installation& found, const InstallDirLookup& lookup) {
        found.userData = ChooseUserDataFolder(lookup.userDataLeafName);
        found.useLocalUserMaps = lookup.useLocalUserMaps;
        found.useLocalUserMap = lookup.useLocalUserMap;
    }

    void Add(Installation found, PrefixKind kind) {
        found.archiveExists = tree_.IsFile(found.archive);
        found.mapsFolder = tree_.OnDisk(MapsFolderInPrefix(
            found.prefix, kind, env_.unixUser, found.userData.name,
            [this](const std::string& path) { return tree_.IsFolder(tree_.OnDisk(path)); }));
        found.mapsFolderExists = tree_.IsFolder(found.mapsFolder);
        result_.found.push_back(std::move(found));
    }

    FolderTree& tree_;
    const SearchEnvironment& env_;
    SearchResult result_;
    std::map<std::string, std::string> seenRoots_;  // identity -> the path it was found under
    std::set<std::string> seenGames_;
    std::map<std::string, bool> seenPrefixes_;  // identity -> whether the game was found there
};

}  // namespace

SearchEnvironment EnvironmentOf(std::function<std::string(std::string_view)> variable,
                                const std::function<std::optional<std::string>()>& readPasswd, unsigned uid) {
    SearchEnvironment environment;
    environment.home = variable("HOME");
    // Wine names the prefix's user after the account.
    environment.unixUser = variable("USER");
    if (environment.home.empty() || environment.unixUser.empty()) {
        const std::optional<std::string> passwd = readPasswd();
        if (const auto entry = passwd ? PasswdEntry(*passwd, uid) : std::nullopt) {
            if (environment.home.empty()) environment.home = std::string((*entry)[5]);
            if (environment.unixUser.empty()) environment.unixUser = std::string((*entry)[0]);
        }
    }
    environment.variable = std::move(variable);
    return environment;
}

SearchResult SearchInstallations(FolderTree& tree, const SearchEnvironment& environment) {
    Search search(tree, environment);
    search.SteamRoots();
    search.Heroic();
    search.Bottles();
    search.Lutris();
    search.WinePrefixes();
    return search.Take();
}

SearchResult SearchPrefix(FolderTree& tree, const std::string& dir, const SearchEnvironment& environment) {
    const std::string given = NormalizeNativePath(tree.AbsolutePath(dir));
    const std::string asGiven = tree.Identity(tree.OnDisk(given));
    const std::string inner = tree.Identity(tree.OnDisk(JoinNativePath(given, kProtonPrefixFolder)));
    SearchResult all = SearchInstallations(tree, environment);
    for (Installation& found : all.found) {
        const std::string identity = tree.Identity(found.prefix);
        if (identity == asGiven || identity == inner) {
            return {{std::move(found)}, {{"prefix", given, std::string(kFound)}}};
        }
    }
    Search lone(tree, environment);
    lone.Prefix({"prefix", Launcher::Wine}, given);
    return lone.Take();
}

}  // namespace quarnel
