// Valve's text KeyValues, the format of Steam's libraryfolders.vdf and
// appmanifest_<id>.acf:
//
//   "libraryfolders"           // a comment
//   {
//       "0" { "path" "/home/deck/.local/share/Steam" "apps" { "17480" "7920617264" } }
//       "1"  "/mnt/games/SteamLibrary"
//   }
//
// A key is followed either by a string value or by a block of further pairs.
// Keys and values are quoted strings (with the escapes \\ \" \n \t) or bare
// words; a "[$WIN32]"-style condition after a pair is skipped.
//
// These files are written by Steam, by other tools and by hand, so the reader
// takes any bytes: it never fails, reads each byte a bounded number of times,
// and keeps what it can make sense of. A block left open at the end is closed
// there, a stray "}" is dropped, a key without a value is dropped, and blocks
// nested deeper than kMaxKeyValuesDepth are read past without being kept.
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
