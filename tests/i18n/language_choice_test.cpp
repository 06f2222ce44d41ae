// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "i18n/language_choice.h"

#include <gtest/gtest.h>

#include <cstdint>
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

// LANGIDs: https://learn.microsoft.com/windows/win32/intl/language-identifier-constants-and-strings
TEST(ChooseLanguage, TheExactLanguageFirstThenTheLanguageAloneThenEnglish) {
    const std::vector<Catalog> all = CatalogsOf(
        {"zh_CN", "zh_TW", "ru", "pl", "de", "fr", "es", "it", "cs", "hu", "pt_BR", "ko", "ja"});
    const struct {
        std::uint16_t langId;
        const char* name;
        std::string_view code;
    } cases[] = {
        {0x0404, "zh-TW", "zh_TW"},
        {0x0C04, "zh-HK", "zh_TW"},
        {0x1404, "zh-MO", "zh_TW"},
        {0x7C04, "zh-Hant", "zh_TW"},
        {0x0804, "zh-CN", "zh_CN"},
        {0x1004, "zh-SG", "zh_CN"},
        {0x0004, "zh-Hans", "zh_CN"},
        {0x0419, "ru-RU", "ru"},
        {0x0415, "pl-PL", "pl"},
        {0x0407, "de-DE", "de"},
        {0x0C07, "de-AT", "de"},
        {0x0807, "de-CH", "de"},
        {0x0007, "de, no region", "de"},
        {0x040C, "fr-FR", "fr"},
        {0x0C0C, "fr-CA", "fr"},
        {0x0C0A, "es-ES", "es"},
        {0x080A, "es-MX", "es"},
        {0x0410, "it-IT", "it"},
        {0x0405, "cs-CZ", "cs"},
        {0x040E, "hu-HU", "hu"},
        {0x0416, "pt-BR", "pt_BR"},
        {0x0816, "pt-PT", "pt_BR"},
        {0x0412, "ko-KR", "ko"},
        {0x0411, "ja-JP", "ja"},
        {0x0409, "en-US", "en"},
        {0x0809, "en-GB", "en"},
        {0x041D, "sv-SE", "en"},
        {0x0422, "uk-UA", "en"},
        {0x0400, "the user's default, no language", "en"},
        {0x0000, "neutral", "en"},
    };
    for (const auto& c : cases) EXPECT_EQ(ChooseLanguage(c.langId, all).Code(), c.code) << c.name;
}

TEST(ChooseLanguage, ALanguageWithoutItsCatalogIsEnglish) {
    EXPECT_EQ(ChooseLanguage(0x0C07, CatalogsOf({"fr"})).Code(), "en");
    EXPECT_EQ(ChooseLanguage(0x0C07, {}).Code(), "en");
    EXPECT_TRUE(ChooseLanguage(0x0C07, {}).IsEnglish());
}

}  // namespace
}  // namespace quarnel::i18n
