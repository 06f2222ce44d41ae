// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "i18n/language_choice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarnel::i18n {
namespace {

std::size_t NoForm(std::uint64_t) { return 0; }

// Catalogs of the window's languages; the choice looks at their codes alone.
std::vector<Catalog> CatalogsOf(std::vector<std::string_view> codes) {
    std::vector<Catalog> catalogs;
    for (const std::string_view code : codes) {
        catalogs.push_back({.code = code, .formCount = 1, .formFor = NoForm, .ids = {}, .firstText = {}, .texts = {}});
    }
    return catalogs;
}

const std::vector<Catalog> kAll =
    CatalogsOf({"zh_CN", "zh_TW", "ru", "pl", "de", "fr", "es", "it", "cs", "hu", "pt_BR", "ko", "ja"});

// Tags as GetUserPreferredUILanguages gives them, the first preferred first.
// https://learn.microsoft.com/windows/win32/intl/user-interface-language-management
TEST(ChooseLanguage, TakesTheFirstPreferredLanguageThatQuarnelHas) {
    const struct {
        std::vector<std::string> preferred;
        std::string_view code;
    } cases[] = {
        // The first one Quarnel has wins: what players with a language of
        // their own and a neighbour's second got as English.
        {{"uk-UA", "ru-RU"}, "ru"},
        {{"kk-KZ", "ru-RU", "en-US"}, "ru"},
        {{"be-BY", "ru-RU"}, "ru"},
        {{"ca-ES", "es-ES"}, "es"},
        {{"eu-ES", "es-ES"}, "es"},
        {{"gl-ES", "es-ES", "en-GB"}, "es"},
        {{"de-DE", "fr-FR"}, "de"},
        // English is a language Quarnel has: it ends the walk.
        {{"uk-UA", "en-US", "ru-RU"}, "en"},
        {{"en-GB", "de-DE"}, "en"},
        // The exact tag, then the language alone, before the next tag.
        {{"de-AT", "fr-FR"}, "de"},
        {{"fr-CA"}, "fr"},
        {{"es-MX"}, "es"},
        {{"pt-PT", "es-ES"}, "pt_BR"},
        {{"pt-BR"}, "pt_BR"},
        {{"ja-JP"}, "ja"},
        {{"ko-KR"}, "ko"},
        {{"PL-pl"}, "pl"},
        // Traditional Chinese where it is written or named by its script.
        {{"zh-TW"}, "zh_TW"},
        {{"zh-HK"}, "zh_TW"},
        {{"zh-MO"}, "zh_TW"},
        {{"zh-Hant"}, "zh_TW"},
        {{"zh-Hant-TW"}, "zh_TW"},
        {{"zh-CN"}, "zh_CN"},
        {{"zh-SG"}, "zh_CN"},
        {{"zh-Hans-HK"}, "zh_CN"},
        {{"zh"}, "zh_CN"},
        // Nothing Quarnel has: English.
        {{"uk-UA"}, "en"},
        {{"sv-SE", "nb-NO"}, "en"},
        {{}, "en"},
        {{"", "-", "de-"}, "de"},
    };
    for (const auto& c : cases) {
        std::string list;
        for (const std::string& tag : c.preferred) list += "\"" + tag + "\" ";
        EXPECT_EQ(ChooseLanguage(c.preferred, kAll).Code(), c.code) << list;
    }
}

TEST(ChooseLanguage, ALanguageWithoutItsCatalogIsPassedOver) {
    const std::vector<std::string> preferred = {"de-AT", "fr-FR"};
    EXPECT_EQ(ChooseLanguage(preferred, CatalogsOf({"fr"})).Code(), "fr");
    EXPECT_EQ(ChooseLanguage(preferred, CatalogsOf({"ru"})).Code(), "en");
}

}  // namespace
}  // namespace quarnel::i18n
