// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// What the search reads from Steam's own files: the libraries that a Steam
// root lists, and the folder that a game's manifest names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarnel {

// The library paths of libraryfolders.vdf, in file order. Both forms count:
// the current one, where each numbered block holds a "path", and the old one,
// where a numbered key's value is the path itself. The root key's name and
// the other keys (label, apps, TimeNextStatsReport, ...) do not matter.
std::vector<std::string> SteamLibraryPaths(std::string_view libraryFoldersText);

// The game's folder name under steamapps/common, from appmanifest_<id>.acf:
// its "installdir", or kDefaultInstallDir when the manifest has none. A name
// that would lead out of steamapps/common (a "/" or a "..") is not taken
// either.
std::string SteamInstallDir(std::string_view manifestText);

// Where a library path that a Steam root lists may lie. A sandboxed Steam
// (Flatpak, Snap) sees `sandboxHome` as the home folder, so a path it wrote
// under `home` comes first with that part replaced by `sandboxHome`; the path
// as written comes second, for folders that the sandbox shares with the host.
std::vector<std::string> LibraryPathCandidates(const std::string& path, const std::string& home,
                                               const std::string& sandboxHome);

}  // namespace quarnel
