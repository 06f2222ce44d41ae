// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The search for Red Alert 3 in the user's Steam libraries and Wine
// prefixes, place by place as where_to_look.h lists them, over a FolderTree.
// What the files say is read by the readers of this module; the command-line
// tool supplies the real file system and the process's environment.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "discovery/folder_tree.h"
#include "discovery/installation.h"

namespace quarnel {

struct SearchEnvironment {
    std::string home;      // the user's home folder
    std::string unixUser;  // Wine's user in the prefixes it makes
    // The value of an environment variable, "" when it is not set.
    std::function<std::string(std::string_view)> variable;
};

// The environment as a process has it: $HOME and $USER, and for either that
// is unset or empty, the account `uid` of the password file, which
// `readPasswd` reads only then (nothing when it cannot). The password file
// is read as text rather than through the system's account lookup, which
// may load other libraries into the process.
SearchEnvironment EnvironmentOf(std::function<std::string(std::string_view)> variable,
                                const std::function<std::optional<std::string>()>& readPasswd, unsigned uid);

struct SearchResult {
    std::vector<Installation> found;
    std::vector<SearchPlace> places;
};

// Every Steam root and Wine prefix of the tables. One installation appears
// once however many ways lead to it.
SearchResult SearchInstallations(FolderTree& tree, const SearchEnvironment& environment);

// The one prefix `dir` (Wine's, or Proton's pfx folder or the compatdata
// folder that holds it): the installation that the full search finds there,
// else what the prefix alone tells.
SearchResult SearchPrefix(FolderTree& tree, const std::string& dir, const SearchEnvironment& environment);

}  // namespace quarnel
