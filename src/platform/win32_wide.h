// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-8 and UTF-16, where the program meets the wide ("W") API: the Win32
// platform and the window library convert here and nowhere else.
#pragma once

#include <string>
#include <string_view>

namespace quarnel {

// UTF-8 as the UTF-16 that the wide calls take. A byte that starts no valid
// sequence becomes U+FFFD; text from the program is always valid.
std::wstring Widen(std::string_view utf8);

// UTF-16 from a wide call as UTF-8. A unit that pairs with nothing (which
// Windows allows in names) becomes U+FFFD.
std::string Narrow(std::wstring_view utf16);

}  // namespace quarnel
