// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The line a host shows under an error's message and the file it concerns:
// in plain words, what happened and what to do. Like an Error's own text it
// is a marked English text (base/translatable.h) and the arguments of its
// placeholders, so that the window shows it in the player's language and
// quarnel-extract prints it in English. It stands as written: the full-stop
// rule is the message's alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"

namespace quarnel {

struct Advice {
    const char* id;
    std::vector<std::string> arguments;

    // The English text, its arguments in place.
    std::string Text() const;
};

// A write that found no room: the file layer's short write, or the OS's
// full disk or quota.
bool IsDiskFull(const Error& error);

// The advice for the failures a player meets: access denied or a file held
// by another program, a full disk, a damaged or cut archive (an error whose
// path is `archivePath`, the archive the host read, or empty), a folder of
// the path that is missing. None for any other error.
std::optional<Advice> AdviceFor(const Error& error, const std::string& archivePath);

// The lines under a title list that could not be written: the maps are
// written without it, then what to do for the failure's code. `folder` is
// the list's folder as the host names it, for a write that was denied.
std::vector<Advice> TitleListAdvice(const Error& error, const std::string& folder);

// How much room the maps take in all, for a disk that filled up: the count
// of bytes in whole megabytes (10^6 bytes), rounded up.
Advice NeededSpace(std::uint64_t bytes);

}  // namespace quarnel
