// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "i18n/language_choice.h"

#include <string_view>

namespace quarnel::i18n {
namespace {

// A LANGID holds the language in its low 10 bits and the region above them
// (https://learn.microsoft.com/windows/win32/intl/language-identifiers).
constexpr std::uint16_t kPrimaryMask = 0x03FF;

struct Named {
    std::uint16_t id;
    std::string_view code;
};

// Where the language alone would name another catalog: Traditional Chinese is
// written in Taiwan, Hong Kong and Macao; 0x7C04 is Traditional Chinese
// without a region.
constexpr Named kExact[] = {
    {0x0404, "zh_TW"},
    {0x0C04, "zh_TW"},
    {0x1404, "zh_TW"},
    {0x7C04, "zh_TW"},
};

// Every other region of a language, and the language without a region.
constexpr Named kPrimary[] = {
    {0x04, "zh_CN"}, {0x19, "ru"}, {0x15, "pl"}, {0x07, "de"}, {0x0C, "fr"}, {0x0A, "es"}, {0x10, "it"},
    {0x05, "cs"},    {0x0E, "hu"}, {0x16, "pt_BR"}, {0x12, "ko"}, {0x11, "ja"},
};

const Catalog* CatalogNamed(std::string_view code, std::span<const Catalog> catalogs) {
    for (const Catalog& catalog : catalogs) {
        if (catalog.code == code) return &catalog;
    }
    return nullptr;
}

}  // namespace

Language ChooseLanguage(std::uint16_t langId, std::span<const Catalog> catalogs) {
    for (const Named& exact : kExact) {
        if (exact.id != langId) continue;
        if (const Catalog* catalog = CatalogNamed(exact.code, catalogs)) return Language(*catalog);
    }
    for (const Named& primary : kPrimary) {
        if (primary.id != (langId & kPrimaryMask)) continue;
        if (const Catalog* catalog = CatalogNamed(primary.code, catalogs)) return Language(*catalog);
    }
    return Language();
}

Language ChooseLanguage(std::uint16_t langId) { return ChooseLanguage(langId, EmbeddedCatalogs()); }

}  // namespace quarnel::i18n
