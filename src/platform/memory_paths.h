// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// How the in-memory platform names things: canonical paths ("C:\a\b"), the
// upper-case keys it finds them by, and the names Windows refuses.
#pragma once

#include <string>

namespace quarnel::memory {

// "D:\a\b", as Windows forms a full path: no trailing separator but on a drive
// root, no "." or "..", no dots or spaces at the end of a name. A path without
// a drive resolves against `currentFolder` ("C:\work"; "C:" for a drive
// root), or against its drive's root when it starts with a separator.
std::string Canonical(const std::string& path, const std::string& currentFolder);

// A canonical path upper-cased, so that lookups ignore letter case.
std::string KeyOf(const std::string& canonical);

// The folder that holds a canonical path or key; a drive root holds itself.
std::string ParentOf(const std::string& canonical);

// The last part of a canonical path or key; "" for a drive root.
std::string NameOf(const std::string& canonical);

inline bool IsDriveRoot(const std::string& canonical) { return canonical.size() <= 3; }

// No character that Windows refuses in a name. NTFS would take "a:b" as the
// stream "b" of "a"; streams are not modelled, so ":" is refused as FAT does.
bool IsValidName(const std::string& name);

}  // namespace quarnel::memory
