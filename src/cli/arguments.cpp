// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/arguments.h"

#include <getopt.h>

#include <algorithm>
#include <utility>

namespace quarnel {

const char* const kUsage =
    "Usage: quarnel-extract [--trace] [ARCHIVE MAPS_FOLDER | --prefix=DIR]\n"
    "       quarnel-extract --list [--prefix=DIR]\n"
    "       quarnel-extract --remove [--dry-run] [ARCHIVE MAPS_FOLDER | --prefix=DIR]\n"
    "Turn Red Alert 3's campaign maps into co-op maps.\n"
    "\n"
    "Unpacks every entry of the BIG4 archive ARCHIVE under MAPS_FOLDER, with every\n"
    "\"camp_\" folder and file name written as \"MAP_MP_COOP_\", and writes the title\n"
    "list mod.str beside the archive.\n"
    "\n"
    "Without ARCHIVE and MAPS_FOLDER it looks for Red Alert 3 in the Wine prefixes\n"
    "of Steam (Proton, and non-Steam games), Heroic, Bottles and Lutris, and in\n"
    "$WINEPREFIX, ~/.wine and ~/Games/*, and takes the archive and the maps folder\n"
    "of the installation it finds.\n"
    "\n"
    "      --list        print every installation found, and stop\n"
    "      --prefix=DIR  look only in the Wine or Proton prefix DIR\n"
    "      --remove      take back what a run over the archive wrote: delete each file\n"
    "                    that is still byte for byte what the run writes (and mod.str\n"
    "                    beside the archive), the temporary files of stopped runs and\n"
    "                    the folders the run made that are then empty; keep and list\n"
    "                    the rest\n"
    "      --dry-run     with --remove: only list what it would delete and keep\n"
    "      --trace       print every trace line of the run to stderr\n"
    "  -h, --help        print this help, and stop\n"
    "  -V, --version     print the version, and stop\n"
    "\n"
    "Ctrl-C (SIGINT) or SIGTERM stops a run after the file it is writing; every\n"
    "file written is whole.\n"
    "\n"
    "Exit status: 0 when done; 1 when the run failed or stopped short, or when\n"
    "several installations were found; 2 for wrong arguments; 130 or 143 when\n"
    "stopped by SIGINT or SIGTERM.\n"
    "\n"
    "Full documentation: man quarnel-extract\n";
const char* const kTryHelp = "Try 'quarnel-extract --help'.\n";
const char* const kVersionNotice =
    "Copyright The Quarnel authors.\n"
    "License GPL-3.0-or-later: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

namespace {

enum LongOnly { kList = 256, kPrefix, kRemove, kDryRun, kTrace };

constexpr option kOptions[] = {
    {"list", no_argument, nullptr, kList},       {"prefix", required_argument, nullptr, kPrefix},
    {"remove", no_argument, nullptr, kRemove},   {"dry-run", no_argument, nullptr, kDryRun},
    {"trace", no_argument, nullptr, kTrace},     {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},      {nullptr, 0, nullptr, 0},
};

Request Answer(Request::Action action, std::string refusal = {}) {
    Request request;
    request.action = action;
    request.refusal = std::move(refusal);
    return request;
}

Request Refuse(std::string why) { return Answer(Request::Action::Refused, std::move(why)); }

// What getopt_long refused, as `c` and `optopt` tell it, `arg` being the
// argument it last moved past. Its own messages are off (opterr = 0), so that
// every refusal has one form.
Request RefuseOption(int c, int option, const std::string& arg) {
    if (c == ':') return Refuse("option '--prefix' needs a folder");  // the one option with a value
    const std::string name = arg.substr(0, arg.find('='));
    if (option == 0) return Refuse("unrecognized option '" + name + "'");
    // A long option given a value it does not take: its code, or its short letter.
    if (option >= kList || (arg.starts_with("--") && (option == 'h' || option == 'V')))
        return Refuse("option '" + name + "' takes no value");
    return Refuse(std::string("invalid option -- '") + static_cast<char>(option) + "'");
}

}  // namespace

Request ParseArguments(const std::vector<std::string>& args) {
    std::vector<std::string> owned{kProgram};
    owned.insert(owned.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : owned) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(owned.size());

    // 0 makes glibc's getopt start over, its permutation state included.
    optind = 0;
    opterr = 0;
    Request request;
    bool list = false;
    bool remove = false;
    // The leading ':' tells a missing value (':') from an unknown option ('?').
    for (int c; (c = getopt_long(argc, argv.data(), ":hV", kOptions, nullptr)) != -1;) {
        switch (c) {
        case 'h': return Answer(Request::Action::Help);
        case 'V': return Answer(Request::Action::Version);
        case kList: list = true; break;
        case kPrefix: request.prefix = optarg; break;
        case kRemove: remove = true; break;
        case kDryRun: request.dryRun = true; break;
        case kTrace: request.trace = true; break;
        default: return RefuseOption(c, optopt, argv[static_cast<std::size_t>(optind - 1)]);
        }
    }
    if (list && remove) return Refuse("--list and --remove do not go together");
    if (request.dryRun && !remove) return Refuse("--dry-run goes with --remove");
    request.action = list ? Request::Action::List : remove ? Request::Action::Remove : Request::Action::Extract;
    // getopt_long has moved the operands behind the options, in argv.
    const std::vector<std::string> paths(argv.begin() + optind, argv.begin() + argc);
    if (paths.empty()) return request;
    if (paths.size() != 2) return Refuse("expected ARCHIVE and MAPS_FOLDER");
    if (list || request.prefix) return Refuse("--list and --prefix take no ARCHIVE and MAPS_FOLDER");
    request.paths = Request::Paths{.archive = paths[0], .maps = paths[1]};
    return request;
}

std::string ToCorePath(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

std::string ToShellPath(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

}  // namespace quarnel
