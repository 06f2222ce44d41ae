// A file that appears whole or not at all: every file the program writes
// (the entries' output files and mod.str) goes through here.
//
// Creating a file in place empties an older copy first, so a run that stops
// in the middle of a write (a full disk, a write error, the process killed)
// would leave a file cut short where a good one was. Instead the bytes go to
// a temporary file beside the target, which is then moved over the target in
// one step (Platform::MoveIntoPlace). Until that step the target is as it
// was; after it, it is the new file. On a failure the temporary file is
// deleted again.
//
// The folder may belong to someone else: the title list is written by a
// process with an administrator's rights into a folder that another user may
// have filled. So the temporary file is never reached through a name that
// was there before it:
// - its name holds a part that nobody can know before it is drawn, so no one
//   can have planted anything at it;
// - it is created new (Platform::CreateNew), and a name that is taken after
//   all, by a file, a folder or a link, is passed over for another draw;
// - from then on it is reached only through its handle: written, moved into
//   place and, on a failure, deleted.
// A process killed before it could delete its temporary file leaves it
// behind. The next write of the same target deletes what killed runs left
// for it (plain files only: a link there is neither followed nor deleted),
// so leftovers neither pile up nor stand in the way. It lists and deletes
// them in its folder held open, so that renaming or relinking folders
// meanwhile cannot turn a deletion onto a file elsewhere.
//
// Nothing is flushed to the disk: the promise holds for the program stopping
// at any moment, not for the machine losing power.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace quarnel {

// The temporary file for `target` with the draw `random`: the same folder,
// and the name with its first characters replaced by "~" and up to eight
// characters of `random` in base 32 (digits and a to v). Why this name:
//
// - Every character is ASCII. Wine cannot create a file whose name is
//   outside ASCII when its Unix locale is C, POSIX or one not installed, and
//   the name must be creatable wherever the target is.
// - No name of the game's archive has it: those are letters, digits, "_" and
//   "." (camp_s01\camp_s01.map, map.str, overrides.xml), none begins with
//   "~", and the renaming only ever puts "MAP_MP_COOP_" first. A hand-made
//   archive may hold such a name all the same, so the callers pass the paths
//   they write themselves, which are never taken for leftovers (`spared`).
// - Letter case cannot reach it: "~" has no case, and the drawn characters
//   are of one case, so no file system that ignores case takes one draw for
//   another.
// - It is never longer than the target, in UTF-16 units (Windows' path
//   limit) or in bytes (a POSIX file system's 255-byte name limit): the mark
//   and the drawn characters, one byte each, take the place of at least as
//   many units of the name (a name of n units gets at most n - 1 drawn
//   characters).
// - The name's rest stays, so the temporary files of a target can be told
//   from those of others (IsTemporaryNameFor).
//
// A target whose name is empty (a path that ends in a separator) cannot be a
// file, and has no temporary name: it comes back unchanged.
std::string TemporaryPathFor(const std::string& target, std::uint64_t random);

// Whether `name`, a name in the target's folder, is one that
// TemporaryPathFor gives `target` for some draw, or one that version 1.0.0
// gave it: the same with U+01C2 ("ǂ") as the mark, or that mark alone in
// place of the name's first two bytes or more. The name's rest is compared
// without regard to ASCII letter case.
bool IsTemporaryNameFor(std::string_view name, const std::string& target);

// The temporary files for `target` that are in `folder` now, its folder
// held, as names there: what killed runs left, since a run deletes its own.
// Neither the target itself nor a path of `spared` (by PathKey) is one,
// whatever its name.
std::vector<std::string> LeftoversFor(Platform& platform, FolderHandle folder, const std::string& target,
                                      const std::set<std::string>& spared = {});

class WholeFile {
public:
    WholeFile() = default;
    // Deletes the leftovers for `target` (LeftoversFor, sparing `spared`),
    // then creates its temporary file, shared as `share` says (as the target
    // would have been created). Raises CreateNew's failure; nothing is left
    // to delete then. A target whose name is empty fails as creating it in
    // place would.
    static WholeFile Create(Platform& platform, const std::string& target, ShareMode share,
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
    // Closes the temporary file and moves it over the target. Raises the
    // failure of either step (the temporary file is gone then): where the
    // target refuses to be replaced, the code that creating it would have
    // raised.
    void MoveIntoPlace();

private:
    void Discard() noexcept;

    Platform* platform_ = nullptr;
    std::string target_;
    ShareMode share_ = ShareMode::ReadWrite;
    FileHandle handle_ = kNoFile;  // the temporary file, until it is in place or deleted
};

// The whole write in one call: create, write `count` bytes, move into place.
// Each step raises its own failure.
void WriteWholeFile(Platform& platform, const std::string& target, const void* data, std::size_t count,
                    ShareMode share, const std::set<std::string>& spared = {});

}  // namespace quarnel
