// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "discovery/steam_files.h"

#include "discovery/key_values.h"
#include "discovery/where_to_look.h"

namespace quarnel {
namespace {

bool IsNumber(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// `path` lies inside `folder` (or is it): the rest after the folder, which is
// "" or starts with "/".
bool Under(std::string_view path, std::string_view folder, std::string_view& rest) {
    while (!folder.empty() && folder.back() == '/') folder.remove_suffix(1);
    if (path.substr(0, folder.size()) != folder) return false;
    rest = path.substr(folder.size());
    return rest.empty() ? !folder.empty() : rest.front() == '/';
}

}  // namespace

std::vector<std::string> SteamLibraryPaths(std::string_view libraryFoldersText) {
    std::vector<std::string> paths;
    const KeyValue file = ParseKeyValues(libraryFoldersText);
    for (const KeyValue& root : file.children) {
        for (const KeyValue& entry : root.children) {
            if (!IsNumber(entry.key)) continue;
            const std::string* path = entry.isBlock ? entry.FindValue("path") : &entry.value;
            if (path != nullptr && !path->empty()) paths.push_back(*path);
        }
    }
    return paths;
}

std::string SteamInstallDir(std::string_view manifestText) {
    const KeyValue file = ParseKeyValues(manifestText);
    for (const KeyValue& root : file.children) {
        const std::string* dir = root.FindValue("installdir");
        if (dir == nullptr || dir->empty() || *dir == "." || *dir == ".." ||
            dir->find_first_of("/\\") != std::string::npos) {
            continue;
        }
        return *dir;
    }
    return std::string(kDefaultInstallDir);
}

std::vector<std::string> LibraryPathCandidates(const std::string& path, const std::string& home,
                                               const std::string& sandboxHome) {
    std::string_view rest;
    std::string_view ignored;
    if (sandboxHome.empty() || home.empty() || !Under(path, home, rest) || Under(path, sandboxHome, ignored)) return {path};
    std::string mapped = sandboxHome;
    while (mapped.size() > 1 && mapped.back() == '/') mapped.pop_back();
    return {mapped + std::string(rest), path};
}

}  // namespace quarnel
