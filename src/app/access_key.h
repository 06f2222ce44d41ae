// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// An access key for an entry added to a menu whose other entries are not
// ours: the system menu's follow Windows' display language, which may differ
// from the window's, so the letter is chosen when the menu is known.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarnel {

// How the system folds a character's case, so that "&k" and "K" are one key.
using CaseFold = char32_t (*)(char32_t);

// The entry's text with a key that none of `others` (menu texts, "&&" a plain
// "&") takes: "&" before the first free letter that starts a word, else
// before any free letter. Where `parenthesized` (Chinese, Japanese, Korean),
// "(&X)" goes at the end, before an ellipsis, X the first free letter of the
// English text, word starts first. Where every letter is taken, the text as
// it is.
std::string WithAccessKey(std::string_view text, std::string_view english, bool parenthesized,
                          const std::vector<std::string>& others, CaseFold fold);

}  // namespace quarnel
