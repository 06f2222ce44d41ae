// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/access_key.h"

#include <cstddef>
#include <optional>
#include <set>

#include "base/paths.h"
#include "base/unicode.h"

namespace quarnel {
namespace {

// Letters and digits: ASCII's, and beyond it all but Latin-1's signs and the
// general punctuation ("…").
bool MayBeKey(char32_t c) {
    if (c < 0x80) {
        const char letter = AsciiUpper(static_cast<char>(c));
        return (letter >= 'A' && letter <= 'Z') || (c >= '0' && c <= '9');
    }
    return !(c >= 0xA0 && c <= 0xBF) && c != 0xD7 && c != 0xF7 && !(c >= 0x2000 && c <= 0x206F);
}

// Each text's key: the character after its first "&" that is no "&&".
std::set<char32_t> UsedKeys(const std::vector<std::string>& others, CaseFold fold) {
    std::set<char32_t> used;
    for (const std::string& text : others) {
        std::size_t at = text.find('&');
        while (at != std::string::npos && at + 1 < text.size() && text[at + 1] == '&') at = text.find('&', at + 2);
        if (at != std::string::npos && at + 1 < text.size()) used.insert(fold(DecodeUtf8(text, at + 1).first));
    }
    return used;
}

// Where the first free key of the text starts, word starts first.
std::optional<std::size_t> FreeKeyAt(std::string_view text, const std::set<char32_t>& used, CaseFold fold) {
    std::optional<std::size_t> anywhere;
    bool wordStart = true;
    for (std::size_t at = 0; at < text.size();) {
        const auto [c, length] = DecodeUtf8(text, at);
        if (MayBeKey(c) && !used.contains(fold(c))) {
            if (wordStart) return at;
            if (!anywhere) anywhere = at;
        }
        wordStart = c == ' ';
        at += length;
    }
    return anywhere;
}

}  // namespace

std::string WithAccessKey(std::string_view text, std::string_view english, bool parenthesized,
                          const std::vector<std::string>& others, CaseFold fold) {
    const std::set<char32_t> used = UsedKeys(others, fold);
    std::string keyed(text);
    if (!parenthesized) {
        if (const auto at = FreeKeyAt(text, used, fold)) keyed.insert(*at, 1, '&');
        return keyed;
    }
    const auto at = FreeKeyAt(english, used, fold);
    if (!at) return keyed;
    std::size_t end = keyed.size();
    for (const std::string_view ellipsis : {"\u2026", "..."}) {
        if (keyed.ends_with(ellipsis)) end -= ellipsis.size();
    }
    return keyed.insert(end, std::string("(&") + AsciiUpper(english[*at]) + ")");
}

}  // namespace quarnel
