// The co-op map title list and its file, mod.str.
#pragma once

#include <array>
#include <string>

#include "platform/error.h"
#include "platform/platform.h"

namespace quarnel {

inline constexpr std::size_t kModStringsLineCount = 116;

// The fixed list: 116 lines, three groups of nine maps.
extern const std::array<const char*, kModStringsLineCount> modStrings;

// The file's exact text: every line followed by CR LF, nothing else.
std::string ModStringsText();

// The path of mod.str for an archive path: its folder part + "mod.str".
std::string ModStringsPath(const std::string& archivePath);

// Writes the list as mod.str into the archive's folder, opened without
// sharing, whole or not at all (whole_file.h). Raises
// Error("Cannot create file \"<absolute path>\". <OS text>") when the file
// cannot be created or replaced, and Error("Stream write error") on a short
// write; an existing mod.str is then left as it was.
void SaveModStrings(Platform& platform, const std::string& archivePath);

// The writer behind SaveModStrings, for a caller that decides itself what a
// failed creation leads to: writes the list at targetPath and returns 0, or
// returns the OS's code when the file cannot be created or moved into place
// (the old list stays then). A short write raises Error("Stream write error")
// as above.
int WriteModStrings(Platform& platform, const std::string& targetPath);

// The error of a title list that cannot be created at targetPath, for the
// OS's code: "Cannot create file "<absolute path>". <OS text>".
Error CannotCreateModStrings(Platform& platform, const std::string& targetPath, int code);

}  // namespace quarnel
