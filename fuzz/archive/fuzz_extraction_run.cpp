// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The whole extraction run on arbitrary archive bytes, over the in-memory
// platform, and then the removal over the same archive and maps folder.
// Besides not crashing, every run must keep its writes (temporary files and
// the files moved into place) inside the maps folder, the title list beside
// the archive aside, whatever the current folder holds; never reach a path
// through "..", or through a name Windows would rewrite or take for a
// device; and give back every page buffer, those kept between entries too,
// also when it fails. The removal must take back what the run wrote: after a
// run that ended well the folders hold what they held before it; after any
// run, the files planted beforehand that the run did not replace are
// untouched, nothing outside the maps folder and the title list changes, and
// whatever the run left and the removal keeps is listed with its reason.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/removal.h"
#include "archive/extraction_run.h"
#include "base/error.h"
#include "base/paths.h"
#include "base/unicode.h"
#include "platform/memory_platform.h"
#include "platform/whole_file.h"
#include "support/recording_host.h"

namespace {

using quarnel::test::RecordingHost;

constexpr char kArchivePath[] = "C:\\game\\Data\\MapsCampaign.big";
constexpr char kTitleListPath[] = "C:\\game\\Data\\mod.str";
constexpr char kMapsFolder[] = "C:\\Maps\\";

[[noreturn]] void Violation(const char* what, const std::string& path) {
    std::fprintf(stderr, "property violated: %s: \"%s\"\n", what, path.c_str());
    std::abort();
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const auto a = static_cast<unsigned char>(text[i]);
        const auto b = static_cast<unsigned char>(prefix[i]);
        if (std::toupper(a) != std::toupper(b)) return false;
    }
    return true;
}

bool HasDotDotComponent(std::string_view path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

// A component that Windows would write under another name (its dots and
// spaces at the end dropped) or open as a device (CON, NUL.map, com1.txt).
bool HasComponentWindowsRewrites(std::string_view path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view component = path.substr(start, end - start);
        if (!component.empty() && (component.back() == '.' || component.back() == ' ')) return true;
        const std::string_view base = component.substr(0, component.find('.'));
        for (const char* device : {"CON", "PRN", "AUX", "NUL"})
            if (base.size() == 3 && StartsWithNoCase(base, device)) return true;
        if (base.size() == 4 && (StartsWithNoCase(base, "COM") || StartsWithNoCase(base, "LPT")) && base[3] >= '1' &&
            base[3] <= '9')
            return true;
        start = end + 1;
    }
    return false;
}

// The title list, or a temporary file beside it that is its own.
bool IsTitleListOrItsTemporaryFile(const std::string& path) {
    const std::string folder = quarnel::FolderPart(kTitleListPath);
    if (!StartsWithNoCase(path, folder)) return false;
    const std::string name = path.substr(folder.size());
    return quarnel::EqualsIgnoringAsciiCase(name, "mod.str") || quarnel::IsTemporaryNameFor(name, kTitleListPath);
}

void CheckWrittenPath(const std::string& path) {
    if (IsTitleListOrItsTemporaryFile(path)) return;
    if (HasDotDotComponent(path)) Violation("created through ..", path);
    if (HasComponentWindowsRewrites(path)) Violation("created a name Windows rewrites", path);
    // Counted as Windows counts it: names read as Windows-1252 take up to
    // three bytes a character in UTF-8.
    if (quarnel::Utf16Length(path) > quarnel::kMaxPathLength)
        Violation("created a path over the length limit", path);
    if (!StartsWithNoCase(path, kMapsFolder) || path.size() == std::string_view(kMapsFolder).size())
        Violation("created outside the maps folder", path);
}

// Looks at every path the run creates or moves a file to, as the held folder
// it goes through leads to it.
class WatchedPlatform : public quarnel::MemoryPlatform {
public:
    quarnel::FileHandle CreateNewIn(quarnel::FolderHandle folder, const std::string& name,
                                    quarnel::ShareMode share) override {
        const quarnel::FileHandle file = MemoryPlatform::CreateNewIn(folder, name, share);
        CheckWrittenPath(CreatedPaths().back());
        return file;
    }
    void MoveIntoPlaceIn(quarnel::FileHandle file, quarnel::FolderHandle folder, const std::string& name,
                         quarnel::ShareMode share) override {
        MemoryPlatform::MoveIntoPlaceIn(file, folder, name, share);
        CheckWrittenPath(ReplacedPaths().back());
    }
};

// Every file with its bytes (those held, and the zeros behind them) and
// every folder, by the platform's keys.
struct Scene {
    std::map<std::string, std::pair<std::vector<std::uint8_t>, std::uint64_t>> files;
    std::set<std::string> folders;
};

Scene Snapshot(quarnel::MemoryPlatform& platform) {
    Scene scene;
    for (const auto& [key, entry] : platform.Entries()) {
        if (entry.kind == quarnel::EntryKind::File) scene.files[key] = {entry.bytes, entry.zeros};
        if (entry.kind == quarnel::EntryKind::Folder) scene.folders.insert(key);
    }
    return scene;
}

std::string KeyOf(const std::string& canonical) { return quarnel::PathKey(canonical); }

bool UnderMaps(const std::string& key) {
    const std::string maps = KeyOf("C:\\Maps");
    return key.size() > maps.size() + 1 && key.starts_with(maps + "\\");
}

// Files and folders the player has before the run: beside the maps, in a
// folder of their own, in a folder the seeds write into, an empty folder of
// a run's name, and outside.
void Plant(quarnel::MemoryPlatform& platform) {
    platform.AddFile("C:\\Maps\\readme.txt", "the player's notes");
    platform.AddFile("C:\\Maps\\MAP_MP_mine\\MAP_MP_mine.map", "the player's own map");
    platform.AddFile("C:\\Maps\\MAP_MP_COOP_s01\\notes.txt", "the player's, beside a run's map");
    platform.AddFolder("C:\\Maps\\MAP_MP_COOP_s02\\");
    platform.AddFile("C:\\work\\data\\other\\MAP_MP_COOP_x01.ini", "outside, where names once landed");
    platform.AddFile("C:\\game\\Data\\other.big", "beside the archive");
}

// What the removal must leave, given the scenes before and after the run;
// `items` is null when the removal stopped.
void CheckRemoval(quarnel::MemoryPlatform& platform, const Scene& before, const Scene& afterRun, bool runEnded,
                  const std::vector<quarnel::RemovalItem>* items) {
    const Scene after = Snapshot(platform);
    std::set<std::string> replaced;
    for (const std::string& path : platform.ReplacedPaths()) replaced.insert(KeyOf(path));
    for (const auto& [key, bytes] : before.files) {
        if (replaced.count(key) != 0) continue;
        const auto now = after.files.find(key);
        if (now == after.files.end() || now->second != bytes) Violation("a planted file changed", key);
    }
    // A folder the player had goes only where the run replaced all it held.
    for (const std::string& folder : before.folders) {
        if (after.folders.count(folder) != 0) continue;
        if (!UnderMaps(folder)) Violation("a folder outside the maps folder went", folder);
        for (const auto& [key, bytes] : before.files) {
            if (key.starts_with(folder + "\\") && replaced.count(key) == 0)
                Violation("a folder went with a file the run did not write", folder);
        }
    }
    const std::string titleList = KeyOf(kTitleListPath);
    for (const auto& [key, bytes] : after.files) {
        if (before.files.count(key) == 0 && key != titleList && !UnderMaps(key))
            Violation("a file appeared outside the maps folder", key);
    }
    for (const std::string& key : after.folders) {
        if (before.folders.count(key) == 0 && !UnderMaps(key))
            Violation("a folder appeared outside the maps folder", key);
    }
    if (items == nullptr) {
        // The removal stopped: nothing may have changed since the run.
        if (after.files != afterRun.files || after.folders != afterRun.folders)
            Violation("a removal that stopped changed something", "");
        return;
    }
    // What the run left and the removal keeps is listed; after a whole run,
    // nothing it wrote is left.
    std::set<std::string> kept;
    for (const quarnel::RemovalItem& item : *items) {
        if (item.state != quarnel::RemovalItem::State::Removed) kept.insert(KeyOf(platform.Canonical(item.path)));
    }
    for (const auto& [key, bytes] : after.files) {
        if (before.files.count(key) != 0) continue;
        if (runEnded) Violation("a file of a whole run stayed", key);
        if (kept.count(key) == 0) Violation("a file the run left is not listed", key);
    }
    for (const std::string& key : after.folders) {
        if (before.folders.count(key) != 0) continue;
        if (runEnded) Violation("a folder of a whole run stayed", key);
        if (kept.count(key) == 0) Violation("a folder the run left is not listed", key);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WatchedPlatform platform;
    // Enough for every entry of the seeds and whatever the mutations make of
    // them below 1 MiB; an entry whose stream could produce more ends in the
    // refusal of its buffer, a path the run must leave as cleanly as any
    // other. A larger limit adds no rule to check (sizes are 64-bit all the
    // way), only time.
    platform.SetPageLimit(1u << 20);
    // Bounds what the written files may hold, their zeros included, so that a
    // run of many large entries, or of one that declares gigabytes, ends with
    // a disk-full error instead of comparing gigabytes of zeros.
    platform.SetDiskCapacity(128u << 20);
    // "data" in the current folder would let relative names create one level
    // below it: a run must write there no more than anywhere else.
    platform.AddFolder("C:\\work\\data\\");
    platform.AddFolder(kMapsFolder);
    platform.AddFolder("C:\\game\\Data\\");
    platform.AddFile(kArchivePath, std::vector<std::uint8_t>(data, data + size));
    Plant(platform);
    const Scene before = Snapshot(platform);

    RecordingHost host(platform, kArchivePath, kMapsFolder);
    bool runEnded = false;
    try {
        runEnded = quarnel::ExtractionRun(platform, host).Run() == quarnel::RunOutcome::Done;
    } catch (const quarnel::Error& error) {
        if (error.Message().empty()) Violation("an error without a message", "");
    }

    std::vector<std::string> written = platform.CreatedPaths();
    written.insert(written.end(), platform.ReplacedPaths().begin(), platform.ReplacedPaths().end());
    for (const std::string& path : written) {
        if (IsTitleListOrItsTemporaryFile(path)) continue;
        if (!StartsWithNoCase(path, kMapsFolder) || path.size() == std::string_view(kMapsFolder).size())
            Violation("wrote outside the maps folder", path);
    }
    if (platform.PagesInUse() != 0) Violation("page buffers left in use", std::to_string(platform.PagesInUse()));
    if (platform.PagesKept() != 0) Violation("page buffers kept after the run", std::to_string(platform.PagesKept()));

    const Scene afterRun = Snapshot(platform);
    try {
        quarnel::Removal removal(platform, kArchivePath, kMapsFolder);
        removal.CarryOut();
        CheckRemoval(platform, before, afterRun, runEnded, &removal.Items());
    } catch (const quarnel::Error& error) {
        if (error.Message().empty()) Violation("an error without a message", "");
        if (runEnded) Violation("a removal after a whole run stopped", error.Message());
        CheckRemoval(platform, before, afterRun, runEnded, nullptr);
    }
    if (platform.PagesInUse() != 0) Violation("page buffers left in use", std::to_string(platform.PagesInUse()));
    if (platform.PagesKept() != 0)
        Violation("page buffers kept after the removal", std::to_string(platform.PagesKept()));
    return 0;
}
