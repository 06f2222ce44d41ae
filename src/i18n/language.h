// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The language the window speaks: every marked text (base/translatable.h)
// in the player's language, or in English as the program writes it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error_advice.h"
#include "base/translatable.h"
#include "i18n/catalog.h"

namespace quarnel::i18n {

class Language {
public:
    // English: every text is its id, byte for byte.
    Language() = default;
    explicit Language(const Catalog& catalog) : catalog_(&catalog) {}

    // "en", or the catalog's code ("de", "zh_CN").
    std::string_view Code() const;

    // The translation of a marked text; the text itself in English, and for
    // a text the catalog lacks.
    std::string_view Text(std::string_view id) const;
    // The form for a count: in English the singular for 1, the plural for
    // any other count.
    std::string_view Plural(PluralText text, std::uint64_t count) const;

    // Text() or Plural() with the arguments in place (base/text_format.h).
    std::string Format(std::string_view id, const std::vector<std::string>& arguments) const;
    std::string Format(PluralText text, std::uint64_t count, const std::vector<std::string>& arguments) const;

    // The error box's text for a message. English keeps the program's
    // full-stop rule (WithFullStop). A translation ends in its own
    // punctuation, and a text given as the argument before that punctuation,
    // such as the reason Windows gives, loses its own full stop there.
    std::string ErrorText(std::string_view id, const std::vector<std::string>& arguments) const;
    // The whole error box: the message's ErrorText; the file or folder it
    // concerns on a line of its own, unless the message names it; then each
    // line of advice as it is written, after an empty line.
    std::string ErrorBoxText(const Error& error, const std::vector<Advice>& advice) const;

private:
    // The catalog's texts for an id: one, or one per plural form; none
    // in English or where the catalog lacks the id.
    std::span<const std::string_view> Find(std::string_view id) const;

    const Catalog* catalog_ = nullptr;
};

}  // namespace quarnel::i18n
