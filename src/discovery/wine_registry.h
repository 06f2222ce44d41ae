// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Wine's registry files (system.reg, user.reg), read as text:
//
//   [Software\\Wow6432Node\\Electronic Arts\\Electronic Arts\\Red Alert 3] 1700000000
//   "Install Dir"="C:\\Games\\RA3\\"
//   "Version"=dword:00010000
//
// Names and strings are escaped ("\\", "\"", C escapes, "\xNNNN" per UTF-16
// unit above 127); the reader gives UTF-8, U+FFFD for what does not decode.
// The file may be damaged or hand-edited: any bytes are read, each a bounded
// number of times, and unreadable lines are skipped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarnel {

enum class RegistryArch { Unknown, Win32, Win64 };

enum class RegistryValueType {
    String,        // "text"
    ExpandString,  // str(2):"text"
    Dword,         // dword:0000002a, one to eight hex digits
    Other,         // binary data, lists, 64-bit numbers: their data are not kept
};

struct RegistryValue {
    std::string name;  // "" for a key's default value, written @
    RegistryValueType type = RegistryValueType::Other;
    std::string text;          // the text of a String or ExpandString
    std::uint32_t number = 0;  // the number of a Dword
    bool operator==(const RegistryValue&) const = default;
};

struct RegistryKey {
    std::string path;  // relative to the file's root, "\" between the names
    std::vector<RegistryValue> values;
    bool operator==(const RegistryKey&) const = default;

    // The first value called `name`, ignoring ASCII case, or nullptr.
    const RegistryValue* FindValue(std::string_view name) const;
};

struct WineRegistry {
    bool recognised = false;  // the file starts with "WINE REGISTRY Version 2"
    RegistryArch arch = RegistryArch::Unknown;
    std::vector<RegistryKey> keys;  // in file order
    bool operator==(const WineRegistry&) const = default;

    // The first key whose path equals `path` ignoring ASCII case, or nullptr.
    // Windows compares key names that way.
    const RegistryKey* FindKey(std::string_view path) const;
};

// A text without the header line reads as nothing: not recognised, no keys.
WineRegistry ParseWineRegistry(std::string_view text);

}  // namespace quarnel
