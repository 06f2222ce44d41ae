// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "discovery/memory_folder_tree.h"

#include <algorithm>
#include <vector>

#include "base/paths.h"
#include "discovery/prefix_paths.h"

namespace quarnel::test {
namespace {

constexpr int kMaxLinks = 40;

std::vector<std::string> Parts(const std::string& path) {
    std::vector<std::string> parts;
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string Parent(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

}  // namespace

void MemoryFolderTree::AddFolder(const std::string& path) {
    std::string at;
    for (const std::string& part : Parts(NormalizeNativePath(path))) {
        at += "/" + part;
        entries_.try_emplace(at, Entry{});
    }
}

void MemoryFolderTree::AddFile(const std::string& path, std::string content, std::int64_t modifiedAt) {
    const std::string at = NormalizeNativePath(path);
    AddFolder(Parent(at));
    entries_[at] = {Kind::File, std::move(content), modifiedAt};
}

void MemoryFolderTree::AddLink(const std::string& path, std::string target) {
    const std::string at = NormalizeNativePath(path);
    AddFolder(Parent(at));
    entries_[at] = {Kind::Link, std::move(target), 0};
}

void MemoryFolderTree::Remove(const std::string& path) {
    const std::string at = NormalizeNativePath(path);
    std::erase_if(entries_, [&](const auto& item) { return item.first == at || item.first.starts_with(at + "/"); });
}

std::optional<MemoryFolderTree::Resolved> MemoryFolderTree::Resolve(const std::string& path, int depth) const {
    static const Entry kRoot{};
    if (depth > kMaxLinks) return std::nullopt;
    Resolved at{"/", &kRoot};
    for (const std::string& part : Parts(Absolute(path))) {
        if (at.entry->kind != Kind::Folder) return std::nullopt;
        const std::string next = at.path == "/" ? "/" + part : at.path + "/" + part;
        const auto found = entries_.find(next);
        if (found == entries_.end()) return std::nullopt;
        if (found->second.kind != Kind::Link) {
            at = {next, &found->second};
            continue;
        }
        const std::string& target = found->second.content;
        const auto followed = Resolve(target.starts_with("/") ? target : JoinNativePath(at.path, target), depth + 1);
        if (!followed) return std::nullopt;
        at = *followed;
    }
    return at;
}

const MemoryFolderTree::Entry* MemoryFolderTree::Find(const std::string& path) const {
    const std::string at = Absolute(path);
    if (at == "/") return nullptr;
    const auto folder = Resolve(Parent(at));
    if (!folder || folder->entry->kind != Kind::Folder) return nullptr;
    const std::string name = at.substr(at.find_last_of('/') + 1);
    const auto found = entries_.find(folder->path == "/" ? "/" + name : folder->path + "/" + name);
    return found == entries_.end() ? nullptr : &found->second;
}

std::vector<std::string> MemoryFolderTree::Names(const std::string& folder) const {
    std::vector<std::string> names;
    const auto resolved = Resolve(folder);
    if (!resolved || resolved->entry->kind != Kind::Folder) return names;
    // What lies below a folder is one run of the map, which sorts by path.
    const std::string below = resolved->path == "/" ? "/" : resolved->path + "/";
    for (auto at = entries_.lower_bound(below); at != entries_.end() && at->first.starts_with(below); ++at) {
        if (at->first.find('/', below.size()) == std::string::npos) names.push_back(at->first.substr(below.size()));
    }
    return names;  // sorted, as the map is
}

std::string MemoryFolderTree::Absolute(const std::string& path) const {
    return NormalizeNativePath(path.starts_with("/") ? path : JoinNativePath(current_, path));
}

// As MatchExistingCase does it on a real disk.
std::string MemoryFolderTree::OnDisk(const std::string& path) {
    if (path.empty() || Find(path) != nullptr) return path;
    const std::vector<std::string> parts = Parts(path);
    std::string matched = path.starts_with("/") ? "/" : "";
    std::size_t next = 0;
    for (; next < parts.size(); ++next) {
        const std::string folder = matched.empty() ? "." : matched;
        const std::string exact = JoinNativePath(matched, parts[next]);
        if (parts[next] == "." || parts[next] == ".." || Find(exact) != nullptr) {
            matched = exact;
            continue;
        }
        std::string best;
        for (const std::string& name : Names(folder)) {
            if (EqualsIgnoringAsciiCase(name, parts[next]) && (best.empty() || name < best)) best = name;
        }
        if (best.empty()) break;
        matched = JoinNativePath(matched, best);
    }
    for (; next < parts.size(); ++next) matched = JoinNativePath(matched, parts[next]);
    return matched;
}

bool MemoryFolderTree::IsFolder(const std::string& path) {
    const auto resolved = Resolve(path);
    return resolved && resolved->entry->kind == Kind::Folder;
}

bool MemoryFolderTree::IsFile(const std::string& path) {
    const auto resolved = Resolve(path);
    return resolved && resolved->entry->kind == Kind::File;
}

std::optional<std::string> MemoryFolderTree::ReadText(const std::string& path, std::size_t limit) {
    const auto resolved = Resolve(path);
    if (!resolved || resolved->entry->kind != Kind::File || resolved->entry->content.size() > limit) {
        return std::nullopt;
    }
    return resolved->entry->content;
}

std::optional<std::string> MemoryFolderTree::ReadLink(const std::string& path) {
    const Entry* entry = Find(path);
    if (entry == nullptr || entry->kind != Kind::Link) return std::nullopt;
    return entry->content;
}

std::string MemoryFolderTree::Identity(const std::string& path) {
    const auto resolved = Resolve(path);
    return resolved ? resolved->path : NormalizeNativePath(path);
}

std::optional<std::int64_t> MemoryFolderTree::ModifiedAt(const std::string& path) {
    const auto resolved = Resolve(path);
    if (!resolved) return std::nullopt;
    return resolved->entry->modifiedAt;
}

std::vector<std::string> MemoryFolderTree::Entries(const std::string& folder) { return Names(folder); }

std::string MemoryFolderTree::AbsolutePath(const std::string& path) { return Absolute(path); }

}  // namespace quarnel::test
