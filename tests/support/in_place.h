// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Creating a file in place on the in-memory platform, as CreateFile with
// CREATE_ALWAYS does: what the tests measure the whole-file write against. No
// program writes so; this acts on the in-memory files directly.
#pragma once

#include <string>

#include "platform/memory_platform.h"

namespace quarnel::test {

// Creates the file or empties it, opened for reading and writing with
// `share`, and raises as Windows refuses.
FileHandle CreateInPlace(MemoryPlatform& platform, const std::string& path, ShareMode share);

}  // namespace quarnel::test
