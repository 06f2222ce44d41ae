// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/error_advice.h"

#include "base/text_format.h"
#include "base/translatable.h"

namespace quarnel {

std::string Advice::Text() const { return FormatText(id, arguments); }

bool IsDiskFull(const Error& error) { return error.IoCode() == kIoDiskFull || error.IoCode() == kNoSpaceOnDisk; }

std::optional<Advice> AdviceFor(const Error& error, Concerns concerns) {
    const int code = error.IoCode();
    // A read past the end or beyond any reachable position, or an entry that
    // asks for more memory than there is, comes of the archive's own bytes.
    if (concerns == Concerns::Archive &&
        (!error.IsIoFailure() || code == kIoReadBeyondEnd || code == kIoNegativeSeek)) {
        // Translators: Under an error's message and path. The quoted words are
        // Steam's menu entry, as Steam names it in your language.
        return Advice{N_("The archive is damaged or cut short. Repair the game with its launcher (Steam: \"Verify "
                         "integrity of game files\"), then try again."),
                      {}};
    }
    if (IsDiskFull(error)) {
        // Translators: Under an error's message and path.
        return Advice{N_("The disk is full. Free some space on it, then try again."), {}};
    }
    switch (code) {
    case kAccessDenied:
    case kSharingViolation:
        // Translators: Under an error's message and path.
        return Advice{N_("Another program may hold the file, or the folder may be protected. Close the game and its "
                         "tools, or choose a folder you may write to, then try again."),
                      {}};
    case kPathNotFound:
        // Translators: Under an error's message and path.
        return Advice{N_("A folder of this path does not exist. Check the path, or start the game once so that it "
                         "makes its folders."),
                      {}};
    default: return std::nullopt;
    }
}

Advice NeededSpace(std::uint64_t bytes) {
    constexpr std::uint64_t kMegabyte = 1000 * 1000;
    // Translators: Follows "The disk is full...". %d is a whole number of megabytes.
    return Advice{N_("The maps take %d MB on that disk in all."),
                  {std::to_string(bytes / kMegabyte + (bytes % kMegabyte != 0 ? 1 : 0))}};
}

}  // namespace quarnel
