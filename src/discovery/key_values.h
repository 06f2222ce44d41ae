// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Valve's text KeyValues (libraryfolders.vdf, appmanifest_<id>.acf):
//
//   "libraryfolders" { "0" { "path" "/home/deck/.local/share/Steam" } "1" "/mnt/games" }
//
// Keys and values are quoted (escapes \\ \" \n \t) or bare words; a "[$WIN32]"
// condition is skipped. Written by hand as often as by Steam, so the reader
// never fails and reads each byte a bounded number of times: an open block
// closes at the end, a stray "}" and a key without a value are dropped, and
// blocks deeper than kMaxKeyValuesDepth are read past.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarnel {

inline constexpr int kMaxKeyValuesDepth = 32;

struct KeyValue {
    std::string key;
    bool isBlock = false;
    std::string value;               // a string pair's value
    std::vector<KeyValue> children;  // a block's pairs, in file order

    // The first pair of the block whose key equals `name` ignoring ASCII case
    // (Steam compares keys that way), or nullptr.
    const KeyValue* Find(std::string_view name) const;
    // The value of the first string pair called `name`, or nullptr.
    const std::string* FindValue(std::string_view name) const;

    bool operator==(const KeyValue&) const = default;
};

// Every top-level pair of the text, as the children of a block without a key.
KeyValue ParseKeyValues(std::string_view text);

}  // namespace quarnel
