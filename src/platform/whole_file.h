// A file that appears whole or not at all: every file the program writes
// (the entries' output files and mod.str) goes through here.
//
// Creating a file in place empties an older copy first, so a run that stops
// in the middle of a write (a full disk, a write error, the process killed)
// would leave a file cut short where a good one was. Instead the bytes go to
// a temporary file beside the target, which is closed and then moved over
// the target in one step (Platform::Replace). Until that step the target is
// as it was; after it, it is the new file. On a failure the temporary file is
// removed again; a process killed before it could do so leaves its temporary
// file behind, and the next write of the same target replaces it, since the
// temporary name follows from the target's alone.
//
// Nothing is flushed to the disk: the promise holds for the program stopping
// at any moment, not for the machine losing power.
#pragma once

#include <cstddef>
#include <string>

#include "platform/file.h"
#include "platform/platform.h"

namespace quarnel {

// Where the bytes for `target` are written first: the same folder, the name
// with its first characters replaced by U+01C2 LATIN LETTER ALVEOLAR CLICK
// ("ǂ"), in UTF-8 the two bytes C7 82. Why this name:
//
// - No entry can produce it. Entry names are bytes in an ANSI code page (the
//   system's on Windows, Windows-1252 in quarnel-extract), which the reader
//   converts to UTF-8. None of Windows' ANSI code pages (874, 932, 936, 949,
//   950, 1250 to 1258) decodes any byte or byte pair to U+01C2, so no output
//   path holds it, except where the maps folder's own text does, and that
//   text comes before the name. The other candidate, "camp_" (which the
//   renaming removes after every backslash), falls short twice: a component
//   after a forward slash keeps it ("a/camp_x"), and so does a name written
//   into the current folder without any separator.
// - Letter case cannot reach it: U+01C2 has no upper or lower case form and
//   is no case form of any other character, so no file system that ignores
//   case takes another name for it.
// - It is never longer than the target. The mark is one UTF-16 unit and two
//   bytes, and replaces at least one whole character of at least two bytes
//   (two characters where the first is ASCII), so a temporary path fails the
//   259-unit limit, or a file system's 255-byte name limit, only where its
//   target fails it too. The one exception is a name of one ASCII character,
//   one byte longer in UTF-8 and the same in UTF-16 units.
// - It follows from the target alone: a temporary file that a killed run
//   left behind is replaced by the next run that writes the same target.
//   Names that differ only in their first characters share a temporary name,
//   which does no harm, since one file is written at a time.
std::string TemporaryPathFor(const std::string& target);

class WholeFile {
public:
    WholeFile() = default;
    // Creates the temporary file for `target`, shared as `share` says (as
    // the target would have been created). Raises Create's failure; nothing
    // is left to remove then.
    static WholeFile Create(Platform& platform, const std::string& target, ShareMode share);

    // A WholeFile that goes away before MoveIntoPlace succeeded closes its
    // temporary file without a word and removes it: the target stays as it
    // was, and the failure on its way is the one reported.
    ~WholeFile() { Discard(); }
    WholeFile(WholeFile&& other) noexcept;
    WholeFile& operator=(WholeFile&& other) noexcept;
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    void Write(const void* data, std::size_t count) { file_.Write(data, count); }
    // Closes the temporary file; raises Close's failure.
    void Close() { file_.Close(); }
    // Moves the closed temporary file over the target. Raises Replace's
    // failure: where the target refuses to be replaced, the code that
    // creating it would have raised.
    void MoveIntoPlace();

private:
    void Discard() noexcept;

    Platform* platform_ = nullptr;
    std::string target_;
    std::string temporary_;
    ShareMode share_ = ShareMode::ReadWrite;
    File file_;
    bool pending_ = false;  // the temporary file is ours and not yet in place
};

// The whole write in one call: create, write `count` bytes, close, move into
// place. Each step raises its own failure.
void WriteWholeFile(Platform& platform, const std::string& target, const void* data, std::size_t count,
                    ShareMode share);

}  // namespace quarnel
