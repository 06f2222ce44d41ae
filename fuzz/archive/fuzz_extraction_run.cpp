// The whole extraction run on arbitrary archive bytes, over the in-memory
// platform. Besides not crashing, every run must keep its writes (temporary
// files and the files moved into place) inside the maps folder or the working
// folder, never reach a path through "..", and give back every page buffer,
// those kept between entries too, also when it fails.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "archive/extraction_run.h"
#include "platform/error.h"
#include "platform/memory_platform.h"
#include "platform/paths.h"
#include "platform/unicode.h"
#include "platform/whole_file.h"
#include "support/recording_host.h"

namespace {

using quarnel::test::RecordingHost;

constexpr char kArchivePath[] = "C:\\game\\Data\\MapsCampaign.big";
constexpr char kTitleListPath[] = "C:\\game\\Data\\mod.str";
constexpr char kMapsFolder[] = "C:\\Maps\\";
constexpr char kWorkFolder[] = "C:\\work\\";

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

// The folder itself (an empty or a folder-only name, whose creation the
// platform refuses) or anything below it.
bool LiesUnder(std::string_view path, std::string_view folder) {
    return StartsWithNoCase(path, folder) ||
           (path.size() + 1 == folder.size() && StartsWithNoCase(folder, path));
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

// Where a file of the run may come into being: the temporary file it writes
// and the target it moves that file over.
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
    // Counted as Windows counts it: names read as Windows-1252 take up to
    // three bytes a character in UTF-8.
    if (quarnel::Utf16Length(path) > quarnel::kMaxPathLength)
        Violation("created a path over the length limit", path);
    const bool underMaps = StartsWithNoCase(path, kMapsFolder);
    // A drive or a root at the start would leave the working folder;
    // what else a relative path holds is judged by where it resolves.
    // An empty name names the working folder itself, which no file can replace.
    const bool relative = path.empty() || (path[0] != '\\' && path[0] != '/' &&
                                           !(path.size() >= 2 && path[1] == ':'));
    if (!underMaps && !relative) Violation("created at a path from the archive", path);
}

// Looks at every path as the run hands it over, before the platform resolves it.
class WatchedPlatform : public quarnel::MemoryPlatform {
public:
    quarnel::FileHandle CreateNew(const std::string& path, quarnel::ShareMode share) override {
        CheckWrittenPath(path);
        return MemoryPlatform::CreateNew(path, share);
    }
    void MoveIntoPlace(quarnel::FileHandle file, const std::string& to, quarnel::ShareMode share) override {
        CheckWrittenPath(to);
        MemoryPlatform::MoveIntoPlace(file, to, share);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WatchedPlatform platform;
    // Enough for every entry of the seeds and whatever the mutations make of
    // them below 1 MiB; an entry that declares more ends in the refusal of
    // its buffer, a path the run must leave as cleanly as any other. A larger
    // limit adds no rule to check (sizes are 64-bit all the way), only time:
    // inputs that declare tens of MiB would each clear that much memory.
    platform.SetPageLimit(1u << 20);
    // Bounds what the written files may hold, so a run of many large entries
    // ends with a disk-full error instead of exhausting the fuzzer's memory.
    platform.SetDiskCapacity(128u << 20);
    // "data" in the working folder lets relative names create one level below it.
    platform.AddFolder("C:\\work\\data\\");
    platform.AddFolder(kMapsFolder);
    platform.AddFolder("C:\\game\\Data\\");
    platform.AddFile(kArchivePath, std::vector<std::uint8_t>(data, data + size));

    RecordingHost host(platform, kArchivePath, kMapsFolder);
    try {
        quarnel::ExtractionRun(platform, host).Run();
    } catch (const quarnel::Error& error) {
        if (error.Message().empty()) Violation("an error without a message", "");
    }

    std::vector<std::string> written = platform.CreatedPaths();
    written.insert(written.end(), platform.ReplacedPaths().begin(), platform.ReplacedPaths().end());
    for (const std::string& path : written) {
        if (IsTitleListOrItsTemporaryFile(path)) continue;
        if (!LiesUnder(path, kMapsFolder) && !LiesUnder(path, kWorkFolder))
            Violation("wrote outside the maps folder and the working folder", path);
    }
    if (platform.PagesInUse() != 0) Violation("page buffers left in use", std::to_string(platform.PagesInUse()));
    if (platform.PagesKept() != 0) Violation("page buffers kept after the run", std::to_string(platform.PagesKept()));
    return 0;
}
