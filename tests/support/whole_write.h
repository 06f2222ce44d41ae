// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// A file written whole in one call, as the program writes one: created beside
// its target, written and moved into place, each step raising its own failure.
#pragma once

#include <cstddef>
#include <string>

#include "platform/whole_file.h"

namespace quarnel::test {

inline void WriteWhole(Platform& platform, const std::string& target, const void* data, std::size_t count,
                       ShareMode share) {
    WholeFile file = WholeFile::Create(platform, target, share);
    file.Write(data, count);
    file.MoveIntoPlace();
}

}  // namespace quarnel::test
