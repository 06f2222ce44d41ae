// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "discovery/launcher_files.h"

#include "discovery/json.h"
#include "discovery/prefix_paths.h"
#include "discovery/where_to_look.h"
#include "discovery/yaml.h"

namespace quarnel {
namespace {

// Null settings, a missing member, one that is no string and an empty string all come back as
// nothing, so callers have one case to test and can pass a failed Find straight in.
std::optional<std::string> Text(const JsonValue* settings, std::string_view name) {
    const std::string* text = settings != nullptr ? settings->FindString(name) : nullptr;
    if (text == nullptr || text->empty()) return std::nullopt;
    return *text;
}

// wineVersion.type, where the settings say it.
std::optional<bool> IsProton(const JsonValue* settings) {
    const JsonValue* version = settings != nullptr ? settings->Find(kHeroicWineVersion) : nullptr;
    const std::optional<std::string> type = Text(version, kHeroicWineType);
    // Nothing is kept apart from false: a game whose type is given and is not Proton's overrides a
    // Proton default, while one without a type takes the default.
    if (!type) return std::nullopt;
    return *type == kHeroicProtonType;
}

// An empty `section` means that `key` stands at the top level of the file.
std::optional<std::string> YamlText(std::string_view text, std::string_view section, std::string_view key) {
    const YamlNode file = ParseYaml(text);
    const YamlNode* node = section.empty() ? &file : file.Find(section);
    // The section may be a plain value where a mapping is expected, so it is checked before the
    // key is looked up in it.
    node = node != nullptr && node->isMapping ? node->Find(key) : nullptr;
    if (node == nullptr || node->isMapping || node->value.empty()) return std::nullopt;
    return node->value;
}

}  // namespace

HeroicDefaults ReadHeroicDefaults(std::string_view configJson) {
    HeroicDefaults defaults;
    const std::optional<JsonValue> file = ParseJson(configJson);
    if (!file) return defaults;
    const JsonValue* settings = file->Find(kHeroicDefaultSettings);
    defaults.winePrefix = Text(settings, kHeroicWinePrefix);
    defaults.proton = IsProton(settings).value_or(false);
    // The folders in defaultSettings come before those at the top of the file. `settings` may be
    // null here, which Text accepts, and a folder named in both places is listed twice.
    for (const JsonValue* where : {settings, &*file}) {
        for (const std::string_view name : kHeroicPrefixFolderSettings) {
            if (std::optional<std::string> folder = Text(where, name)) defaults.prefixFolders.push_back(std::move(*folder));
        }
    }
    return defaults;
}

std::optional<HeroicPrefix> ReadHeroicGamePrefix(std::string_view gameJson, std::string_view appName,
                                                 const HeroicDefaults& defaults) {
    const std::optional<JsonValue> file = ParseJson(gameJson);
    const JsonValue* settings = file ? file->Find(appName) : nullptr;
    // The defaults fill gaps only in a real settings object. Without this test an appName of
    // "version", matching a member like "version": "v0", would be given the default prefix.
    if (settings == nullptr || settings->type != JsonValue::Type::Object) return std::nullopt;
    std::optional<std::string> path = Text(settings, kHeroicWinePrefix);
    // The path and the Proton flag fall back separately: a game with its own winePrefix but no
    // wineVersion keeps its path and takes the defaults' flag.
    if (!path) path = defaults.winePrefix;
    if (!path) return std::nullopt;
    return HeroicPrefix{*path, IsProton(settings).value_or(defaults.proton)};
}

std::optional<std::string> ReadLutrisGamePrefix(std::string_view gameYaml) {
    return YamlText(gameYaml, kLutrisGameSection, kLutrisPrefixKey);
}

std::optional<std::string> ReadBottlePlaceholderPath(std::string_view placeholderYaml) {
    return YamlText(placeholderYaml, "", kBottlePlaceholderPathKey);
}

std::string ExpandHome(std::string_view path, std::string_view home) {
    std::string expanded(path);
    // "~/Games" with the home "/home/deck" becomes "/home/deck/Games", as the join drops the slash
    // left at the front. "~name/Games" is not expanded and is refused below as relative.
    if (path == "~" || path.starts_with("~/")) expanded = JoinNativePath(home, path.substr(1));
    // Tested after the expansion, so that an empty or relative `home` gives "" as well.
    if (expanded.empty() || expanded.front() != '/' || expanded.find('\0') != std::string::npos) return "";
    return expanded;
}

}  // namespace quarnel
