// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "discovery/utf8_text.h"

#include "base/unicode.h"

namespace quarnel {

void Utf8Builder::AddUnit(std::uint32_t unit) {
    if (unit >= 0xDC00 && unit <= 0xDFFF && high_) {
        const std::uint32_t high = *high_;
        high_.reset();
        // Each surrogate carries ten bits: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 =
        // 0x1F600.
        AppendUtf8(text_, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
        return;
    }
    // A high surrogate still waiting has no partner now, even if this unit is another high one,
    // which then waits in its place.
    Flush();
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        high_ = unit;
    } else {
        AddCodePoint(unit);
    }
}

void Utf8Builder::AddCodePoint(std::uint32_t codePoint) {
    Flush();
    AppendCharacter(text_, codePoint);
}

// The text is appended unchecked, so the caller must pass valid UTF-8.
void Utf8Builder::AddText(std::string_view validUtf8) {
    Flush();
    text_.append(validUtf8);
}

std::string Utf8Builder::Take() {
    Flush();
    return std::move(text_);
}

// Runs before anything else is appended, so that the U+FFFD lands where the lone surrogate stood.
void Utf8Builder::Flush() {
    if (high_) AppendUtf8(text_, kReplacementCharacter);
    high_.reset();
}

void AppendCharacter(std::string& text, std::uint32_t codePoint) {
    const bool character = codePoint <= 0x10FFFF && (codePoint < 0xD800 || codePoint > 0xDFFF);
    AppendUtf8(text, character ? codePoint : kReplacementCharacter);
}

std::string ValidUtf8(std::string_view text) {
    std::string valid;
    // Only a starting size: a replaced byte grows to the three bytes of U+FFFD.
    valid.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto [codePoint, length] = DecodeUtf8(text, at);
        AppendUtf8(valid, codePoint);
        at += length;
    }
    return valid;
}

}  // namespace quarnel
