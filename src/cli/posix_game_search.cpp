#include "cli/posix_game_search.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "discovery/prefix_paths.h"
#include "discovery/steam_files.h"
#include "discovery/where_to_look.h"
#include "discovery/wine_registry.h"
#include "platform/paths.h"
#include "platform/posix_path_case.h"

namespace quarnel {
namespace {

// A registry of a prefix that has grown for years is a few MB; anything far
// beyond that is not one of the files looked for.
constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;

constexpr std::string_view kNoFolder = "no such folder";
constexpr std::string_view kFound = "Red Alert 3 found";

// Every path of the search goes through this first: Steam and Wine folders
// copied from Windows keep whatever letter case they had there.
std::string OnDisk(const std::string& path) { return MatchExistingCase(path); }

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> ReadText(const std::string& path) {
    if (!IsFile(path)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text;
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > kMaxFileBytes) return std::nullopt;
    }
    return text;
}

std::optional<std::string> ReadLinkTarget(const std::string& path) {
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(OnDisk(path).c_str(), buffer, sizeof buffer);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(length));
}

// What tells two paths to one folder apart from two folders: the path with
// every link resolved, or the path itself when it does not exist.
std::string Identity(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : NormalizeNativePath(path);
}

std::optional<std::int64_t> ModifiedAt(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

std::vector<std::string> Subfolders(const std::string& folder) {
    std::vector<std::string> names;
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && IsFolder(JoinNativePath(folder, name))) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// <library>/steamapps/compatdata/<number>/pfx: the library, for a prefix
// that Proton made.
std::optional<std::string> LibraryOfProtonPrefix(const std::string& prefix) {
    const std::string path = NormalizeNativePath(prefix);
    std::vector<std::string> parts;
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    const std::size_t n = parts.size();
    if (n < 5 || !EqualsIgnoringAsciiCase(parts[n - 1], "pfx") ||
        parts[n - 2].find_first_not_of("0123456789") != std::string::npos ||
        !EqualsIgnoringAsciiCase(parts[n - 3], "compatdata") || !EqualsIgnoringAsciiCase(parts[n - 4], "steamapps")) {
        return std::nullopt;
    }
    std::string library;
    for (std::size_t i = 0; i + 4 < n; ++i) library += (i > 0 ? "/" : "") + parts[i];
    return library.empty() ? "/" : library;
}

// What a prefix's registry says of the game.
struct RegistryFinding {
    bool readable = false;  // a Wine registry file
    InstallDirLookup lookup;
    std::optional<std::string> archive;  // where "Install Dir" leads
};

RegistryFinding ReadPrefixRegistry(const std::string& prefix) {
    RegistryFinding finding;
    const std::optional<std::string> text = ReadText(OnDisk(JoinNativePath(prefix, kPrefixRegistry)));
    if (!text) return finding;
    const WineRegistry registry = ParseWineRegistry(*text);
    finding.readable = registry.recognised;
    finding.lookup = FindInstallDir(registry);
    if (!finding.lookup.installDir) return finding;
    if (const std::optional<WindowsPath> path = SplitWindowsPath(*finding.lookup.installDir)) {
        const std::string folder = UnixPathInPrefix(prefix, *path, ReadLinkTarget);
        finding.archive = OnDisk(ArchiveInGameFolder(folder));
    }
    return finding;
}

class Search {
public:
    explicit Search(const SearchEnvironment& environment) : env_(environment) {}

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
            const std::string folder = OnDisk(path);
            if (!IsFolder(folder)) {
                Place("Wine prefix", JoinNativePath(path, "*"), std::string(kNoFolder));
                continue;
            }
            bool any = false;
            for (const std::string& name : Subfolders(folder)) {
                const std::string sub = JoinNativePath(folder, name);
                if (!IsFile(OnDisk(JoinNativePath(sub, kPrefixRegistry))) ||
                    !IsFolder(OnDisk(JoinNativePath(sub, kPrefixDriveC)))) {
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
        std::string prefix = OnDisk(given);
        if (!IsFolder(prefix)) return Place(what, given, std::string(kNoFolder));
        // Proton's compatdata/<number> folder holds the prefix as pfx.
        const std::string inner = OnDisk(JoinNativePath(prefix, "pfx"));
        if (!IsFile(OnDisk(JoinNativePath(prefix, kPrefixRegistry))) &&
            IsFile(OnDisk(JoinNativePath(inner, kPrefixRegistry)))) {
            prefix = inner;
        }
        if (!IsFile(OnDisk(JoinNativePath(prefix, kPrefixRegistry)))) {
            return Place(what, given, "no system.reg in it, so not a Wine prefix");
        }
        if (!seenPrefixes_.insert(Identity(prefix)).second) {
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
        Add(std::move(found), library ? PrefixKind::Proton : PrefixKind::Wine);
        Place(what, given, std::string(kFound));
    }

    SearchResult Take() { return std::move(result_); }

private:
    std::string Home(std::string_view relative) const {
        return env_.home.empty() ? "" : JoinNativePath(env_.home, relative);
    }

    void Place(const std::string& what, const std::string& path, std::string outcome) {
        result_.places.push_back({what, path, std::move(outcome)});
    }

    void SteamRoot(const std::string& given, const std::string& sandboxHome) {
        const std::string root = OnDisk(given);
        if (!IsFolder(root)) return Place("Steam", given, std::string(kNoFolder));
        const auto [seen, isNew] = seenRoots_.emplace(Identity(root), given);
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
            const std::string manifest = OnDisk(JoinNativePath(library, kManifestFile));
            if (const std::optional<std::string> text = ReadText(manifest)) {
                const std::string common = OnDisk(JoinNativePath(library, kGamesFolder));
                games.push_back({library, OnDisk(JoinNativePath(common, SteamInstallDir(*text)))});
            }
            // The game may keep its prefix in another library than its
            // files: a game on a Steam Deck's SD card keeps it on the
            // internal drive. The one that ran last has the newest lock.
            const std::string prefix = OnDisk(JoinNativePath(library, kProtonPrefix));
            if (!IsFolder(prefix)) continue;
            const std::int64_t time = ModifiedAt(OnDisk(JoinNativePath(library, kProtonPrefixLock)))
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
            if (!seenGames_.insert(Identity(game.folder)).second) continue;
            Installation found;
            found.kind = InstallationKind::SteamProton;
            found.prefix = newestPrefix.empty() ? JoinNativePath(game.library, kProtonPrefix) : newestPrefix;
            seenPrefixes_.insert(Identity(found.prefix));
            const std::optional<std::string> fromRegistry =
                IsFolder(found.prefix) ? ReadPrefixRegistry(found.prefix).archive : std::nullopt;
            found.archive = PickArchive(fromRegistry, OnDisk(ArchiveInGameFolder(game.folder)));
            Add(std::move(found), PrefixKind::Proton);
            ++added;
        }
        Place("Steam", given, added > 0 ? std::string(kFound) : "Red Alert 3 found, as listed before");
    }

    // The libraries that libraryfolders.vdf lists, then the root itself,
    // each once.
    std::vector<std::string> Libraries(const std::string& root, const std::string& sandboxHome) const {
        std::vector<std::string> libraries;
        std::set<std::string> seen;
        auto add = [&](const std::string& path) {
            const std::string folder = OnDisk(path);
            if (!IsFolder(folder)) return false;
            if (seen.insert(Identity(folder)).second) libraries.push_back(folder);
            return true;
        };
        if (const std::optional<std::string> text = ReadText(OnDisk(JoinNativePath(root, kLibraryFoldersFile)))) {
            for (const std::string& path : SteamLibraryPaths(*text)) {
                for (const std::string& candidate : LibraryPathCandidates(path, env_.home, sandboxHome)) {
                    if (add(candidate)) break;
                }
            }
        }
        add(root);
        return libraries;
    }

    std::optional<std::string> ManifestArchive(const std::string& library) const {
        const std::optional<std::string> text = ReadText(OnDisk(JoinNativePath(library, kManifestFile)));
        if (!text) return std::nullopt;
        const std::string games = OnDisk(JoinNativePath(library, kGamesFolder));
        return OnDisk(ArchiveInGameFolder(OnDisk(JoinNativePath(games, SteamInstallDir(*text)))));
    }

    // The registry's "Install Dir" when the archive is there; else Steam's
    // own folder of the game when it is known; else the registry's, which
    // then shows as missing.
    static std::string PickArchive(const std::optional<std::string>& fromRegistry,
                                   const std::optional<std::string>& fromManifest) {
        if (fromRegistry && IsFile(*fromRegistry)) return *fromRegistry;
        if (fromManifest) return *fromManifest;
        return fromRegistry.value_or("");
    }

    void Add(Installation found, PrefixKind kind) {
        found.archiveExists = IsFile(found.archive);
        found.mapsFolder = OnDisk(MapsFolderInPrefix(found.prefix, kind, env_.unixUser,
                                                     [](const std::string& path) { return IsFolder(OnDisk(path)); }));
        found.mapsFolderExists = IsFolder(found.mapsFolder);
        result_.found.push_back(std::move(found));
    }

    const SearchEnvironment& env_;
    SearchResult result_;
    std::map<std::string, std::string> seenRoots_;  // identity -> the path it was found under
    std::set<std::string> seenGames_;
    std::set<std::string> seenPrefixes_;
};

std::string AbsoluteNativePath(const std::string& path) {
    if (!path.empty() && path.front() == '/') return NormalizeNativePath(path);
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) == nullptr) return path;
    return NormalizeNativePath(JoinNativePath(cwd, path));
}

}  // namespace

SearchEnvironment SearchEnvironment::OfProcess() {
    SearchEnvironment environment;
    environment.variable = [](std::string_view name) {
        const char* value = std::getenv(std::string(name).c_str());
        return std::string(value != nullptr ? value : "");
    };
    const passwd* user = ::getpwuid(::getuid());
    environment.home = environment.variable("HOME");
    if (environment.home.empty() && user != nullptr && user->pw_dir != nullptr) environment.home = user->pw_dir;
    // Wine names the prefix's user after the account, as the password
    // database has it.
    environment.unixUser = user != nullptr && user->pw_name != nullptr ? user->pw_name : environment.variable("USER");
    return environment;
}

SearchResult SearchInstallations(const SearchEnvironment& environment) {
    Search search(environment);
    search.SteamRoots();
    search.WinePrefixes();
    return search.Take();
}

SearchResult SearchPrefix(const std::string& dir, const SearchEnvironment& environment) {
    const std::string given = AbsoluteNativePath(dir);
    const std::string asGiven = Identity(OnDisk(given));
    const std::string inner = Identity(OnDisk(JoinNativePath(given, "pfx")));
    SearchResult all = SearchInstallations(environment);
    for (Installation& found : all.found) {
        const std::string identity = Identity(found.prefix);
        if (identity == asGiven || identity == inner) {
            return {{std::move(found)}, {{"prefix", given, std::string(kFound)}}};
        }
    }
    Search lone(environment);
    lone.Prefix("prefix", given);
    return lone.Take();
}

}  // namespace quarnel
