// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// A file that appears whole or not at all: every file the program writes goes
// to a temporary file beside its target, in the target's folder held open,
// which is then moved over the target in one step (Platform::MoveIntoPlaceIn).
//
// The folder may be someone else's (the elevated copy writes the title list into
// the game's folder), so the temporary file is never reached through a name that
// was there before it: its name holds a random draw, it is created new, and
// from then on only its handle is used. Leftovers of killed runs are deleted
// in the folder held open, never through a link. docs/hostile-archives.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace quarnel {

// The temporary file for `target` with the draw `random`: the same folder,
// the name's first characters replaced by "~" and up to eight base-32
// characters (0-9, a-v) of `random`. ASCII (Wine under a C locale creates no
// other names), of one letter case, in no name of the game's archive, and
// never longer than the target in UTF-16 units or in bytes; the name's rest
// stays, so IsTemporaryNameFor can tell whose it is. A target whose name is
// empty comes back unchanged.
std::string TemporaryPathFor(const std::string& target, std::uint64_t random);

// Whether `name`, a name in the target's folder, is one that
// TemporaryPathFor gives `target` for some draw, or one that version 1.0.0
// gave it: the same with U+01C2 ("ǂ") as the mark, or that mark alone in
// place of the name's first two bytes or more. The name's rest is compared
// without regard to ASCII letter case.
bool IsTemporaryNameFor(std::string_view name, const std::string& target);

// A held folder's names, listed once and then kept up to date with what the
// program creates there, so that a name is matched through an index rather
// than by listing the folder again. It does not own the handle.
class ListedFolder {
public:
    // Lists `folder`, whose path as the program spells it is `path` (empty,
    // or ending in a separator).
    ListedFolder(Platform& platform, FolderHandle folder, std::string path);

    FolderHandle Handle() const { return handle_; }
    const std::string& Path() const { return path_; }
    // The name that `name` leads to as Windows and Wine find names
    // (MatchingName): itself, else the smallest that matches it ignoring
    // ASCII case; "" for none.
    std::string Find(std::string_view name) const;
    void Add(const std::string& name);
    std::vector<std::string> Names() const;
    // The temporary files for the name `target` here, as names: what killed
    // runs left, since a run deletes its own. Neither the target itself nor a
    // path of `spared` (by PathKey) is one, whatever its name.
    std::vector<std::string> LeftoversOf(const std::string& target, const std::set<std::string>& spared = {}) const;

private:
    FolderHandle handle_;
    std::string path_;
    std::map<std::string, std::set<std::string>> byKey_;  // the names by their ASCII upper case
    // The names a temporary name could be, by what they keep of their target's
    // name, for each mark and count of drawn characters they may hold.
    std::multimap<std::string, std::string> byRest_;
};

class WholeFile {
public:
    WholeFile() = default;
    // Deletes the leftovers for the name `target` in `folder` (LeftoversOf,
    // sparing `spared`), then creates its temporary file there, shared as
    // `share` says (as the target would have been created). Raises
    // CreateNewIn's failure; nothing is left to delete then. The folder
    // outlives the file.
    static WholeFile Create(Platform& platform, ListedFolder& folder, const std::string& target, ShareMode share,
                            const std::set<std::string>& spared = {});

    // A WholeFile that goes away before MoveIntoPlace deletes its temporary
    // file without a word: the target stays as it was, and the failure on its
    // way is the one reported.
    ~WholeFile() { Discard(); }
    WholeFile(WholeFile&& other) noexcept;
    WholeFile& operator=(WholeFile&& other) noexcept;
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    void Write(const void* data, std::size_t count) { platform_->Write(handle_, data, count); }
    // Zeros behind what was written, up to `size` bytes, without holding them.
    void SetSize(std::uint64_t size) { platform_->SetSize(handle_, size); }
    // Closes the temporary file and moves it over the target, in the spelling
    // the folder has for it. Raises the failure of either step (the temporary
    // file is gone then): where the target refuses to be replaced, the code
    // that creating it would have raised.
    void MoveIntoPlace();

private:
    void Discard() noexcept;

    Platform* platform_ = nullptr;
    ListedFolder* folder_ = nullptr;
    std::string target_;
    ShareMode share_ = ShareMode::ReadWrite;
    FileHandle handle_ = kNoFile;  // the temporary file, until it is in place or deleted
};

}  // namespace quarnel
