// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "discovery/key_values.h"

#include "base/paths.h"

namespace quarnel {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

enum class TokenKind { End, String, Open, Close, Condition };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;
};

// Hands out the tokens of the text one by one; every call moves forward, so
// the reader as a whole is linear in the length of the text.
class Lexer {
public:
    explicit Lexer(std::string_view text) : text_(text) {}

    Token Next() {
        SkipSpaceAndComments();
        if (at_ >= text_.size()) return {};
        const char c = text_[at_];
        if (c == '{') return Single(TokenKind::Open);
        if (c == '}') return Single(TokenKind::Close);
        if (c == '"') return Quoted();
        if (c == '[') return Condition();
        return Bare();
    }

private:
    void SkipSpaceAndComments() {
        while (at_ < text_.size()) {
            if (IsSpace(text_[at_])) {
                ++at_;
            } else if (text_.substr(at_, 2) == "//") {
                const std::size_t end = text_.find('\n', at_);
                at_ = end == std::string_view::npos ? text_.size() : end + 1;
            } else {
                return;
            }
        }
    }

    Token Single(TokenKind kind) {
        ++at_;
        return {kind, {}};
    }

    // Up to the closing quote, or to the end of the text when there is none.
    // An escape that Steam does not write keeps its backslash.
    Token Quoted() {
        Token token{TokenKind::String, {}};
        ++at_;
        while (at_ < text_.size() && text_[at_] != '"') {
            const char c = text_[at_++];
            if (c != '\\' || at_ >= text_.size()) {
                token.text += c;
                continue;
            }
            const char escaped = text_[at_++];
            switch (escaped) {
            case '\\': token.text += '\\'; break;
            case '"': token.text += '"'; break;
            case 'n': token.text += '\n'; break;
            case 't': token.text += '\t'; break;
            default:
                token.text += '\\';
                token.text += escaped;
            }
        }
        if (at_ < text_.size()) ++at_;
        return token;
    }

    Token Condition() {
        const std::size_t end = text_.find(']', at_);
        at_ = end == std::string_view::npos ? text_.size() : end + 1;
        return {TokenKind::Condition, {}};
    }

    // A bare word ends at space, a quote or a brace.
    Token Bare() {
        const std::size_t start = at_;
        while (at_ < text_.size() && !IsSpace(text_[at_]) && text_[at_] != '"' && text_[at_] != '{' &&
               text_[at_] != '}') {
            ++at_;
        }
        return {TokenKind::String, std::string(text_.substr(start, at_ - start))};
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

const KeyValue* KeyValue::Find(std::string_view name) const {
    for (const KeyValue& child : children) {
        if (EqualsIgnoringAsciiCase(child.key, name)) return &child;
    }
    return nullptr;
}

const std::string* KeyValue::FindValue(std::string_view name) const {
    for (const KeyValue& child : children) {
        if (!child.isBlock && EqualsIgnoringAsciiCase(child.key, name)) return &child.value;
    }
    return nullptr;
}

// Without recursion: the open blocks form a stack of their own, and a block
// is moved into its parent when it closes. Past the depth limit only the
// braces are counted, so that the pairs after a too-deep block still land in
// the right place.
KeyValue ParseKeyValues(std::string_view text) {
    Lexer lexer(text);
    std::vector<KeyValue> open(1);
    open.front().isBlock = true;
    int skippedDepth = 0;  // open blocks beyond the limit, not kept
    std::string key;
    bool haveKey = false;

    auto closeBlock = [&] {
        KeyValue done = std::move(open.back());
        open.pop_back();
        open.back().children.push_back(std::move(done));
    };

    for (Token token = lexer.Next(); token.kind != TokenKind::End; token = lexer.Next()) {
        if (skippedDepth > 0) {
            if (token.kind == TokenKind::Open) ++skippedDepth;
            if (token.kind == TokenKind::Close) --skippedDepth;
            continue;
        }
        switch (token.kind) {
        case TokenKind::String:
            if (!haveKey) {
                key = std::move(token.text);
                haveKey = true;
            } else {
                KeyValue pair;
                pair.key = std::move(key);
                pair.value = std::move(token.text);
                open.back().children.push_back(std::move(pair));
                haveKey = false;
            }
            break;
        case TokenKind::Open:
            // A block without a key is read as one whose key is empty.
            if (static_cast<int>(open.size()) > kMaxKeyValuesDepth) {
                skippedDepth = 1;
            } else {
                KeyValue block;
                block.key = haveKey ? std::move(key) : std::string();
                block.isBlock = true;
                open.push_back(std::move(block));
            }
            haveKey = false;
            break;
        case TokenKind::Close:
            haveKey = false;
            if (open.size() > 1) closeBlock();
            break;
        case TokenKind::Condition:
        case TokenKind::End:
            break;
        }
    }
    while (open.size() > 1) closeBlock();
    return std::move(open.front());
}

}  // namespace quarnel
