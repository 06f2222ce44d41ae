// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// What the readers of launchers' and Wine's files share to give UTF-8 and
// nothing else, whatever bytes and escapes the files hold.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarnel {

// Collects code points and UTF-16 units (the escapes of JSON and of Wine's
// registry) as UTF-8. A high surrogate waits for the unit after it; anything
// else that comes first, or the end, makes it U+FFFD, as does a lone low
// surrogate or a code point that is no character's.
class Utf8Builder {
public:
    void AddUnit(std::uint32_t unit);
    void AddCodePoint(std::uint32_t codePoint);
    void AddText(std::string_view validUtf8);
    std::string Take();

private:
    void Flush();

    std::string text_;
    std::optional<std::uint32_t> high_;
};

// Appends the code point in UTF-8, or U+FFFD for one that is no character's
// (a surrogate, or above U+10FFFF).
void AppendCharacter(std::string& text, std::uint32_t codePoint);

// The text with each byte that starts no valid UTF-8 sequence as U+FFFD, as a
// program that reads the file as UTF-8 sees it.
std::string ValidUtf8(std::string_view text);

}  // namespace quarnel
