// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/elevated_modes.h"

#include <new>
#include <optional>

#include "app/elevated_process.h"
#include "app/removal.h"
#include "base/error.h"
#include "base/paths.h"
#include "maplist/mod_strings.h"
#include "platform/file.h"
#include "platform/whole_file.h"

namespace quarnel {
namespace {

// The title list's path in the folder, as a write names it.
std::string TitleListIn(const std::string& folder) {
    std::string target = folder;
    // The separator goes in only when missing, so "C:\Game" and "C:\Game\" give the same path. An
    // empty folder gives the bare file name, with no leading backslash.
    if (!target.empty() && !IsSeparator(target.back())) target += '\\';
    return target + std::string(kModStringsName);
}

// Every step works through the one held handle; the path in `target` serves only to give the
// listing its folder part.
int RemoveFromHeld(Platform& platform, FolderHandle folder, const std::string& target) {
    using State = RemovalItem::State;
    const std::string name(kModStringsName);
    // What these deletions return is not looked at: a leftover that stays does not change the exit
    // code.
    for (const std::string& leftover : ListedFolder(platform, folder, FolderPart(target)).LeftoversOf(name))
        platform.RemoveFileIn(folder, leftover, nullptr);
    const std::string list = ModStringsText();
    std::optional<ComparedFile> compared;
    State state = CompareToRun(platform, folder, name, reinterpret_cast<const std::uint8_t*>(list.data()),
                               list.size(), list.size(), compared);
    // `compared` is dereferenced only after a Removable result. The deletion's own state then
    // replaces it, so the mapping below serves both steps.
    if (state == State::Removable) state = DeleteIfUnchanged(platform, folder, name, &*compared);
    if (state == State::Removed) return kTitleListRemoved;
    if (state == State::InUse) return kSharingViolation;
    // Any state not named here or above, including a Removable that persists, ends as access
    // denied.
    return state == State::Differs || state == State::NotAFile || state == State::Link ? kTitleListKept
                                                                                      : kAccessDenied;
}

}  // namespace

int RemoveTitleListFrom(Platform& platform, const std::string& folder) {
    try {
        const HeldFolder held(platform, platform.OpenFolder(folder));
        if (!held.IsOpen()) return kPathNotFound;
        return RemoveFromHeld(platform, held.Handle(), TitleListIn(folder));
    } catch (const std::bad_alloc&) {
        return kNotEnoughMemory;
    }
}

int SaveTitleListInto(Platform& platform, const std::string& folder) {
    try {
        return TitleListExitCode(WriteModStrings(platform, TitleListIn(folder)));
    } catch (const std::bad_alloc&) {
        // Passed as NotCreated, the nonzero code comes through the mapping unchanged.
        return TitleListExitCode({.outcome = ModStringsWrite::Outcome::NotCreated, .code = kNotEnoughMemory});
    }
}

}  // namespace quarnel
