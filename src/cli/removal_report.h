// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// What --remove prints: a summary line, then what became of each item.
#pragma once

#include <ostream>
#include <vector>

#include "app/removal.h"

namespace quarnel {

void WriteRemovalReport(std::ostream& out, const std::vector<RemovalItem>& items, bool dryRun);

}  // namespace quarnel
