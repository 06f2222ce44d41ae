// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Marks the English texts that the window shows in the player's language.
// The marks change nothing: the text stays the English one, byte for byte.
// The build lists the marked texts with xgettext and checks every
// translation against that list (docs/languages.md).
#pragma once

namespace quarnel {

// A text that depends on a count: its English singular and plural.
struct PluralText {
    const char* singular;
    const char* plural;
};

}  // namespace quarnel

// A text to translate.
#define N_(text) text
// A text with a count to translate; each language has its own forms.
#define NP_(singular, plural) (::quarnel::PluralText{singular, plural})
