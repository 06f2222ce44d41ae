// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Files reached through a folder handle that is held open: what is created,
// renamed, read or deleted there is in that folder, whatever happens to the
// names above it meanwhile. Links at a name inside it are never followed.
// https://learn.microsoft.com/windows-hardware/drivers/ddi/ntifs/nf-ntifs-ntcreatefile
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarnel::nt {

// Opens `name`, one component, in `folder` with NtCreateFile (RootDirectory
// = `folder`, FILE_OPEN_REPARSE_POINT, synchronous). `options` adds NT create
// options (FILE_DIRECTORY_FILE, ...). INVALID_HANDLE_VALUE on a failure, with
// its Windows error code as the last error; a name that is not one component
// fails with ERROR_INVALID_NAME.
HANDLE OpenIn(HANDLE folder, std::wstring_view name, ACCESS_MASK access, ULONG share, ULONG disposition,
              ULONG options);

// Renames an open file (opened with DELETE) to `name` in `folder`, replacing
// what is there: a link itself, never what it points to. False with the
// Windows error code as the last error.
bool RenameInto(HANDLE file, HANDLE folder, std::wstring_view name);

// The whole path Windows has for an open file or folder ("\\?\C:\..."), links
// resolved; "" when it has none.
std::wstring FinalPath(HANDLE h);

// The final path of `name` in a folder whose final path is `folder`.
std::wstring FinalPathIn(const std::wstring& folder, std::wstring_view name);

// The attributes of an open file (FILE_ATTRIBUTE_*), or INVALID_FILE_ATTRIBUTES.
DWORD AttributesOf(HANDLE h);

// Whether an open folder lies on a drive fixed in this machine: not a
// network share, a removable disk or a RAM disk.
bool IsOnLocalFixedDrive(HANDLE folder);

// The names in an open folder (FILE_LIST_DIRECTORY), "." and ".." left out.
// None when it cannot be read.
std::vector<std::wstring> NamesIn(HANDLE folder);

}  // namespace quarnel::nt
