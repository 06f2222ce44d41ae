#include "ui/readiness.h"

#include "platform/paths.h"
#include "platform/unicode.h"

namespace quarnel {
namespace {

constexpr const char* kAwaiting = "Status: Awaiting proper pathes...";
constexpr const char* kReady = "Status: Ready to go!";
constexpr const char* kArchiveError =
    "Status: Archive processing error! Check output debug strings for more detailed information.";
constexpr const char* kExtracting = "Status: Extracting Maps...";
constexpr const char* kDone = "Status: All Done!";

std::string NotEnoughSpace(const std::string& drive) {
    return "Status: Not enough free space on the " + drive + " partition! (600mb required)";
}

// As a finished run or a passing check leaves the controls.
ControlStates Unlocked() {
    return {.extractEnabled = true, .mapsBrowseEnabled = true, .bigBrowseEnabled = true, .mapsPathReadOnly = false};
}

// As a run leaves them while it goes on: only the archive field stays editable.
ControlStates Locked() {
    return {.extractEnabled = false, .mapsBrowseEnabled = false, .bigBrowseEnabled = false, .mapsPathReadOnly = true};
}

StatusDecision Check(const std::string& bigPath, const std::string& mapsPath,
                     ControlStates controls, Platform& platform) {
    // The folder is examined only for a present archive, and the free space
    // only for a present folder: a maps folder on a slow share costs nothing
    // while the archive field is still being typed.
    if (!platform.FileExists(bigPath) || !platform.FolderExists(mapsPath)) {
        controls.extractEnabled = false;
        return {controls, kAwaiting};
    }
    // An empty text never names a folder, so there is a first character. For a
    // network path it is a backslash, which names no drive: the query fails.
    // The character is taken whole, all its bytes, and only a to z change.
    std::string drive(FirstCharacter(mapsPath));
    for (char& c : drive) c = AsciiUpper(c);
    const std::int64_t freeBytes = platform.FreeBytes(drive + ":\\");
    // Signed division: a failed query (-1) gives 0 units, not a huge count.
    if (freeBytes / kFreeSpaceUnit >= kRequiredFreeUnits) return {Unlocked(), kReady};
    controls.extractEnabled = false;
    return {controls, NotEnoughSpace(drive)};
}

}  // namespace

StatusDecision DecideStatus(std::int32_t mode, const std::string& bigPath,
                            const std::string& mapsPath, const ControlStates& current,
                            Platform& platform) {
    switch (mode) {
    case StatusArchiveError: {
        ControlStates controls = current;
        controls.extractEnabled = false;
        return {controls, kArchiveError};
    }
    case StatusExtracting:
        return {Locked(), kExtracting};
    case StatusDone:
        return {Unlocked(), kDone};
    default:
        return Check(bigPath, mapsPath, current, platform);
    }
}

}  // namespace quarnel
