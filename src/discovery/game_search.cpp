// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "discovery/game_search.h"

#include <cstdint>
#include <limits>
#include <map>
#include <set>

#include "base/paths.h"
#include "discovery/prefix_paths.h"
#include "discovery/steam_files.h"
#include "discovery/where_to_look.h"
#include "discovery/wine_registry.h"

namespace quarnel {
namespace {

// A registry of a prefix that has grown for years is a few MB; anything far
// beyond that is not one of the files looked for.
constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;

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

// <library>/steamapps/compatdata/<number>/pfx: the library, for a prefix
// that Proton made.
std::optional<std::string> LibraryOfProtonPrefix(const std::string& prefix) {
    const std::string path = NormalizeNativePath(prefix);
    const std::vector<std::string_view> parts = Split(path, '/');
    const std::vector<std::string_view> compatData = Split(kCompatDataFolder, '/');
    const std::size_t n = parts.size();
    const std::size_t tail = compatData.size() + 2;  // compatdata's folders, <number>, pfx
    if (n <= tail || !EqualsIgnoringAsciiCase(parts[n - 1], kProtonPrefixFolder) ||
        parts[n - 2].find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < compatData.size(); ++i) {
        if (!EqualsIgnoringAsciiCase(parts[n - tail + i], compatData[i])) return std::nullopt;
    }
    std::string library;
    for (std::size_t i = 0; i + tail < n; ++i) {
        if (i > 0) library += '/';
        library += parts[i];
    }
    return library.empty() ? "/" : library;
}

// The game's Proton prefix in a library, and the lock file beside it.
std::string ProtonPrefixIn(const std::string& library) {
    return JoinNativePath(JoinNativePath(JoinNativePath(library, kCompatDataFolder), kSteamAppId), kProtonPrefixFolder);
}
std::string ProtonPrefixLockIn(const std::string& library) {
    return JoinNativePath(JoinNativePath(JoinNativePath(library, kCompatDataFolder), kSteamAppId), kProtonPrefixLock);
}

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

    void WinePrefixes() {
        for (const WinePrefixRow& row : kWinePrefixes) {
            const std::string path = row.variable.empty() ? Home(row.path) : env_.variable(row.variable);
            if (path.empty()) continue;
            if (!row.eachSubfolder) {
                Prefix("Wine prefix", path);
                continue;
            }
            const std::string folder = tree_.OnDisk(path);
            if (!tree_.IsFolder(folder)) {
                Place("Wine prefix", JoinNativePath(path, "*"), std::string(kNoFolder));
                continue;
            }
            bool any = false;
            for (const std::string& name : tree_.Subfolders(folder)) {
                const std::string sub = JoinNativePath(folder, name);
                if (!tree_.IsFile(OnDisk(sub, kPrefixRegistry)) || !tree_.IsFolder(OnDisk(sub, kPrefixDriveC))) {
                    continue;
                }
                any = true;
                Prefix("Wine prefix", sub);
            }
            if (!any) Place("Wine prefix", JoinNativePath(path, "*"), "no Wine prefix in it");
        }
    }

    // A prefix named by the user or by a table row.
    void Prefix(const std::string& what, const std::string& given) {
        std::string prefix = tree_.OnDisk(given);
        if (!tree_.IsFolder(prefix)) return Place(what, given, std::string(kNoFolder));
        // Proton's compatdata/<number> folder holds the prefix as pfx.
        const std::string inner = OnDisk(prefix, kProtonPrefixFolder);
        if (!tree_.IsFile(OnDisk(prefix, kPrefixRegistry)) && tree_.IsFile(OnDisk(inner, kPrefixRegistry))) {
            prefix = inner;
        }
        if (!tree_.IsFile(OnDisk(prefix, kPrefixRegistry))) {
            return Place(what, given, "no system.reg in it, so not a Wine prefix");
        }
        if (!seenPrefixes_.insert(tree_.Identity(prefix)).second) {
            return Place(what, given, "the prefix of an installation found before");
        }
        const RegistryFinding registry = ReadPrefixRegistry(prefix);
        const std::optional<std::string> library = LibraryOfProtonPrefix(prefix);
        std::optional<std::string> fromManifest;
        if (library) fromManifest = ManifestArchive(*library);

        if (!registry.archive && !fromManifest) {
            if (!registry.readable) return Place(what, given, "its system.reg is not a Wine registry file");
            if (!registry.lookup.keyFound) return Place(what, given, "no Red Alert 3 key in its system.reg");
            if (registry.lookup.installDir) {
                return Place(what, given, "its \"Install Dir\" " + *registry.lookup.installDir + " names no drive");
            }
            return Place(what, given, "the Red Alert 3 key in its system.reg has no \"Install Dir\"");
        }
        Installation found;
        found.kind = library ? InstallationKind::SteamProton : InstallationKind::WinePrefix;
        found.prefix = prefix;
        found.archive = PickArchive(registry.archive, fromManifest);
        TakeUserMaps(found, registry.lookup);
        Add(std::move(found), library ? PrefixKind::Proton : PrefixKind::Wine);
        Place(what, given, std::string(kFound));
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

    void Place(const std::string& what, const std::string& path, std::string outcome) {
        result_.places.push_back({what, path, std::move(outcome)});
    }

    std::optional<std::string> ReadText(const std::string& path) { return tree_.ReadText(path, kMaxFileBytes); }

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
            return Place("Steam", given,
                         "Red Alert 3 (Steam app " + std::string(kSteamAppId) + ") is in none of its " +
                             std::to_string(libraries.size()) + (libraries.size() == 1 ? " library" : " libraries"));
        }
        std::size_t added = 0;
        for (const Game& game : games) {
            if (!seenGames_.insert(tree_.Identity(game.folder)).second) continue;
            Installation found;
            found.kind = InstallationKind::SteamProton;
            found.prefix = newestPrefix.empty() ? ProtonPrefixIn(game.library) : newestPrefix;
            seenPrefixes_.insert(tree_.Identity(found.prefix));
            const RegistryFinding registry =
                tree_.IsFolder(found.prefix) ? ReadPrefixRegistry(found.prefix) : RegistryFinding{};
            found.archive = PickArchive(registry.archive, tree_.OnDisk(ArchiveInGameFolder(game.folder)));
            TakeUserMaps(found, registry.lookup);
            Add(std::move(found), PrefixKind::Proton);
            ++added;
        }
        Place("Steam", given, added > 0 ? std::string(kFound) : "Red Alert 3 found, as listed before");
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
    std::set<std::string> seenPrefixes_;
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
    lone.Prefix("prefix", given);
    return lone.Take();
}

}  // namespace quarnel
