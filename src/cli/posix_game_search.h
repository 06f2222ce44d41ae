// The search for Red Alert 3 in the user's Steam libraries and Wine
// prefixes: the walk over the file system, place by place as where_to_look.h
// lists them. What the files say is read by the discovery module.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "discovery/installation.h"

namespace quarnel {

struct SearchEnvironment {
    std::string home;      // the user's home folder
    std::string unixUser;  // Wine's user in the prefixes it makes
    // The value of an environment variable, "" when it is not set.
    std::function<std::string(std::string_view)> variable;

    // From this process: $HOME (else the password database) and the user
    // that the process runs as.
    static SearchEnvironment OfProcess();
};

struct SearchResult {
    std::vector<Installation> found;
    std::vector<SearchPlace> places;
};

// Every Steam root and Wine prefix of the tables. One installation appears
// once however many ways lead to it.
SearchResult SearchInstallations(const SearchEnvironment& environment);

// The one prefix `dir` (Wine's, or Proton's pfx folder or the compatdata
// folder that holds it): the installation that the full search finds there,
// else what the prefix alone tells.
SearchResult SearchPrefix(const std::string& dir, const SearchEnvironment& environment);

}  // namespace quarnel
