// quarnel-extract: the extraction run of the window, from the command line.
//
//   quarnel-extract [--trace] ARCHIVE MAPS_FOLDER
//   quarnel-extract [--trace] [--prefix DIR]     finds the game itself
//   quarnel-extract --list [--prefix DIR]
//
// Exit status 0 when every entry and the title list are written, 1 otherwise.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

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
              << " skipped (not a plain relative path), title list " << ToShellPath(host.TitleListPath()) << '\n';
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

struct FindOptions {
    std::optional<std::string> prefix;  // look only in this prefix
    bool listOnly = false;              // print what is found, and stop
    bool trace = false;                 // for the run
};

// Without paths: the installations found, and the run on the one chosen.
int FindAndExtract(const FindOptions& options) {
    PosixFolderTree tree;
    const SearchEnvironment environment = ProcessEnvironment(tree);
    const std::optional<std::string>& prefix = options.prefix;
    const SearchResult result =
        prefix ? SearchPrefix(tree, *prefix, environment) : SearchInstallations(tree, environment);
    if (result.found.empty()) {
        return Fail(std::string("no installation of Red Alert 3 found") + (prefix ? " in " + *prefix : "") +
                    ". Looked at:\n" + FormatSearchPlaces(result.places) + kHowToChoose);
    }
    std::cout << kProgram << ": found " << Installations(result.found.size()) << " of Red Alert 3\n"
              << FormatInstallations(result.found);
    if (options.listOnly) return 0;

    const InstallationChoice choice = ChooseInstallation(result.found);
    if (choice.outcome != InstallationChoice::Outcome::Chosen) {
        std::cout << std::flush;
        return Fail(Installations(result.found.size()) + " found; choose one.\n" + kHowToChoose);
    }
    const Installation& chosen = result.found[choice.index];
    std::cout << kProgram << ": using [" << choice.index + 1 << ']'
              << (choice.onlyWithArchive ? ", the only one whose archive is there" : "") << '\n'
              << std::flush;
    return Extract(chosen.archive, chosen.mapsFolder, {.trace = options.trace});
}

int Run(const std::vector<std::string>& args) {
    bool trace = false;
    bool list = false;
    std::optional<std::string> prefix;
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
            trace = true;
        } else if (arg == "--list") {
            list = true;
        } else if (arg == "--prefix") {
            if (i + 1 == args.size()) return Fail("--prefix needs a folder\n" + std::string(kSynopsis));
            prefix = args[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            return Fail("unknown option " + arg + "\n" + kSynopsis);
        } else {
            paths.push_back(arg);
        }
    }
    if (paths.empty()) return FindAndExtract({.prefix = prefix, .listOnly = list, .trace = trace});
    if (paths.size() != 2) return Fail("expected ARCHIVE and MAPS_FOLDER\n" + std::string(kSynopsis));
    if (list || prefix) return Fail("--list and --prefix take no ARCHIVE and MAPS_FOLDER\n" + std::string(kSynopsis));
    return Extract(paths[0], paths[1], {.trace = trace});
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
