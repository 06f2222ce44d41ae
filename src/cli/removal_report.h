// What --remove prints: a summary line, then what became of each item.
#pragma once

#include <ostream>
#include <vector>

#include "app/removal.h"

namespace quarnel {

void WriteRemovalReport(std::ostream& out, const std::vector<RemovalItem>& items, bool dryRun);

}  // namespace quarnel
