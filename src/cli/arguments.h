// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// quarnel-extract's arguments, parsed by getopt_long into the one request
// they make; the texts of --help and --version; paths as the shell writes them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quarnel {

inline constexpr const char* kProgram = "quarnel-extract";
// --help's text, and the line that follows every refusal of the arguments.
extern const char* const kUsage;
extern const char* const kTryHelp;
// --version's text after its first line, "quarnel-extract (Quarnel) VERSION".
extern const char* const kVersionNotice;

// The exit statuses.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;  // a run that failed, or several installations to choose from
inline constexpr int kExitUsage = 2;

struct Request {
    enum class Action {
        Extract,  // the run
        List,     // print what is found, and stop
        Remove,   // take back what a run wrote
        Help,
        Version,
        Refused,  // `refusal` says why
    };
    struct Paths {
        std::string archive;  // as the shell wrote them
        std::string maps;
    };
    Action action = Action::Extract;
    std::optional<Paths> paths;         // none: find the game
    std::optional<std::string> prefix;  // look only in this prefix
    bool dryRun = false;                // for Remove: delete nothing, only tell
    bool trace = false;                 // every trace line to stderr, and no progress bar
    std::string refusal;
};

// The arguments after the program's name. getopt_long keeps its state in
// globals; each call starts it afresh.
Request ParseArguments(const std::vector<std::string>& args);

// The core forms its paths with backslashes and the platform turns them back
// at the file system, so a path taken from the shell goes in with backslashes
// (a backslash inside a POSIX file name is therefore not supported).
std::string ToCorePath(std::string path);
std::string ToShellPath(std::string path);

}  // namespace quarnel
