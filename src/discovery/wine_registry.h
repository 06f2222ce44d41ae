// Wine's registry files (system.reg, user.reg in a prefix), read as text:
//
//   WINE REGISTRY Version 2
//   ;; All keys relative to \\Machine
//   #arch=win64
//
//   [Software\\Wow6432Node\\Electronic Arts\\Electronic Arts\\Red Alert 3] 1700000000
//   #time=1d9f0e2a4b6c8d0
//   "Install Dir"="C:\\Games\\RA3\\"
//   "Language"=str(2):"english"
//   "Version"=dword:00010000
//
// Key names and strings are escaped: "\\" and "\"" (and "\]" in key names),
// C escapes such as "\n" for control characters, and "\xNNNN" for each
// UTF-16 unit above 127, so that a character beyond the first 65536 comes as
// two units. The reader gives UTF-8, with U+FFFD in place of a unit that
// pairs with nothing and of bytes of the file that are not UTF-8.
//
// The file may have been damaged or edited by hand, so the reader takes any
// bytes: it never fails on content, reads each byte a bounded number of
// times, and skips lines it cannot read.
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
