// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Where an entry of the archive is written: its name mapped into the maps
// folder, and the rule of which names a run writes at all.
#pragma once

#include <string>
#include <string_view>

namespace quarnel {

// The folder of the archive that the maps folder stands for. A run writes an
// entry only when its name begins with it (in any letter case).
inline constexpr std::string_view kOfficialMapsFolder = "data\\maps\\official\\";

// The output path of an entry's name. A name that begins with
// kOfficialMapsFolder becomes the maps folder (with a backslash added when it
// lacks one) plus the rest of the name, in which every "\camp_" becomes
// "\MAP_MP_COOP_", the backslash that ends the prefix counted; the maps
// folder's own text stays as it is. Any other name is only traced, with every
// "\camp_" of it replaced. Patterns are matched without regard to case, left
// to right, without overlaps. The name, the folder and the result are UTF-8.
std::string MakeOutputName(const std::string& name, const std::string& mapsPath);

// Whether a run writes the entry of this name: it begins with
// kOfficialMapsFolder and the rest is a plain relative path. A run skips
// every other name, so nothing it writes lies outside the maps folder,
// whatever the current folder is.
bool IsWrittenIntoMapsFolder(std::string_view name);

// True when the path is relative and names a plain file that Windows takes
// as written: no leading separator, no colon, and no component that is
// empty (a path that ends in a separator names no file), made only of dots,
// ends in a dot or a space (Windows drops those), or is a device name (CON,
// PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, in any case, with or without an
// extension). "\" and "/" both separate.
// https://learn.microsoft.com/windows/win32/fileio/naming-a-file
bool IsPlainRelativePath(std::string_view path);

}  // namespace quarnel
