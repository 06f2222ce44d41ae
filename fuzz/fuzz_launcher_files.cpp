// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The readers of the launchers' files (Heroic's JSON, Lutris's and Bottles'
// YAML) on arbitrary bytes: each must come back, give only valid UTF-8 and
// no tree deeper than its limit, and read its own writing of the tree back
// as the same tree. What they name as a prefix is an absolute path or none.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "discovery/json.h"
#include "discovery/launcher_files.h"
#include "discovery/yaml.h"
#include "fuzz_check.h"

namespace {

using quarnel::JsonValue;
using quarnel::YamlNode;
using quarnel::fuzz::IsUtf8;

// Double-quoted, with "\" and the quote escaped and the control characters
// as `control` writes them; everything else as it is.
template <typename Control>
std::string Quoted(const std::string& text, Control control) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            char escape[8];
            control(escape, sizeof escape, static_cast<unsigned char>(c));
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

std::string JsonQuoted(const std::string& text) {
    return Quoted(text, [](char* out, std::size_t size, unsigned c) { std::snprintf(out, size, "\\u%04x", c); });
}

std::string YamlQuoted(const std::string& text) {
    return Quoted(text, [](char* out, std::size_t size, unsigned c) { std::snprintf(out, size, "\\x%02x", c); });
}

// Checks a value read and writes it out again; returns its depth.
int WriteJson(const JsonValue& value, std::string& out) {
    FUZZ_CHECK(IsUtf8(value.name) && IsUtf8(value.text));
    switch (value.type) {
    case JsonValue::Type::Null: out += "null"; return 0;
    case JsonValue::Type::Boolean:
    case JsonValue::Type::Number: out += value.text; return 0;
    case JsonValue::Type::String: out += JsonQuoted(value.text); return 0;
    case JsonValue::Type::Array:
    case JsonValue::Type::Object: break;
    }
    const bool object = value.type == JsonValue::Type::Object;
    out += object ? '{' : '[';
    int deepest = 0;
    for (std::size_t i = 0; i < value.items.size(); ++i) {
        if (i > 0) out += ',';
        if (object) out += JsonQuoted(value.items[i].name) + ":";
        FUZZ_CHECK(object || value.items[i].name.empty());
        deepest = std::max(deepest, WriteJson(value.items[i], out));
    }
    out += object ? '}' : ']';
    return deepest + 1;
}

int WriteYaml(const YamlNode& mapping, int indent, std::string& out) {
    int deepest = 0;
    for (const YamlNode& node : mapping.children) {
        FUZZ_CHECK(IsUtf8(node.key) && IsUtf8(node.value));
        out += std::string(static_cast<std::size_t>(indent), ' ') + YamlQuoted(node.key) + ":";
        if (node.isMapping) {
            FUZZ_CHECK(!node.children.empty() && node.value.empty());
            out += "\n";
            deepest = std::max(deepest, WriteYaml(node, indent + 2, out) + 1);
        } else {
            FUZZ_CHECK(node.children.empty());
            out += " " + YamlQuoted(node.value) + "\n";
        }
    }
    return deepest;
}

void CheckPath(const std::optional<std::string>& named) {
    if (!named) return;
    FUZZ_CHECK(!named->empty());
    const std::string path = quarnel::ExpandHome(*named, "/home/deck");
    FUZZ_CHECK(path.empty() || (path.front() == '/' && path.find('\0') == std::string::npos));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (const std::optional<JsonValue> json = quarnel::ParseJson(text)) {
        std::string written;
        FUZZ_CHECK(WriteJson(*json, written) <= quarnel::kMaxJsonDepth);
        FUZZ_CHECK(quarnel::ParseJson(written) == json);
    }
    const YamlNode yaml = quarnel::ParseYaml(text);
    FUZZ_CHECK(yaml.key.empty() && yaml.isMapping);
    std::string written;
    FUZZ_CHECK(WriteYaml(yaml, 0, written) <= quarnel::kMaxYamlDepth);
    FUZZ_CHECK(quarnel::ParseYaml(written) == yaml);

    const quarnel::HeroicDefaults defaults = quarnel::ReadHeroicDefaults(text);
    CheckPath(defaults.winePrefix);
    for (const std::string& folder : defaults.prefixFolders) CheckPath(folder);
    const std::optional<quarnel::HeroicPrefix> game = quarnel::ReadHeroicGamePrefix(text, "Origin", defaults);
    CheckPath(game ? std::optional(game->path) : std::nullopt);
    CheckPath(quarnel::ReadLutrisGamePrefix(text));
    CheckPath(quarnel::ReadBottlePlaceholderPath(text));
    return 0;
}
