// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "i18n/language_choice.h"

#include <optional>
#include <string_view>

#include "base/paths.h"

namespace quarnel::i18n {
namespace {

struct Alias {
    std::string_view tag;
    std::string_view code;  // empty: English
};

// Tags that name a catalog other than by its own code (pt-BR, zh-CN): the
// language alone, Traditional Chinese where it is written (Taiwan, Hong Kong,
// Macao) or named by its script, and English.
constexpr Alias kAliases[] = {
    {"zh", "zh_CN"}, {"zh-TW", "zh_TW"}, {"zh-HK", "zh_TW"}, {"zh-MO", "zh_TW"},
    {"zh-Hant", "zh_TW"}, {"pt", "pt_BR"}, {"en", ""},
};

// A catalog's code as a tag: "pt_BR" is "pt-BR".
bool NamesCatalog(std::string_view tag, std::string_view code) {
    if (tag.size() != code.size()) return false;
    for (std::size_t i = 0; i < tag.size(); ++i) {
        if (AsciiLower(tag[i]) != AsciiLower(code[i] == '_' ? '-' : code[i])) return false;
    }
    return true;
}

// The language that exactly this tag names, English included; nothing when
// Quarnel has none of that name.
std::optional<Language> Named(std::string_view tag, std::span<const Catalog> catalogs) {
    std::string_view code;
    for (const Alias& alias : kAliases) {
        if (EqualsIgnoringAsciiCase(alias.tag, tag)) {
            if (alias.code.empty()) return Language();
            code = alias.code;
        }
    }
    for (const Catalog& catalog : catalogs) {
        if (code.empty() ? NamesCatalog(tag, catalog.code) : catalog.code == code) return Language(catalog);
    }
    return std::nullopt;
}

}  // namespace

Language ChooseLanguage(std::span<const std::string> preferred, std::span<const Catalog> catalogs) {
    for (const std::string& tag : preferred) {
        for (std::string_view shorter = tag; !shorter.empty();) {
            if (const auto language = Named(shorter, catalogs)) return *language;
            const std::size_t cut = shorter.rfind('-');
            shorter = shorter.substr(0, cut == std::string_view::npos ? 0 : cut);
        }
    }
    return Language();
}

Language ChooseLanguage(std::span<const std::string> preferred) { return ChooseLanguage(preferred, EmbeddedCatalogs()); }

}  // namespace quarnel::i18n
