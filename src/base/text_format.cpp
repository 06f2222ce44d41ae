// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/text_format.h"

#include <cstddef>

namespace quarnel {
namespace {

// Cuts a message into runs of plain text and placeholders, then joins them again with the
// arguments put in. SplitFormat does the parsing, and its parts are views into the caller's
// format, so that text must outlive them. FormatText walks the parts and looks up each argument by
// its index.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsType(char c) { return c == 's' || c == 'd'; }

void AddText(std::vector<FormatPart>& parts, std::string_view format, std::size_t begin, std::size_t end) {
    if (begin < end) parts.push_back({.text = format.substr(begin, end - begin)});
}

}  // namespace

std::vector<FormatPart> SplitFormat(std::string_view format) {
    std::vector<FormatPart> parts;
    int next = 0;
    std::size_t textBegin = 0;
    std::size_t i = 0;
    while (i < format.size()) {
        // A '%' at the very end has no letter after it and stays text; the test also keeps the
        // read of format[i + 1] in range.
        if (format[i] != '%' || i + 1 == format.size()) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        const char c = format[i + 1];
        if (c == '%') {
            // The text goes on to the first '%'; the second is left out.
            AddText(parts, format, textBegin, start + 1);
            textBegin = i = start + 2;
            continue;
        }
        if (IsType(c)) {
            AddText(parts, format, textBegin, start);
            parts.push_back({.text = format.substr(start, 2), .argument = next++, .type = c});
            textBegin = i = start + 2;
            continue;
        }
        // %N$s: N from 1, with no leading zero.
        std::size_t j = i + 1;
        // The bound stops the loop before the number can overflow: "%1000$s" reaches 1000, fails
        // the test below and stays text.
        long number = 0;
        while (j < format.size() && IsDigit(format[j]) && number < 1000) number = number * 10 + (format[j++] - '0');
        const bool positional = j > i + 1 && format[i + 1] != '0' && number < 1000 && j + 1 < format.size() &&
                                format[j] == '$' && IsType(format[j + 1]);
        if (!positional) {
            // Steps over the '%' alone, so what follows is scanned again: "%5%d" gives the text
            // "%5" and then the placeholder "%d".
            ++i;
            continue;
        }
        AddText(parts, format, textBegin, start);
        // "%2$s" gives index 1 and leaves `next` alone, so a later plain "%s" still takes argument
        // 0.
        parts.push_back({.text = format.substr(start, j + 2 - start),
                         .argument = static_cast<int>(number - 1),
                         .type = format[j + 1]});
        textBegin = i = j + 2;
    }
    AddText(parts, format, textBegin, format.size());
    return parts;
}

std::string FormatText(std::string_view format, const std::vector<std::string>& arguments) {
    std::string text;
    text.reserve(format.size());
    for (const FormatPart& part : SplitFormat(format)) {
        const bool given = part.argument != FormatPart::kText && static_cast<std::size_t>(part.argument) < arguments.size();
        // An argument goes in as it is and is not parsed again, so a '%' inside it stays a '%'.
        text += given ? std::string_view(arguments[static_cast<std::size_t>(part.argument)]) : part.text;
    }
    return text;
}

}  // namespace quarnel
