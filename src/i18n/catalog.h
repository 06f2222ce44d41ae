// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The translations as the build embeds them: one catalog for each
// po/<code>.po that msgfmt compiles (docs/languages.md).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace quarnel::i18n {

// A text the program marks (N_ or NP_), as the English id of its
// translations; `plural` is empty for a text without a count.
struct MessageId {
    std::string_view id;
    std::string_view plural;
};

// One language's translations of every marked text.
struct Catalog {
    // The PO file's name: "de", "zh_CN".
    std::string_view code;
    // The forms of a text with a count, and the form for a count, as the
    // file's Plural-Forms header gives them.
    std::size_t formCount;
    std::size_t (*formFor)(std::uint64_t count);
    // Sorted by id, byte by byte; the same list in every catalog.
    std::span<const MessageId> ids;
    // Each id's first text: one for a plain text, formCount for a plural.
    std::span<const std::uint32_t> firstText;
    std::span<const std::string_view> texts;
};

// The catalogs built into the program, one per PO file.
std::span<const Catalog> EmbeddedCatalogs();

}  // namespace quarnel::i18n
