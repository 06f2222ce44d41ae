// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogs as the build embeds them: the program's (po/) and the
// fixture's (tests/i18n/po/), which the same generator makes.
#include "i18n/catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/text_format.h"
#include "i18n/fixture_catalogs.h"
#include "i18n/language_choice.h"

namespace quarnel::i18n {
namespace {

// The languages the window speaks besides English.
constexpr std::string_view kLanguages[] = {"zh_CN", "zh_TW", "ru", "pl", "de",    "fr", "es",
                                           "it",    "cs",    "hu", "ko", "pt_BR", "ja"};

// Each language's forms for a few counts, as its grammar has them.
struct PluralRule {
    std::string_view code;
    std::size_t formCount;
    std::vector<std::pair<std::uint64_t, std::size_t>> formOfCount;
};

const std::vector<std::pair<std::uint64_t, std::size_t>> kOneForm = {{0, 0}, {1, 0}, {2, 0}, {5, 0}, {101, 0}};
const std::vector<std::pair<std::uint64_t, std::size_t>> kOneIsSingular = {{0, 1}, {1, 0}, {2, 1}, {5, 1}, {21, 1}};
const std::vector<std::pair<std::uint64_t, std::size_t>> kZeroAndOneAreSingular = {{0, 0}, {1, 0}, {2, 1}, {5, 1}};

const PluralRule kPluralRules[] = {
    {"ru", 3, {{1, 0}, {2, 1}, {5, 2}, {11, 2}, {21, 0}, {22, 1}, {25, 2}, {101, 0}, {111, 2}}},
    {"pl", 3, {{1, 0}, {2, 1}, {5, 2}, {11, 2}, {21, 2}, {22, 1}, {25, 2}, {101, 2}, {111, 2}}},
    {"cs", 3, {{1, 0}, {2, 1}, {5, 2}, {11, 2}, {21, 2}, {22, 2}, {25, 2}, {101, 2}, {111, 2}}},
    {"zh_CN", 1, kOneForm},
    {"zh_TW", 1, kOneForm},
    {"ja", 1, kOneForm},
    {"ko", 1, kOneForm},
    {"fr", 2, kZeroAndOneAreSingular},
    {"pt_BR", 2, kZeroAndOneAreSingular},
    {"de", 2, kOneIsSingular},
    {"es", 2, kOneIsSingular},
    {"it", 2, kOneIsSingular},
    {"hu", 2, kOneIsSingular},
};

const Catalog* Find(std::span<const Catalog> catalogs, std::string_view code) {
    const auto it = std::find_if(catalogs.begin(), catalogs.end(), [code](const Catalog& c) { return c.code == code; });
    return it == catalogs.end() ? nullptr : &*it;
}

// The arguments a text shows and what each shows, whatever their order.
std::set<std::pair<int, char>> Placeholders(std::string_view text) {
    std::set<std::pair<int, char>> found;
    for (const FormatPart& part : SplitFormat(text)) {
        if (part.argument != FormatPart::kText) found.insert({part.argument, part.type});
    }
    return found;
}

// Every marked text has its texts, none empty, each with the English one's
// placeholders; the ids are sorted for the lookup.
void ExpectEveryTextWhole(std::span<const Catalog> catalogs) {
    for (const Catalog& catalog : catalogs) {
        SCOPED_TRACE(std::string(catalog.code));
        ASSERT_EQ(catalog.firstText.size(), catalog.ids.size());
        std::size_t next = 0;
        for (std::size_t i = 0; i < catalog.ids.size(); ++i) {
            const MessageId& id = catalog.ids[i];
            if (i > 0) {
                EXPECT_LT(catalog.ids[i - 1].id, id.id);
            }
            const std::size_t count = id.plural.empty() ? 1 : catalog.formCount;
            ASSERT_EQ(catalog.firstText[i], next) << id.id;
            ASSERT_LE(next + count, catalog.texts.size()) << id.id;
            const std::string_view english = id.plural.empty() ? id.id : id.plural;
            for (std::size_t form = 0; form < count; ++form) {
                const std::string_view text = catalog.texts[next + form];
                EXPECT_FALSE(text.empty()) << id.id;
                EXPECT_EQ(Placeholders(text), Placeholders(english)) << id.id << " -> " << text;
            }
            next += count;
        }
        EXPECT_EQ(next, catalog.texts.size());
    }
}

void ExpectPluralRules(std::span<const Catalog> catalogs) {
    for (const Catalog& catalog : catalogs) {
        const auto rule = std::find_if(std::begin(kPluralRules), std::end(kPluralRules),
                                       [&](const PluralRule& r) { return r.code == catalog.code; });
        if (rule == std::end(kPluralRules)) {
            ADD_FAILURE() << catalog.code << " has no plural rule in this table";
            continue;
        }
        EXPECT_EQ(catalog.formCount, rule->formCount) << catalog.code;
        for (const auto& [count, form] : rule->formOfCount) {
            EXPECT_EQ(catalog.formFor(count), form) << catalog.code << " " << count;
        }
    }
}

TEST(EmbeddedCatalogs, HoldEveryLanguageOfTheWindow) {
    for (const std::string_view code : kLanguages) EXPECT_NE(Find(EmbeddedCatalogs(), code), nullptr) << code;
}

TEST(EmbeddedCatalogs, HoldEveryMarkedTextWithTheEnglishPlaceholders) { ExpectEveryTextWhole(EmbeddedCatalogs()); }

TEST(EmbeddedCatalogs, TakeThePluralFormOfEachCountFromTheLanguagesRule) { ExpectPluralRules(EmbeddedCatalogs()); }

// A PO file that no language tag leads to would never show: its own code,
// written as a tag, must.
TEST(EmbeddedCatalogs, EachIsTheChoiceOfItsOwnLanguageTag) {
    for (const Catalog& catalog : EmbeddedCatalogs()) {
        std::string tag(catalog.code);
        std::replace(tag.begin(), tag.end(), '_', '-');
        EXPECT_EQ(ChooseLanguage(std::vector<std::string>{tag}).Code(), catalog.code) << tag;
    }
}

TEST(FixtureCatalogs, HoldEveryMarkedTextWithTheEnglishPlaceholders) { ExpectEveryTextWhole(test::FixtureCatalogs()); }

TEST(FixtureCatalogs, TakeThePluralFormOfEachCountFromTheLanguagesRule) {
    ExpectPluralRules(test::FixtureCatalogs());
}

}  // namespace
}  // namespace quarnel::i18n
