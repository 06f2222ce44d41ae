// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "discovery/prefix_paths.h"

#include <algorithm>
#include <vector>

#include "base/paths.h"
#include "discovery/where_to_look.h"
#include "game/game_facts.h"

namespace quarnel {

MachineValue AsMachineValue(const RegistryValue* value) {
    if (value == nullptr) return {};
    switch (value->type) {
    case RegistryValueType::String:
    case RegistryValueType::ExpandString: return {.type = MachineValue::Type::Text, .text = value->text, .number = 0};
    case RegistryValueType::Dword: return {.type = MachineValue::Type::Number, .text = {}, .number = value->number};
    case RegistryValueType::Other: break;
    }
    return {.type = MachineValue::Type::Other, .text = {}, .number = 0};
}

InstallDirLookup FindInstallDir(const WineRegistry& systemRegistry) {
    InstallDirLookup lookup;
    const auto take = [&lookup](const RegistryKey& key) {
        lookup.userDataLeafName = AsMachineValue(key.FindValue(kUserDataLeafNameValue));
        lookup.useLocalUserMaps = AsMachineValue(key.FindValue(kUseLocalUserMapsValue));
        lookup.useLocalUserMap = AsMachineValue(key.FindValue(kUseLocalUserMapTypo));
    };
    for (const GameKeyRow& row : kGameKeys) {
        if (systemRegistry.arch != RegistryArch::Unknown && row.arch != systemRegistry.arch) continue;
        const RegistryKey* key = systemRegistry.FindKey(std::string(row.software) + std::string(kGameKeyUnderSoftware));
        if (key == nullptr) continue;
        if (!lookup.keyFound) take(*key);
        lookup.keyFound = true;
        const RegistryValue* value = key->FindValue(kInstallDirValue);
        if (value != nullptr &&
            (value->type == RegistryValueType::String || value->type == RegistryValueType::ExpandString)) {
            lookup.installDir = value->text;
            take(*key);
            return lookup;
        }
    }
    return lookup;
}

std::optional<WindowsPath> SplitWindowsPath(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    if (text.size() < 2 || text[1] != ':') return std::nullopt;
    const char drive = AsciiLower(text[0]);
    if (drive < 'a' || drive > 'z') return std::nullopt;
    // "." and ".." as Windows takes them: ".." at the drive's root stays
    // there, so the path cannot leave the drive's folder.
    std::vector<std::string_view> parts;
    std::size_t start = 2;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view part = text.substr(start, end - start);
        start = end + 1;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
    }
    WindowsPath path{drive, {}};
    for (const std::string_view part : parts) path.rest = JoinNativePath(path.rest, part);
    return path;
}

std::string UnixPathInPrefix(const std::string& prefix, const WindowsPath& path, const ReadLink& readLink) {
    const std::string devices = JoinNativePath(prefix, kDosDevices);
    const std::string link = JoinNativePath(devices, std::string(1, path.drive) + ":");
    std::string drive;
    if (const std::optional<std::string> target = readLink(link)) {
        drive = !target->empty() && target->front() == '/' ? *target : JoinNativePath(devices, *target);
    } else if (path.drive == 'c') {
        drive = JoinNativePath(prefix, kPrefixDriveC);
    } else {
        drive = link;
    }
    return JoinNativePath(NormalizeNativePath(drive), path.rest);
}

std::string ArchiveInGameFolder(const std::string& gameFolder) {
    std::string archive(kArchiveInInstallDir);
    std::replace(archive.begin(), archive.end(), '\\', '/');
    return JoinNativePath(gameFolder, archive);
}

std::string MapsFolderInPrefix(const std::string& prefix, PrefixKind kind, const std::string& unixUser,
                               std::string_view userDataFolder,
                               const std::function<bool(const std::string&)>& isFolder) {
    const std::string mapsUnderAppData = JoinNativePath(userDataFolder, kMapsInUserData);
    std::vector<std::string> users;
    if (kind == PrefixKind::Proton) users.emplace_back(kProtonUser);
    if (!unixUser.empty() && unixUser != kProtonUser) users.push_back(unixUser);
    if (kind == PrefixKind::Wine) users.emplace_back(kProtonUser);

    std::string firstMaps, mapsWithAppData;
    for (const std::string& user : users) {
        const std::string home = JoinNativePath(JoinNativePath(prefix, kUsersFolder), user);
        for (const std::string_view appDataFolder : kAppDataFolders) {
            const std::string appData = JoinNativePath(home, appDataFolder);
            const std::string maps = JoinNativePath(appData, mapsUnderAppData);
            if (isFolder(maps)) return maps;
            if (firstMaps.empty()) firstMaps = maps;
            if (mapsWithAppData.empty() && isFolder(appData)) mapsWithAppData = maps;
        }
    }
    return mapsWithAppData.empty() ? firstMaps : mapsWithAppData;
}

std::string NormalizeNativePath(std::string_view path) {
    const bool absolute = !path.empty() && path.front() == '/';
    std::vector<std::string_view> parts;
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == ".." && !parts.empty() && parts.back() != "..") {
            parts.pop_back();
        } else if (part != ".." || !absolute) {
            parts.push_back(part);
        }
    }
    std::string result = absolute ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) result += '/';
        result += parts[i];
    }
    return result.empty() ? "." : result;
}

std::string JoinNativePath(std::string_view base, std::string_view more) {
    while (!more.empty() && more.front() == '/') more.remove_prefix(1);
    if (base.empty()) return std::string(more);
    if (more.empty()) return std::string(base);
    std::string joined(base);
    if (joined.back() != '/') joined += '/';
    joined += more;
    return joined;
}

}  // namespace quarnel
