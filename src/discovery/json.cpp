// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "discovery/json.h"

#include <cstdint>

#include "discovery/utf8_text.h"

namespace quarnel {
namespace {

// Turns JSON text into a tree of JsonValue and looks up members in it. ParseJson passes the input
// through ValidUtf8, then a Parser walks the result with one position, at_, that its methods
// share. Document asks Value for the outermost value; Value picks the kind by the first character,
// and Container calls Value again for its items. A syntax error becomes an empty optional that
// every caller hands up, so no partial tree comes out.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Recursive descent, one call per value; every step moves forward or fails.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    std::optional<JsonValue> Document() {
        std::optional<JsonValue> value = Value(0);
        SkipSpace();
        // Anything but white space after the value fails the whole text. A failed Value needs no
        // check of its own, since both returns are then empty.
        if (at_ != text_.size()) return std::nullopt;
        return value;
    }

private:
    void SkipSpace() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
            ++at_;
        }
    }

    bool Take(char c) {
        SkipSpace();
        if (at_ >= text_.size() || text_[at_] != c) return false;
        ++at_;
        return true;
    }

    // Doesn't skip white space and needs at_ within the text, both of which Value has seen to. It
    // doesn't look at what follows the word: "trueX" matches here and fails in the caller, which
    // finds no comma, bracket or end.
    bool TakeWord(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }

    std::optional<JsonValue> Value(int depth) {
        SkipSpace();
        if (at_ >= text_.size()) return std::nullopt;
        JsonValue value;
        const char c = text_[at_];
        if (c == '{' || c == '[') {
            // Bounds the recursion, and with it the stack that nested input can use. The outermost
            // container has depth 0, so kMaxJsonDepth levels are accepted and the next one fails.
            if (depth >= kMaxJsonDepth) return std::nullopt;
            return Container(depth, value);
        }
        if (c == '"') {
            std::optional<std::string> text = String();
            if (!text) return std::nullopt;
            value.type = JsonValue::Type::String;
            value.text = std::move(*text);
            return value;
        }
        for (const std::string_view word : {"true", "false"}) {
            if (TakeWord(word)) {
                value.type = JsonValue::Type::Boolean;
                value.text = word;
                return value;
            }
        }
        // A JsonValue as constructed stands for null.
        if (TakeWord("null")) return value;
        return Number();
    }

    std::optional<JsonValue> Container(int depth, JsonValue& value) {
        const bool object = text_[at_++] == '{';
        const char close = object ? '}' : ']';
        value.type = object ? JsonValue::Type::Object : JsonValue::Type::Array;
        // An empty container has to be caught before the loop, which demands an item. That demand
        // also rejects a trailing comma: in "[1,]" Value meets the bracket and fails.
        if (Take(close)) return value;
        do {
            std::string name;
            if (object) {
                SkipSpace();
                // String steps over its first character unseen, so the quote is checked here.
                std::optional<std::string> text = at_ < text_.size() && text_[at_] == '"' ? String() : std::nullopt;
                if (!text || !Take(':')) return std::nullopt;
                name = std::move(*text);
            }
            std::optional<JsonValue> item = Value(depth + 1);
            if (!item) return std::nullopt;
            // Array items get an empty name.
            item->name = std::move(name);
            value.items.push_back(std::move(*item));
        } while (Take(','));
        if (!Take(close)) return std::nullopt;
        return value;
    }

    // From the opening quote to behind the closing one.
    std::optional<std::string> String() {
        Utf8Builder text;
        ++at_;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') return text.Take();
            // The cast matters where char is signed: bytes of a multibyte UTF-8 character would be
            // negative there and pass for control characters.
            if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
            if (c != '\\') {
                // A run of plain characters, valid UTF-8 already.
                std::size_t end = at_;
                while (end < text_.size() && text_[end] != '"' && text_[end] != '\\' &&
                       static_cast<unsigned char>(text_[end]) >= 0x20) {
                    ++end;
                }
                // Starts one back because c is already consumed. For "ab" in quotes at the start
                // of the text, at_ is 2 and end is 3, so two characters are taken from position 1.
                text.AddText(text_.substr(at_ - 1, end - at_ + 1));
                at_ = end;
                continue;
            }
            if (at_ >= text_.size()) return std::nullopt;
            const char e = text_[at_++];
            switch (e) {
            case '"': case '\\': case '/': text.AddCodePoint(static_cast<unsigned char>(e)); break;
            case 'b': text.AddCodePoint(8); break;
            case 'f': text.AddCodePoint(12); break;
            case 'n': text.AddCodePoint(10); break;
            case 'r': text.AddCodePoint(13); break;
            case 't': text.AddCodePoint(9); break;
            case 'u': {
                std::uint32_t unit = 0;
                for (int i = 0; i < 4; ++i) {
                    const int digit = at_ < text_.size() ? HexDigit(text_[at_]) : -1;
                    if (digit < 0) return std::nullopt;
                    // Each digit shifts the earlier ones up by four bits: 0041 gives 0, 0, 4, then
                    // 65.
                    unit = unit << 4 | static_cast<std::uint32_t>(digit);
                    ++at_;
                }
                // Passed as a UTF-16 unit, not a code point, because characters above FFFF are
                // written as two such escapes.
                text.AddUnit(unit);
                break;
            }
            default: return std::nullopt;
            }
        }
        // The text ended before the closing quote.
        return std::nullopt;
    }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
    std::optional<JsonValue> Number() {
        const std::size_t start = at_;
        const auto digits = [this] {
            const std::size_t from = at_;
            while (at_ < text_.size() && IsDigit(text_[at_])) ++at_;
            return at_ - from;
        };
        const auto next = [this](std::string_view any) {
            return at_ < text_.size() && any.find(text_[at_]) != std::string_view::npos;
        };
        if (next("-")) ++at_;
        // A leading zero stands alone: of "01" only the 0 is taken, and the caller fails on the 1.
        if (next("0")) {
            ++at_;
        } else if (digits() == 0) {
            return std::nullopt;
        }
        if (next(".")) {
            ++at_;
            if (digits() == 0) return std::nullopt;
        }
        if (next("eE")) {
            ++at_;
            if (next("+-")) ++at_;
            if (digits() == 0) return std::nullopt;
        }
        JsonValue value;
        value.type = JsonValue::Type::Number;
        // Kept as written, not converted, so size and precision lose nothing here: "-0.50e3" stays
        // that text.
        value.text = text_.substr(start, at_ - start);
        return value;
    }

    // Only a view, so the text must outlive the parser; the values hold their own copies.
    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

const JsonValue* JsonValue::Find(std::string_view memberName) const {
    if (type != Type::Object) return nullptr;
    // Goes from the back so that the last of duplicate names wins: {"a":1,"a":2} gives 2. The
    // pointer leads into items and lasts only while this value stays alive and unchanged.
    for (auto item = items.rbegin(); item != items.rend(); ++item) {
        if (item->name == memberName) return &*item;
    }
    return nullptr;
}

const std::string* JsonValue::FindString(std::string_view memberName) const {
    const JsonValue* member = Find(memberName);
    // Null covers a missing member and one of another type alike; an empty string still gives a
    // pointer.
    return member != nullptr && member->type == Type::String ? &member->text : nullptr;
}

std::optional<JsonValue> ParseJson(std::string_view text) {
    // A named local, because the parser's view must stay valid until Document returns.
    const std::string valid = ValidUtf8(text);
    return Parser(valid).Document();
}

}  // namespace quarnel
