// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/unicode.h"

namespace quarnel {

// Reads and writes UTF-8 one code point at a time, and builds the counting and the code page
// conversion on that. DecodeUtf8 reads its first byte unchecked, so `at` must lie below the text's
// size. It returns a length of at least 1 even for invalid input, which keeps loops such as
// Utf16Length's moving forward.
std::pair<std::uint32_t, std::size_t> DecodeUtf8(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    if (lead < 0x80) return {lead, 1};
    std::size_t length;
    std::uint32_t c, min;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII. `min` is
    // the smallest code point that needs this length.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1Fu, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0Fu, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07u, min = 0x10000;
    } else {
        return {kReplacementCharacter, 1};
    }
    if (text.size() - at < length) return {kReplacementCharacter, 1};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return {kReplacementCharacter, 1};
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        c = c << 6 | (byte(at + i) & 0x3Fu);
    }
    // Catches what the lead byte alone cannot tell: E0 80 80 gives 0, below 0x800, and F4 90 80 80
    // gives 0x110000.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {kReplacementCharacter, 1};
    return {c, length};
}

// Picks the shortest form, then splits the bits from the top: U+00E9 becomes C3 A9. The value is
// not checked, so a surrogate would come out as three bytes that DecodeUtf8 refuses.
void AppendUtf8(std::string& text, std::uint32_t c) {
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

std::size_t Utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        const auto [codePoint, length] = DecodeUtf8(utf8, at);
        units += codePoint > 0xFFFF ? 2 : 1;
        at += length;
    }
    return units;
}

std::string_view FirstCharacter(std::string_view utf8) {
    // DecodeUtf8 needs a byte to read, so the empty text must return first.
    if (utf8.empty()) return utf8;
    return utf8.substr(0, DecodeUtf8(utf8, 0).second);
}

namespace {

// 0x80 to 0x9F; the rest of the code page is the code point of its own number.
constexpr std::uint16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

}  // namespace

std::string Windows1252ToUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        // One byte may become up to three: 0x80 maps to U+20AC, while 0xE9 keeps its number and
        // takes two. The reserve above is therefore only a lower bound.
        AppendUtf8(text, byte >= 0x80 && byte <= 0x9F ? kWindows1252High[byte - 0x80] : byte);
    }
    return text;
}

}  // namespace quarnel
