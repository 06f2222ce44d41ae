// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Text inside the program is UTF-8 in std::string. These are the portable
// rules for it: reading and writing UTF-8, counting what Windows counts, and
// the Windows-1252 code page, which the archive's names are read in where the
// system has no ANSI code page of its own (POSIX, the in-memory platform).
//
// The pair that turns UTF-8 into UTF-16 and back for the wide API lives with
// the Win32 code (win32_wide.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace quarnel {

// What a byte that starts no valid UTF-8 sequence reads as.
inline constexpr std::uint32_t kReplacementCharacter = 0xFFFD;

// The code point of the UTF-8 sequence at `at` and its length in bytes. A
// byte that starts no valid sequence (a stray continuation byte, an overlong
// form, a surrogate, a sequence cut short) is one U+FFFD of one byte.
std::pair<std::uint32_t, std::size_t> DecodeUtf8(std::string_view text, std::size_t at);

// Appends a code point (at most U+10FFFF) in UTF-8.
void AppendUtf8(std::string& text, std::uint32_t codePoint);

// True when every byte is below 0x80: the text reads the same in UTF-8 and in
// every ANSI code page.
bool IsAscii(std::string_view text);

// The UTF-16 units the text takes, which is what Windows' path limit counts:
// one for a character up to U+FFFF, two for one beyond it.
std::size_t Utf16Length(std::string_view utf8);

// The first character, all of its bytes; empty for an empty text.
std::string_view FirstCharacter(std::string_view utf8);

// Bytes of Windows-1252 as UTF-8, as Windows converts them: 0x00-0x7F and
// 0xA0-0xFF are the code points of the same number, 0x80-0x9F the
// typographic characters of the code page, and the five bytes it leaves
// unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) the control characters of the
// same number. Every byte gives one character.
std::string Windows1252ToUtf8(std::string_view bytes);

}  // namespace quarnel
