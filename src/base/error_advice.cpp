// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/error_advice.h"

#include <utility>

#include "base/text_format.h"
#include "base/translatable.h"

namespace quarnel {

std::string Advice::Text() const { return FormatText(id, arguments); }

bool IsDiskFull(const Error& error) { return error.IoCode() == kIoDiskFull || error.IoCode() == kNoSpaceOnDisk; }

std::optional<Advice> AdviceFor(const Error& error, const std::string& archivePath) {
    const int code = error.IoCode();
    // A read past the end or beyond any reachable position, or an entry that
    // asks for more memory than there is, comes of the archive's own bytes.
    if (!archivePath.empty() && error.Path() == archivePath &&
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

std::vector<Advice> TitleListAdvice(const Error& error, const std::string& folder) {
    // Translators: Under the message that mod.str cannot be created or written.
    std::vector<Advice> lines{{N_("The maps are written, but the title list mod.str is missing: the game would list "
                                  "the maps under their file names."),
                               {}}};
    switch (error.IoCode()) {
    case kCancelled:
        // Translators: Follows "The maps are written, but the title list...": Windows' prompt for an
        // administrator's consent (user account control) was answered No. "Yes" is the prompt's button.
        lines.push_back({N_("Windows asked for an administrator's consent to write it, and it was declined. Run "
                            "Quarnel again and choose Yes."),
                         {}});
        break;
    case kAccessDenied:
        // Translators: Follows "The maps are written, but the title list...". %s is a folder.
        lines.push_back({N_("Make the folder %s writable for the user who plays the game, then try again."), {folder}});
        break;
    default:
        if (std::optional<Advice> advice = AdviceFor(error, {})) lines.push_back(std::move(*advice));
    }
    return lines;
}

Advice NeededSpace(std::uint64_t bytes) {
    constexpr std::uint64_t kMegabyte = 1000 * 1000;
    // Translators: Follows "The disk is full...". %d is a whole number of megabytes.
    return Advice{N_("The maps take %d MB on that disk in all."),
                  {std::to_string(bytes / kMegabyte + (bytes % kMegabyte != 0 ? 1 : 0))}};
}

}  // namespace quarnel
