// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// quarnel-extract's arguments: the one request they make, the usage text, and
// paths as the shell writes them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quarnel {

inline constexpr const char* kProgram = "quarnel-extract";
// Every refusal of the arguments ends with the synopsis; --help adds the description.
extern const char* const kSynopsis;
extern const char* const kDescription;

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

Request ParseArguments(const std::vector<std::string>& args);

// The core forms its paths with backslashes and the platform turns them back
// at the file system, so a path taken from the shell goes in with backslashes
// (a backslash inside a POSIX file name is therefore not supported).
std::string ToCorePath(std::string path);
std::string ToShellPath(std::string path);

}  // namespace quarnel
