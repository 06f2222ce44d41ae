// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// JSON (RFC 8259), as Heroic writes its settings:
//
//   { "Origin_EA": { "winePrefix": "~/Games/Heroic/Prefixes/EA app",
//                    "wineVersion": { "type": "proton", "bin": "..." } },
//     "version": "v0" }
//
// Read as Heroic reads the file: as UTF-8, with U+FFFD for each byte that
// starts no valid sequence, and all or nothing, since a file that JSON.parse
// refuses is one Heroic takes none of. The reader is linear in the text and
// refuses nesting deeper than kMaxJsonDepth.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarnel {

inline constexpr int kMaxJsonDepth = 64;

struct JsonValue {
    enum class Type { Null, Boolean, Number, String, Array, Object };
    Type type = Type::Null;
    std::string name;  // a member's name in its object
    std::string text;  // a String's text; a Number or a Boolean as written
    std::vector<JsonValue> items;  // an Array's elements, an Object's members, in file order

    // The object's last member called `name`, the one JSON.parse keeps, or
    // nullptr.
    const JsonValue* Find(std::string_view memberName) const;
    // That member's text when it is a string, else nullptr.
    const std::string* FindString(std::string_view memberName) const;

    bool operator==(const JsonValue&) const = default;
};

// Nothing for a text that is not one JSON value with only white space around.
std::optional<JsonValue> ParseJson(std::string_view text);

}  // namespace quarnel
