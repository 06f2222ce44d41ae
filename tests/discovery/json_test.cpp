// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The JSON reader on text: what Heroic writes, what JSON.parse refuses, and
// the bytes and escapes that must come out as UTF-8.
#include "discovery/json.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quarnel {
namespace {

// A value in one line: strings in quotes, objects {name:value,...}, arrays [..].
std::string Dump(const JsonValue& value) {
    switch (value.type) {
    case JsonValue::Type::Null: return "null";
    // The text goes out as decoded, without escaping it again, so expected strings hold the real
    // bytes: \n in the JSON shows up as a line break here.
    case JsonValue::Type::String: return "\"" + value.text + "\"";
    case JsonValue::Type::Boolean:
    // Numbers keep the spelling of the source, so 10E2 stays 10E2 and is not turned into 1000.
    case JsonValue::Type::Number: return value.text;
    case JsonValue::Type::Array:
    case JsonValue::Type::Object: break;
    }
    const bool object = value.type == JsonValue::Type::Object;
    std::string text = object ? "{" : "[";
    for (std::size_t i = 0; i < value.items.size(); ++i) {
        if (i > 0) text += ",";
        // A member's name is stored in the member's own value, which is why one list of items
        // serves arrays and objects alike.
        if (object) text += value.items[i].name + ":";
        text += Dump(value.items[i]);
    }
    return text + (object ? "}" : "]");
}

TEST(Json, ReadsWhatHeroicWritesAndRefusesWhatJsonParseRefuses) {
    // With a limit of 3 this would be [[[]]]. It has no spaces and its innermost array is empty,
    // so Dump gives back the same text. One more pair around it must be refused, which makes the
    // limit itself still allowed.
    const std::string deep = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
    const std::string tooDeep = "[" + deep + "]";
    // In the surrogate row, d83d and de00 combine to 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, the
    // four bytes F0 9F 98 80. A half without its partner becomes the replacement character EF BF
    // BD, and so does each bad byte: FF and the cut-off C3 give two of them.
    const struct {
        const char* what;
        std::string text;
        std::optional<std::string> value;  // nothing: refused
    } cases[] = {
        {"Heroic's game settings",
         "{\n  \"Origin\": {\n    \"winePrefix\": \"/home/deck/Games/Heroic/Prefixes/EA app\",\n"
         "    \"wineVersion\": {\n      \"type\": \"proton\"\n    },\n    \"enviromentOptions\": []\n  },\n"
         "  \"version\": \"v0\",\n  \"explicit\": false\n}",
         "{Origin:{winePrefix:\"/home/deck/Games/Heroic/Prefixes/EA app\",wineVersion:{type:\"proton\"},"
         "enviromentOptions:[]},version:\"v0\",explicit:false}"},
        {"numbers, null, nesting", " [0, -1.5e+3, 10E2, null, true, [{}]] ", "[0,-1.5e+3,10E2,null,true,[{}]]"},
        {"escapes", R"("\"\\\/\b\f\n\r\t\u00e9\u20AC")", "\"\"\\/\b\f\n\r\t\xC3\xA9\xE2\x82\xAC\""},
        {"a surrogate pair, and lone ones", R"(["\ud83d\ude00", "\ud83d", "\ude00x"])",
         "[\"\xF0\x9F\x98\x80\",\"\xEF\xBF\xBD\",\"\xEF\xBF\xBDx\"]"},
        {"bytes that are no UTF-8", "\"a\xFF\xC3\"", "\"a\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"as deep as allowed", deep, deep},
        {"deeper", tooDeep, std::nullopt},
        {"a comma too many", "[1, 2,]", std::nullopt},
        {"an object left open", "{\"a\": 1", std::nullopt},
        {"a name not quoted", "{a: 1}", std::nullopt},
        {"a line break inside a string", "\"a\nb\"", std::nullopt},
        {"an escape JSON has not", R"("\x41")", std::nullopt},
        {"a short \\u", R"("\u12")", std::nullopt},
        {"a leading zero", "01", std::nullopt},
        {"a bare dot", "1.", std::nullopt},
        {"something after the value", "{} {}", std::nullopt},
        {"a byte order mark, which JSON.parse refuses", "\xEF\xBB\xBF{}", std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<JsonValue> value = ParseJson(c.text);
        // Comparing optionals catches both mistakes at once, a text refused that should be read
        // and one read that should be refused. The value is dumped only if there is one.
        EXPECT_EQ(value ? std::optional(Dump(*value)) : std::nullopt, c.value) << c.what;
    }
}

TEST(Json, FindTakesTheLastMemberOfThatNameAsJsonParseDoes) {
    // "A" comes after both "a" members, so a lookup that ignored case would return "other" instead
    // of "last".
    const std::optional<JsonValue> value = ParseJson(R"({"a": "first", "b": 2, "a": "last", "A": "other"})");
    // ASSERT and not EXPECT, because the lines below dereference these results and a failed EXPECT
    // would carry on into them.
    ASSERT_TRUE(value.has_value());
    ASSERT_NE(value->FindString("a"), nullptr);
    EXPECT_EQ(*value->FindString("a"), "last");
    EXPECT_EQ(value->FindString("b"), nullptr);  // a number
    EXPECT_EQ(value->Find("c"), nullptr);
    // The first Find has to succeed, as its result is used unchecked; looking inside the number it
    // returns then gives null.
    EXPECT_EQ(value->Find("b")->Find("a"), nullptr);  // no object
}

}  // namespace
}  // namespace quarnel
