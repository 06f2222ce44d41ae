// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Windows and Wine find a file whatever the letter case of its name; a POSIX
// file system does not. A game folder copied from Windows may hold
// "data/mapscampaign.big" where the game's paths say "Data\MapsCampaign.big",
// and a maps folder that Wine filled may hold "map_mp_coop_a01..." where this
// program writes "MAP_MP_COOP_a01...": Wine shows both spellings as one
// folder, so writing a second one beside it would leave the game two folders
// that it cannot tell apart.
#pragma once

#include <string>
#include <vector>

namespace quarnel {

// The names of the entries of a native folder ("" for the current one), but
// "." and "..", in the order the folder gives them; none when it cannot be
// read.
std::vector<std::string> FolderEntries(const std::string& nativeFolder);

// The native path ("/" separators) with each component that does not exist
// with its exact case replaced by an existing entry of its folder whose name
// matches it ignoring ASCII case, as Wine looks names up. An exact match
// always wins; among several inexact ones the smallest name in byte order
// does, so that the choice does not depend on the order of the folder. From
// the first component that matches nothing on, the rest stays as given, which
// is where a new file or folder is then created.
//
// A path that exists as given costs one stat() and comes back unchanged.
std::string MatchExistingCase(const std::string& nativePath);

// The entries of the open folder `folder`, as FolderEntries gives them.
std::vector<std::string> FolderEntriesAt(int folder);

// The entry of the open folder `folder` that `name` (one component) leads
// to by the same rule: `name` itself when it exists, a link included, else
// the smallest entry that matches it ignoring ASCII case, else `name`.
std::string MatchExistingCaseAt(int folder, const std::string& name);

}  // namespace quarnel
