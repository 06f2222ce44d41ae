// quarnel-extract: the extraction run of the window, from the command line.
//
//   quarnel-extract [--trace] ARCHIVE MAPS_FOLDER
//   quarnel-extract [--trace] [--prefix DIR]     finds the game itself
//   quarnel-extract --list [--prefix DIR]
//   quarnel-extract --remove [--dry-run] [ARCHIVE MAPS_FOLDER | --prefix DIR]
//
// Exit status 0 when every entry and the title list are written (or, with
// --remove, when what a run wrote has been looked at and deleted where it
// was still that), 1 otherwise.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/removal.h"
#include "archive/extraction_run.h"
#include "archive/progress_range.h"
#include "cli/posix_folder_tree.h"
#include "discovery/game_search.h"
#include "discovery/installation.h"
#include "maplist/mod_strings.h"
#include "platform/error.h"
#include "platform/posix_platform.h"

namespace quarnel {
namespace {

constexpr const char* kProgram = "quarnel-extract";
constexpr const char* kSynopsis =
    "Usage: quarnel-extract [--trace] ARCHIVE MAPS_FOLDER\n"
    "       quarnel-extract [--trace] [--prefix DIR]\n"
    "       quarnel-extract --list [--prefix DIR]\n"
    "       quarnel-extract --remove [--dry-run] [ARCHIVE MAPS_FOLDER | --prefix DIR]\n"
    "       quarnel-extract --help | --version\n";
constexpr const char* kDescription =
    "\n"
    "Unpacks every entry of the BIG4 archive ARCHIVE under MAPS_FOLDER, with every\n"
    "\"camp_\" folder and file name written as \"MAP_MP_COOP_\", and writes the title\n"
    "list mod.str beside the archive.\n"
    "\n"
    "Without ARCHIVE and MAPS_FOLDER it looks for Red Alert 3 in Steam's Proton\n"
    "prefixes and in Wine prefixes ($WINEPREFIX, ~/.wine, ~/Games/*), and takes the\n"
    "archive and the maps folder of the installation it finds.\n"
    "\n"
    "  --list        print every installation found, and stop\n"
    "  --prefix DIR  look only in the Wine or Proton prefix DIR\n"
    "  --remove      take back what a run over the archive wrote: delete each file\n"
    "                that is still byte for byte what the run writes (and mod.str\n"
    "                beside the archive), the temporary files of killed runs and the\n"
    "                folders the run made that are then empty; keep and list the rest\n"
    "  --dry-run     with --remove: only list what it would delete and keep\n"
    "  --trace       print every trace line of the run to stderr\n"
    "  --help        print this text\n"
    "  --version     print the version\n";
constexpr const char* kHowToChoose =
    "Give the paths yourself: quarnel-extract ARCHIVE MAPS_FOLDER\n"
    "or name the game's prefix: quarnel-extract --prefix DIR\n";

// The core forms its paths with backslashes and the platform turns them back
// at the file system, so a path taken from the shell goes in with backslashes
// (a backslash inside a POSIX file name is therefore not supported).
std::string ToCorePath(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}
std::string ToShellPath(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Answers the run as the window would, without a window: the paths are the
// arguments, the run's status needs no display (its outcome is reported at the
// end), and there are no messages.
class CliHost : public ExtractionHost {
public:
    CliHost(Platform& platform, std::string archivePath, std::string mapsPath, std::ostream* bar)
        : platform_(platform), archivePath_(std::move(archivePath)), mapsPath_(std::move(mapsPath)), bar_(bar) {}
    ~CliHost() override { EndBar(); }

    std::string ArchivePath() override { return archivePath_; }
    std::string MapsPath() override { return mapsPath_; }
    void ShowStatus(RunStatus) override {}
    void SetProgressMax(std::int32_t max) override { progress_.SetMax(max); }
    void SetProgressMin(std::int32_t min) override { progress_.SetMin(min); }
    void SetProgressPosition(std::int32_t position) override {
        progress_.SetPosition(position);
        DrawBar();
    }
    void ProcessMessages() override {}
    void SaveTitleList(const std::string& archivePath) override {
        SaveModStrings(platform_, archivePath);
        titleListPath_ = ModStringsPath(archivePath);
    }

    const std::string& TitleListPath() const { return titleListPath_; }
    void EndBar() {
        if (bar_ != nullptr && drawn_) *bar_ << '\n' << std::flush;
        drawn_ = false;
    }

private:
    void DrawBar() {
        if (bar_ == nullptr) return;
        constexpr int kWidth = 40;
        const std::int64_t span = std::int64_t{progress_.Max()} - progress_.Min();
        const std::int64_t done = std::int64_t{progress_.Position()} - progress_.Min() + 1;
        const int filled = span < 0 ? 0 : static_cast<int>(done * kWidth / (span + 1));
        *bar_ << '\r' << '[' << std::string(filled, '#') << std::string(kWidth - filled, ' ') << "] " << done << '/'
              << span + 1 << std::flush;
        drawn_ = true;
    }

    Platform& platform_;
    std::string archivePath_;
    std::string mapsPath_;
    std::ostream* bar_;
    bool drawn_ = false;
    ProgressRange progress_;
    std::string titleListPath_;
};

int Fail(const std::string& text) {
    std::cerr << kProgram << ": " << text;
    if (text.empty() || text.back() != '\n') std::cerr << '\n';
    return 1;
}

struct ExtractOptions {
    bool trace = false;  // every trace line to stderr, and no progress bar
};

// The run itself, on two paths as the shell writes them.
int Extract(const std::string& archiveArg, const std::string& mapsArg, const ExtractOptions& options) {
    const bool trace = options.trace;
    const std::string archivePath = ToCorePath(archiveArg);
    const std::string mapsPath = ToCorePath(mapsArg);

    PosixPlatform platform;
    if (trace) platform.SetTraceSink([](const std::string& line) { std::cerr << line << '\n' << std::flush; });
    // The window refuses to start without a usable maps folder; so does the tool.
    if (!platform.FolderExists(mapsPath)) return Fail("maps folder not found: " + mapsArg);

    // A bar and trace lines on the same terminal would overwrite each other.
    const bool showBar = !trace && isatty(STDERR_FILENO) == 1;
    CliHost host(platform, archivePath, mapsPath, showBar ? &std::cerr : nullptr);
    ExtractionRun run(platform, host);
    switch (run.Run()) {
    case RunOutcome::ArchiveNotFound: return Fail("archive not found: " + archiveArg);
    case RunOutcome::NotBig4: return Fail(archiveArg + " is not a BIG4 archive");
    case RunOutcome::Done: break;
    }
    host.EndBar();
    std::cout << kProgram << ": " << run.EntriesWritten() << " entries written, " << run.EntriesSkipped()
              << " skipped (outside the maps folder or not a plain relative path), title list "
              << ToShellPath(host.TitleListPath()) << '\n';
    return 0;
}

struct RemoveOptions {
    bool dryRun = false;  // delete nothing, only tell
    bool trace = false;   // every trace line of the reader to stderr
};

// What became of one item, as the report lists it: "removed  PATH", or
// "kept     PATH  (why)".
std::string ReportLine(const RemovalItem& item, const RemoveOptions& options) {
    using State = RemovalItem::State;
    const std::string path = ToShellPath(item.path);
    const auto kept = [&path](const char* why) { return "kept          " + path + "  (" + why + ")"; };
    switch (item.state) {
    case State::Removable: return (options.dryRun ? "would remove  " : "removed       ") + path;
    case State::Removed: return "removed       " + path;
    case State::Differs: return kept("not what a run writes");
    case State::Link: return kept("a link or behind one, not followed");
    case State::NotAFile: return kept("a folder, not a file");
    case State::InUse: return kept("in use");
    case State::Unreadable: return kept("unreadable");
    case State::HoldsOthers: return kept("holds what no run writes");
    case State::DeleteFailed: return kept("could not be deleted");
    }
    return "kept          " + path;
}

std::string Counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The way back, on two paths as the shell writes them.
int Remove(const std::string& archiveArg, const std::string& mapsArg, const RemoveOptions& options) {
    PosixPlatform platform;
    if (options.trace) platform.SetTraceSink([](const std::string& line) { std::cerr << line << '\n' << std::flush; });
    Removal removal(platform, ToCorePath(archiveArg), ToCorePath(mapsArg));
    switch (removal.Outcome()) {
    case RunOutcome::ArchiveNotFound: return Fail("archive not found: " + archiveArg);
    case RunOutcome::NotBig4: return Fail(archiveArg + " is not a BIG4 archive");
    case RunOutcome::Done: break;
    }
    if (!options.dryRun) removal.CarryOut();

    std::size_t files = 0, leftovers = 0, folders = 0, kept = 0;
    for (const RemovalItem& item : removal.Items()) {
        const bool goes = item.state == RemovalItem::State::Removed || item.state == RemovalItem::State::Removable;
        if (!goes) {
            ++kept;
        } else if (item.kind == RemovalItem::Kind::Folder) {
            ++folders;
        } else if (item.kind == RemovalItem::Kind::Leftover) {
            ++leftovers;
        } else {
            ++files;
        }
    }
    std::cout << kProgram << ": " << (options.dryRun ? "would remove " : "removed ")
              << Counted(files, "file", "files") << ", " << Counted(leftovers, "temporary file", "temporary files")
              << " and " << Counted(folders, "folder", "folders") << "; kept " << Counted(kept, "item", "items")
              << (options.dryRun ? " (--dry-run: nothing was deleted)" : "") << '\n';
    for (const RemovalItem& item : removal.Items())
        std::cout << "  " << ReportLine(item, options) << '\n';
    return 0;
}

std::string Installations(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " installation" : " installations");
}

// The search's environment, from this process's.
SearchEnvironment ProcessEnvironment(FolderTree& tree) {
    return EnvironmentOf(
        [](std::string_view name) {
            const char* value = std::getenv(std::string(name).c_str());
            return std::string(value != nullptr ? value : "");
        },
        [&tree] { return tree.ReadText("/etc/passwd", std::size_t{16} << 20); }, ::getuid());
}

// What the tool is asked to do with an installation.
enum class Action {
    Extract,  // the run
    List,     // print what is found, and stop
    Remove,   // take back what a run wrote
};

struct Request {
    Action action = Action::Extract;
    std::optional<std::string> prefix;  // look only in this prefix
    bool dryRun = false;                // for Remove
    bool trace = false;
};

int Act(const Request& request, const std::string& archiveArg, const std::string& mapsArg) {
    if (request.action == Action::Remove)
        return Remove(archiveArg, mapsArg, {.dryRun = request.dryRun, .trace = request.trace});
    return Extract(archiveArg, mapsArg, {.trace = request.trace});
}

// Without paths: the installations found, and the action on the one chosen.
int FindAndAct(const Request& request) {
    const std::optional<std::string>& prefix = request.prefix;
    PosixFolderTree tree;
    const SearchEnvironment environment = ProcessEnvironment(tree);
    const SearchResult result =
        prefix ? SearchPrefix(tree, *prefix, environment) : SearchInstallations(tree, environment);
    if (result.found.empty()) {
        return Fail(std::string("no installation of Red Alert 3 found") + (prefix ? " in " + *prefix : "") +
                    ". Looked at:\n" + FormatSearchPlaces(result.places) + kHowToChoose);
    }
    std::cout << kProgram << ": found " << Installations(result.found.size()) << " of Red Alert 3\n"
              << FormatInstallations(result.found);
    if (request.action == Action::List) return 0;

    const InstallationChoice choice = ChooseInstallation(result.found);
    if (choice.outcome != InstallationChoice::Outcome::Chosen) {
        std::cout << std::flush;
        return Fail(Installations(result.found.size()) + " found; choose one.\n" + kHowToChoose);
    }
    const Installation& chosen = result.found[choice.index];
    std::cout << kProgram << ": using [" << choice.index + 1 << ']'
              << (choice.onlyWithArchive ? ", the only one whose archive is there" : "") << '\n'
              << std::flush;
    return Act(request, chosen.archive, chosen.mapsFolder);
}

int Run(const std::vector<std::string>& args) {
    Request request;
    bool list = false;
    bool remove = false;
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help") {
            std::cout << kSynopsis << kDescription;
            return 0;
        }
        if (arg == "--version") {
            std::cout << kProgram << ' ' << QUARNEL_VERSION << '\n';
            return 0;
        }
        if (arg == "--trace") {
            request.trace = true;
        } else if (arg == "--list") {
            list = true;
        } else if (arg == "--remove") {
            remove = true;
        } else if (arg == "--dry-run") {
            request.dryRun = true;
        } else if (arg == "--prefix") {
            if (i + 1 == args.size()) return Fail("--prefix needs a folder\n" + std::string(kSynopsis));
            request.prefix = args[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            return Fail("unknown option " + arg + "\n" + kSynopsis);
        } else {
            paths.push_back(arg);
        }
    }
    if (list && remove) return Fail("--list and --remove do not go together\n" + std::string(kSynopsis));
    if (request.dryRun && !remove) return Fail("--dry-run goes with --remove\n" + std::string(kSynopsis));
    request.action = list ? Action::List : remove ? Action::Remove : Action::Extract;
    if (paths.empty()) return FindAndAct(request);
    if (paths.size() != 2) return Fail("expected ARCHIVE and MAPS_FOLDER\n" + std::string(kSynopsis));
    if (list || request.prefix)
        return Fail("--list and --prefix take no ARCHIVE and MAPS_FOLDER\n" + std::string(kSynopsis));
    return Act(request, paths[0], paths[1]);
}

}  // namespace
}  // namespace quarnel

int main(int argc, char** argv) {
    try {
        return quarnel::Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const quarnel::Error& error) {
        std::cerr << quarnel::WithFullStop(error.Message()) << '\n';
    } catch (const std::bad_alloc&) {
        std::cerr << "Out of memory.\n";
    }
    return 1;
}
