// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "discovery/wine_registry.h"

#include <cstdint>
#include <optional>

#include "base/paths.h"
#include "base/unicode.h"
#include "discovery/utf8_text.h"

namespace quarnel {
namespace {

constexpr std::string_view kHeader = "WINE REGISTRY Version 2";
constexpr std::string_view kArchLine = "#arch=";
constexpr std::string_view kExpandStringPrefix = "str(2):";
constexpr std::string_view kDwordPrefix = "dword:";

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads an escaped text that ends at the unescaped `close` character;
// `at` starts behind the opening character and ends behind the closing one.
// Nothing when the line ends first.
std::optional<std::string> ReadEscaped(std::string_view line, std::size_t& at, char close) {
    Utf8Builder text;
    while (at < line.size()) {
        const char c = line[at];
        if (c == close) {
            ++at;
            return text.Take();
        }
        if (c != '\\') {
            const auto [codePoint, length] = DecodeUtf8(line, at);
            text.AddCodePoint(codePoint);
            at += length;
            continue;
        }
        if (++at >= line.size()) break;
        const char e = line[at++];
        std::uint32_t unit = static_cast<unsigned char>(e);
        if (e == 'x' && at < line.size() && HexDigit(line[at]) >= 0) {
            unit = 0;
            for (int digits = 0; digits < 4 && at < line.size() && HexDigit(line[at]) >= 0; ++digits) {
                unit = unit << 4 | static_cast<std::uint32_t>(HexDigit(line[at++]));
            }
        } else if (e >= '0' && e <= '7') {
            unit = static_cast<std::uint32_t>(e - '0');
            for (int digits = 1; digits < 3 && at < line.size() && line[at] >= '0' && line[at] <= '7'; ++digits) {
                unit = unit << 3 | static_cast<std::uint32_t>(line[at++] - '0');
            }
        } else {
            switch (e) {
            case 'a': unit = 7; break;
            case 'b': unit = 8; break;
            case 't': unit = 9; break;
            case 'n': unit = 10; break;
            case 'v': unit = 11; break;
            case 'f': unit = 12; break;
            case 'r': unit = 13; break;
            case 'e': unit = 27; break;
            default:
                // "\\", "\"", "\]" and any other character stand for
                // themselves; one outside ASCII is read as UTF-8.
                if (unit >= 0x80) {
                    const auto [codePoint, length] = DecodeUtf8(line, at - 1);
                    text.AddCodePoint(codePoint);
                    at += length - 1;
                    continue;
                }
            }
        }
        text.AddUnit(unit);
    }
    return std::nullopt;
}

// "[name] 1700000000": the key's path.
std::optional<std::string> ReadKeyLine(std::string_view line) {
    std::size_t at = 1;
    return ReadEscaped(line, at, ']');
}

// "name"=data or @=data.
std::optional<RegistryValue> ReadValueLine(std::string_view line) {
    RegistryValue value;
    std::size_t at = 1;
    if (line.front() == '"') {
        auto name = ReadEscaped(line, at, '"');
        if (!name) return std::nullopt;
        value.name = std::move(*name);
    }
    if (at >= line.size() || line[at] != '=') return std::nullopt;
    std::string_view data = line.substr(at + 1);
    if (data.substr(0, kDwordPrefix.size()) == kDwordPrefix) {
        // Wine writes eight digits; regedit's .reg files take fewer. A line
        // that holds anything else is not a number it would read.
        data.remove_prefix(kDwordPrefix.size());
        if (data.empty() || data.size() > 8) return value;
        std::uint32_t number = 0;
        for (const char c : data) {
            if (HexDigit(c) < 0) return value;
            number = number << 4 | static_cast<std::uint32_t>(HexDigit(c));
        }
        value.type = RegistryValueType::Dword;
        value.number = number;
        return value;
    }
    if (data.substr(0, kExpandStringPrefix.size()) == kExpandStringPrefix) {
        value.type = RegistryValueType::ExpandString;
        data.remove_prefix(kExpandStringPrefix.size());
    } else if (!data.empty() && data.front() == '"') {
        value.type = RegistryValueType::String;
    } else {
        return value;
    }
    if (data.empty() || data.front() != '"') return std::nullopt;
    std::size_t dataAt = 1;
    auto text = ReadEscaped(data, dataAt, '"');
    if (!text) return std::nullopt;
    value.text = std::move(*text);
    return value;
}

RegistryArch ArchOf(std::string_view name) {
    if (name == "win64") return RegistryArch::Win64;
    if (name == "win32") return RegistryArch::Win32;
    return RegistryArch::Unknown;
}

}  // namespace

const RegistryValue* RegistryKey::FindValue(std::string_view name) const {
    for (const RegistryValue& value : values) {
        if (EqualsIgnoringAsciiCase(value.name, name)) return &value;
    }
    return nullptr;
}

const RegistryKey* WineRegistry::FindKey(std::string_view path) const {
    for (const RegistryKey& key : keys) {
        if (EqualsIgnoringAsciiCase(key.path, path)) return &key;
    }
    return nullptr;
}

WineRegistry ParseWineRegistry(std::string_view text) {
    WineRegistry registry;
    bool first = true;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        if (first) {
            if (line != kHeader) return registry;
            registry.recognised = true;
            first = false;
            continue;
        }
        if (line.empty()) continue;
        if (line.front() == '[') {
            if (auto path = ReadKeyLine(line)) registry.keys.push_back({std::move(*path), {}});
        } else if (line.front() == '"' || line.front() == '@') {
            if (registry.keys.empty()) continue;
            if (auto value = ReadValueLine(line)) registry.keys.back().values.push_back(std::move(*value));
        } else if (registry.keys.empty() && line.substr(0, kArchLine.size()) == kArchLine) {
            registry.arch = ArchOf(line.substr(kArchLine.size()));
        }
    }
    return registry;
}

}  // namespace quarnel
