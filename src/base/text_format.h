// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Messages with placeholders, their arguments already text. %s and %d take
// the next argument; %1$s and %2$d a given one, so that a translation may
// reorder them; %% is a percent sign. The letter only tells what the text
// shows (a number for %d), which the build's check of the translations keeps.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarnel {

// A piece of a message: plain text, or a placeholder and its argument.
struct FormatPart {
    static constexpr int kText = -1;
    // The text itself, or the placeholder as written ("%2$s").
    std::string_view text;
    // The argument's index from 0, or kText.
    int argument = kText;
    // 's' or 'd' for a placeholder.
    char type = 0;
};

// The message's pieces in order. A '%' that starts no placeholder above is
// plain text.
std::vector<FormatPart> SplitFormat(std::string_view format);

// The message with each placeholder replaced by its argument. A placeholder
// without an argument stays as written, so that the mistake shows.
std::string FormatText(std::string_view format, const std::vector<std::string>& arguments);

}  // namespace quarnel
