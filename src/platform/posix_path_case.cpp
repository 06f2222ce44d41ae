// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix_path_case.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "base/paths.h"

namespace quarnel {
namespace {

bool EntryExists(const std::string& nativePath) {
    struct stat st {};
    // lstat: a link counts as an entry of its folder even when it leads nowhere.
    return ::lstat(nativePath.c_str(), &st) == 0;
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// `folder` joined with `name`; an empty folder is the current one.
std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// The entries of an opened folder, which is then closed.
std::vector<std::string> Entries(DIR* opened) {
    std::vector<std::string> names;
    std::unique_ptr<DIR, DirCloser> dir(opened);
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    return names;
}

}  // namespace

std::vector<std::string> FolderEntries(const std::string& nativeFolder) {
    return Entries(::opendir(nativeFolder.empty() ? "." : nativeFolder.c_str()));
}

// A descriptor of its own for the listing, which closedir() closes.
std::vector<std::string> FolderEntriesAt(int folder) {
    const int own = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0) return {};
    DIR* dir = ::fdopendir(own);
    if (dir == nullptr) ::close(own);
    return Entries(dir);
}

std::string MatchExistingCaseAt(int folder, const std::string& name) {
    struct stat st {};
    if (name.empty() || ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return name;
    const std::string found = MatchingName(name, FolderEntriesAt(folder));
    return found.empty() ? name : found;
}

std::string MatchExistingCase(const std::string& nativePath) {
    if (nativePath.empty() || EntryExists(nativePath)) return nativePath;

    std::vector<std::string> parts;
    for (std::size_t start = 0; start <= nativePath.size();) {
        std::size_t end = nativePath.find('/', start);
        if (end == std::string::npos) end = nativePath.size();
        if (end > start) parts.push_back(nativePath.substr(start, end - start));
        start = end + 1;
    }
    const std::string root = nativePath.front() == '/' ? "/" : "";
    const bool trailing = nativePath.size() > 1 && nativePath.back() == '/';

    // Every folder up to the nearest existing one is looked at once; the
    // usual case, a new file in an existing folder, reads that one folder.
    std::vector<std::string> prefixes(parts.size() + 1, root);
    for (std::size_t i = 0; i < parts.size(); ++i) prefixes[i + 1] = Join(prefixes[i], parts[i]);
    // The whole path was just tested; its folder is the first to try.
    std::size_t known = parts.empty() ? 0 : parts.size() - 1;
    while (known > 0 && !EntryExists(prefixes[known])) --known;

    std::string matched = prefixes[known];
    std::size_t next = known;
    for (; next < parts.size(); ++next) {
        const std::string& part = parts[next];
        if (part == "." || part == "..") {
            matched = Join(matched, part);
            continue;
        }
        if (next > known && EntryExists(Join(matched, part))) {
            matched = Join(matched, part);
            continue;
        }
        const std::string found = MatchingName(part, FolderEntries(matched));
        if (found.empty()) break;
        matched = Join(matched, found);
    }
    for (; next < parts.size(); ++next) matched = Join(matched, parts[next]);
    if (trailing && (matched.empty() || matched.back() != '/')) matched += '/';
    return matched;
}

}  // namespace quarnel
