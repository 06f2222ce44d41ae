// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The language the window speaks: chosen once, at start-up, from the
// player's preferred Windows display languages (i18n/language_choice.h).
// Every text the window writes goes through it; the trace lines, the title
// "Quarnel" and the title list do not.
#pragma once

#include "i18n/language.h"

const quarnel::i18n::Language& WindowLanguage();

// Chinese, Japanese or Korean: the message font for glyphs Tahoma lacks, and
// access keys in the "(&X)" form.
bool WindowLanguageIsEastAsian();
