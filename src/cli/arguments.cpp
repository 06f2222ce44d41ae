// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/arguments.h"

#include <algorithm>
#include <utility>

namespace quarnel {

const char* const kSynopsis =
    "Usage: quarnel-extract [--trace] ARCHIVE MAPS_FOLDER\n"
    "       quarnel-extract [--trace] [--prefix DIR]\n"
    "       quarnel-extract --list [--prefix DIR]\n"
    "       quarnel-extract --remove [--dry-run] [ARCHIVE MAPS_FOLDER | --prefix DIR]\n"
    "       quarnel-extract --help | --version\n";
const char* const kDescription =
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

namespace {

Request Answer(Request::Action action, std::string refusal = {}) {
    Request request;
    request.action = action;
    request.refusal = std::move(refusal);
    return request;
}

Request Refuse(std::string why) { return Answer(Request::Action::Refused, std::move(why)); }

}  // namespace

Request ParseArguments(const std::vector<std::string>& args) {
    Request request;
    bool list = false;
    bool remove = false;
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help") return Answer(Request::Action::Help);
        if (arg == "--version") return Answer(Request::Action::Version);
        if (arg == "--trace") {
            request.trace = true;
        } else if (arg == "--list") {
            list = true;
        } else if (arg == "--remove") {
            remove = true;
        } else if (arg == "--dry-run") {
            request.dryRun = true;
        } else if (arg == "--prefix") {
            if (i + 1 == args.size()) return Refuse("--prefix needs a folder");
            request.prefix = args[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            return Refuse("unknown option " + arg);
        } else {
            paths.push_back(arg);
        }
    }
    if (list && remove) return Refuse("--list and --remove do not go together");
    if (request.dryRun && !remove) return Refuse("--dry-run goes with --remove");
    request.action = list ? Request::Action::List : remove ? Request::Action::Remove : Request::Action::Extract;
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
