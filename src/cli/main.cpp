// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// quarnel-extract: the extraction run of the window, from the command line;
// its usage and exit statuses are kUsage's (cli/arguments.cpp).
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/removal.h"
#include "archive/extraction_run.h"
#include "base/error.h"
#include "cli/arguments.h"
#include "cli/cli_host.h"
#include "cli/posix_folder_tree.h"
#include "cli/removal_report.h"
#include "cli/run_report.h"
#include "discovery/game_search.h"
#include "discovery/installation.h"
#include "platform/posix_platform.h"

namespace quarnel {
namespace {

// Turns the command line into one action and its exit status. main passes the arguments to Run,
// which answers help, version and refusals itself and sends the rest to Act, directly when both
// paths were given and otherwise through FindAndAct, which searches for an installation first. Act
// then calls Extract or Remove, each with a PosixPlatform of its own. Expected failures come back
// as statuses through Fail, while an Error is caught in Extract or Remove, where the archive is
// known, or else in main.
constexpr const char* kHowToChoose =
    "Give the paths yourself: quarnel-extract ARCHIVE MAPS_FOLDER\n"
    "or name the game's prefix: quarnel-extract --prefix DIR\n";

// Takes text with or without a final newline: a message ending in kHowToChoose already has one and
// gets no second. The status is returned so that callers can write `return Fail(...)`.
int Fail(const std::string& text) {
    std::cerr << kProgram << ": " << text;
    if (text.empty() || text.back() != '\n') std::cerr << '\n';
    return kExitFailed;
}

int ArchiveNotFound(const std::string& archiveArg) {
    return Fail("archive not found: " + archiveArg +
                "\nGive the path of MapsCampaign.big, in the Data folder of the game.");
}

int NotBig4(const std::string& archiveArg) {
    return Fail(archiveArg +
                " is not a BIG4 archive\nGive the game's own Data/MapsCampaign.big. If it is that file, repair the "
                "game with its launcher (Steam: \"Verify integrity of game files\").");
}

// The sink captures nothing, so it does not depend on how long the request lives.
void TraceTo(PosixPlatform& platform, const Request& request) {
    if (request.trace) platform.SetTraceSink([](const std::string& line) { std::cerr << line << '\n' << std::flush; });
}

// The run itself, on two paths as the shell writes them.
int Extract(const Request& request, const std::string& archiveArg, const std::string& mapsArg) {
    // The converted paths go to the platform, the host and the run; messages quote the arguments
    // as they were given.
    const std::string archivePath = ToCorePath(archiveArg);
    const std::string mapsPath = ToCorePath(mapsArg);

    PosixPlatform platform;
    TraceTo(platform, request);
    // The window refuses to start without a usable maps folder; so does the tool.
    if (platform.KindOf(mapsPath) != EntryKind::Folder) {
        return Fail("maps folder not found: " + mapsArg +
                    "\nStart the game once, which makes it, or give the folder the game reads its maps from.");
    }

    // A bar and trace lines on the same terminal would overwrite each other.
    const bool showBar = !request.trace && isatty(STDERR_FILENO) == 1;
    // The host gets a stream for the bar only when stderr is a terminal and no trace is written.
    // With stderr redirected to a file it gets null.
    CliHost host(platform, archivePath, mapsPath, showBar ? &std::cerr : nullptr);
    ExtractionRun run(platform, host);
    // Called after the maps folder check and just before the run: until here Ctrl+C ends the
    // process at once, from here on it surfaces as RunStopped.
    CatchStopSignals();
    try {
        switch (run.Run()) {
        case RunOutcome::ArchiveNotFound: return ArchiveNotFound(archiveArg);
        case RunOutcome::NotBig4: return NotBig4(archiveArg);
        // Done leaves the try block as well, so an Error thrown while the summary is written is
        // reported by main, not by the handlers below.
        case RunOutcome::Done: break;
        }
    } catch (const RunStopped& stopped) {
        host.EndBar();
        WriteRunStopped(std::cerr, run, host, stopped.signal);
        // The shell's convention for a death by signal: SIGINT, 2, gives 130 and SIGTERM, 15,
        // gives 143.
        return 128 + stopped.signal;
    } catch (const Error& error) {
        host.EndBar();
        // Measuring the room the maps need reads the archive again, untraced.
        PosixPlatform quiet;
        WriteRunFailure(std::cerr, quiet, error, archivePath);
        return kExitFailed;
    }
    host.EndBar();
    WriteRunSummary(std::cout, run, host, mapsArg);
    // A missing title list makes the status a failure even though the maps are in place and the
    // summary has been printed.
    if (!host.TitleListFailed()) return kExitDone;
    // Stdout is buffered; without the flush the failure on stderr could appear above the summary
    // it follows.
    std::cout << std::flush;
    WriteTitleListFailure(std::cerr, platform, *host.TitleListFailed(), host.TitleListPath());
    return kExitFailed;
}

// The way back, on two paths as the shell writes them.
int Remove(const Request& request, const std::string& archiveArg, const std::string& mapsArg) {
    PosixPlatform platform;
    TraceTo(platform, request);
    const std::string archivePath = ToCorePath(archiveArg);
    try {
        Removal removal(platform, archivePath, ToCorePath(mapsArg));
        switch (removal.Outcome()) {
        case RunOutcome::ArchiveNotFound: return ArchiveNotFound(archiveArg);
        case RunOutcome::NotBig4: return NotBig4(archiveArg);
        case RunOutcome::Done: break;
        }
        // A dry run skips only this step. The items are read after it, so the report shows the
        // states that the removal left.
        if (!request.dryRun) removal.CarryOut();
        WriteRemovalReport(std::cout, removal.Items(), request.dryRun);
        return kExitDone;
    } catch (const Error& error) {
        WriteRunFailure(std::cerr, platform, error, archivePath);
        return kExitFailed;
    }
}

// Whatever is not Remove extracts, so an action that should do neither has to return earlier, as
// List does in FindAndAct.
int Act(const Request& request, const std::string& archiveArg, const std::string& mapsArg) {
    if (request.action == Request::Action::Remove) return Remove(request, archiveArg, mapsArg);
    return Extract(request, archiveArg, mapsArg);
}

std::string Installations(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " installation" : " installations");
}

// The search's environment, from this process's.
SearchEnvironment ProcessEnvironment(FolderTree& tree) {
    // The password file is read only if EnvironmentOf asks for it, and up to 16 MiB (16 << 20
    // bytes). Capturing the tree by reference is enough, as that reader is called inside
    // EnvironmentOf and not kept.
    return EnvironmentOf(
        [](std::string_view name) {
            // getenv needs a terminated string, which a string_view does not promise, hence the
            // copy. A null result must not reach std::string, so an unset variable becomes "".
            const char* value = std::getenv(std::string(name).c_str());
            return std::string(value != nullptr ? value : "");
        },
        [&tree] { return tree.ReadText("/etc/passwd", std::size_t{16} << 20); }, ::getuid());
}

// Without paths: the installations found, and the action on the one chosen.
int FindAndAct(const Request& request) {
    const std::optional<std::string>& prefix = request.prefix;
    PosixFolderTree tree;
    const SearchEnvironment environment = ProcessEnvironment(tree);
    // With a prefix at most one installation comes back, so the choice below matters only for the
    // full search.
    const SearchResult result =
        prefix ? SearchPrefix(tree, *prefix, environment) : SearchInstallations(tree, environment);
    if (result.found.empty()) {
        return Fail(std::string("no installation of Red Alert 3 found") + (prefix ? " in " + *prefix : "") +
                    ". Looked at:\n" + FormatSearchPlaces(result.places) + kHowToChoose);
    }
    std::cout << kProgram << ": found " << Installations(result.found.size()) << " of Red Alert 3\n"
              << FormatInstallations(result.found);
    // Listing ends before the choice, so several installations are no failure here.
    if (request.action == Request::Action::List) return kExitDone;

    const InstallationChoice choice = ChooseInstallation(result.found);
    if (choice.outcome != InstallationChoice::Outcome::Chosen) {
        std::cout << std::flush;
        return Fail(Installations(result.found.size()) + " found; choose one.\n" + kHowToChoose);
    }
    // The index counts from 0 but is shown from 1, matching a person's counting: index 0 is
    // printed as [1].
    const Installation& chosen = result.found[choice.index];
    std::cout << kProgram << ": using [" << choice.index + 1 << ']'
              << (choice.onlyWithArchive ? ", the only one whose archive is there" : "") << '\n'
              << std::flush;
    return Act(request, chosen.archive, chosen.mapsFolder);
}

int Run(const std::vector<std::string>& args) {
    const Request request = ParseArguments(args);
    switch (request.action) {
    case Request::Action::Help: std::cout << kUsage; return kExitDone;
    case Request::Action::Version:
        std::cout << kProgram << " (Quarnel) " << QUARNEL_VERSION << '\n' << kVersionNotice;
        return kExitDone;
    case Request::Action::Refused: std::cerr << kProgram << ": " << request.refusal << '\n' << kTryHelp; return kExitUsage;
    // List, extraction and removal go on below; the cases above have returned.
    default: break;
    }
    if (!request.paths) return FindAndAct(request);
    return Act(request, request.paths->archive, request.paths->maps);
}

}  // namespace
}  // namespace quarnel

int main(int argc, char** argv) {
    try {
        return quarnel::Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const quarnel::Error& error) {
        quarnel::PosixPlatform platform;
        // Gets here for an Error from parsing or searching, among others. No archive is known at
        // this level, and the empty path makes WriteRunFailure leave out the room needed on a full
        // disk.
        quarnel::WriteRunFailure(std::cerr, platform, error, "");
    } catch (const std::bad_alloc&) {
        // Written piece by piece rather than through Fail, which would have to build a string
        // while memory is short.
        std::cerr << quarnel::kProgram << ": Out of memory.\n";
    }
    return quarnel::kExitFailed;
}
