// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Which language the window speaks: the first of the player's preferred
// languages that Quarnel has, each tried as it is named and then with its
// last part cut off, as BCP 47 lookup does (zh-Hant-TW, zh-Hant, zh), so that
// Ukrainian with Russian second reads Russian. English in the list is a
// language Quarnel has: it ends the walk. Where none matches, English.
// Nothing is stored.
#pragma once

#include <span>
#include <string>

#include "i18n/catalog.h"
#include "i18n/language.h"

namespace quarnel::i18n {

// The language for the tags that GetUserPreferredUILanguages gives
// ("uk-UA", "ru-RU"), first preferred first, among the catalogs built into
// the program.
Language ChooseLanguage(std::span<const std::string> preferred);

// The same among the given catalogs.
Language ChooseLanguage(std::span<const std::string> preferred, std::span<const Catalog> catalogs);

}  // namespace quarnel::i18n
