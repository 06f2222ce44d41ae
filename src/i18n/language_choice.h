// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Which language the window speaks, chosen as Windows programs choose it from
// the display language: the exact language and region first (Chinese of Hong
// Kong reads Traditional Chinese), then the language alone (Austrian German
// reads German), and English where nothing matches. Nothing is stored.
#pragma once

#include <cstdint>
#include <span>

#include "i18n/catalog.h"
#include "i18n/language.h"

namespace quarnel::i18n {

// The language for a LANGID as GetUserDefaultUILanguage returns it
// (https://learn.microsoft.com/windows/win32/intl/language-identifiers),
// among the catalogs built into the program.
Language ChooseLanguage(std::uint16_t langId);

// The same among the given catalogs.
Language ChooseLanguage(std::uint16_t langId, std::span<const Catalog> catalogs);

}  // namespace quarnel::i18n
