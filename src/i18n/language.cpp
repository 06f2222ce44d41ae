// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "i18n/language.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "base/error.h"
#include "base/text_format.h"

namespace quarnel::i18n {
namespace {

// What ends a sentence, in the scripts of the translations.
constexpr std::array<std::string_view, 7> kSentenceEnds = {".", "!", "?", "\u3002", "\uFF01", "\uFF1F", "\uFF0E"};
// The full stops that Windows' own texts end in (FormatMessage): Latin, and
// the ideographic one of Chinese and Japanese.
constexpr std::array<std::string_view, 3> kFullStops = {".", "\u3002", "\uFF0E"};

// The one of `ends` that the text ends in, or an empty view.
std::string_view EndingIn(std::string_view text, std::span<const std::string_view> ends) {
    for (const std::string_view end : ends) {
        if (text.ends_with(end)) return end;
    }
    return {};
}

bool OnlySentenceEnds(std::string_view text) {
    if (text.empty()) return false;
    while (!text.empty()) {
        const std::string_view end = EndingIn(text, kSentenceEnds);
        if (end.empty()) return false;
        text.remove_suffix(end.size());
    }
    return true;
}

// The text without the line breaks, spaces and full stops at its end.
std::string_view WithoutFullStop(std::string_view text) {
    for (;;) {
        if (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') {
            text.remove_suffix(1);
            continue;
        }
        const std::string_view stop = EndingIn(text, kFullStops);
        if (stop.empty()) return text;
        text.remove_suffix(stop.size());
    }
}

// FormatText, but the argument that stands right before the sentence's own
// end gives up its full stop.
std::string FormatSentence(std::string_view format, const std::vector<std::string>& arguments) {
    const std::vector<FormatPart> parts = SplitFormat(format);
    std::size_t last = parts.size();
    std::string tail;
    for (std::size_t i = parts.size(); i-- > 0;) {
        if (parts[i].argument != FormatPart::kText) {
            last = i;
            break;
        }
        tail.insert(0, parts[i].text);
    }
    const bool trimLast = last < parts.size() && OnlySentenceEnds(tail);
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const FormatPart& part = parts[i];
        const auto index = static_cast<std::size_t>(part.argument);
        if (part.argument == FormatPart::kText || index >= arguments.size()) {
            text += part.text;
        } else {
            text += i == last && trimLast ? WithoutFullStop(arguments[index]) : std::string_view(arguments[index]);
        }
    }
    return text;
}

}  // namespace

std::string_view Language::Code() const { return catalog_ == nullptr ? std::string_view("en") : catalog_->code; }

std::span<const std::string_view> Language::Find(std::string_view id) const {
    if (catalog_ == nullptr) return {};
    const auto ids = catalog_->ids;
    const auto it = std::lower_bound(ids.begin(), ids.end(), id,
                                     [](const MessageId& message, std::string_view key) { return message.id < key; });
    if (it == ids.end() || it->id != id) return {};
    const std::size_t count = it->plural.empty() ? 1 : catalog_->formCount;
    return catalog_->texts.subspan(catalog_->firstText[static_cast<std::size_t>(it - ids.begin())], count);
}

std::string_view Language::Text(std::string_view id) const {
    const auto found = Find(id);
    return found.empty() ? id : found.front();
}

std::string_view Language::Plural(PluralText text, std::uint64_t count) const {
    const auto forms = Find(text.singular);
    if (forms.empty()) return count == 1 ? text.singular : text.plural;
    // The build checked the rule's forms; a count beyond its checks still
    // gets one of them.
    return forms[std::min(catalog_->formFor(count), forms.size() - 1)];
}

std::string Language::Format(std::string_view id, const std::vector<std::string>& arguments) const {
    return FormatText(Text(id), arguments);
}

std::string Language::Format(PluralText text, std::uint64_t count, const std::vector<std::string>& arguments) const {
    return FormatText(Plural(text, count), arguments);
}

std::string Language::ErrorText(std::string_view id, const std::vector<std::string>& arguments) const {
    const auto found = Find(id);
    if (found.empty()) return WithFullStop(FormatText(id, arguments));
    return FormatSentence(found.front(), arguments);
}

std::string Language::ErrorBoxText(const Error& error, const std::vector<Advice>& advice) const {
    std::string text = ErrorText(error.Id(), error.Arguments());
    if (!error.Path().empty() && error.Message().find(error.Path()) == std::string::npos) text += "\n" + error.Path();
    for (const Advice& line : advice) text += "\n\n" + Format(line.id, line.arguments);
    return text;
}

}  // namespace quarnel::i18n
