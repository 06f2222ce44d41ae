// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/removal_report.h"

#include <cstddef>
#include <string>

#include "cli/arguments.h"

namespace quarnel {
namespace {

// "removed  PATH", or "kept     PATH  (why)".
std::string ReportLine(const RemovalItem& item, bool dryRun) {
    using State = RemovalItem::State;
    const std::string path = ToShellPath(item.path);
    switch (item.state) {
    case State::Removable: return (dryRun ? "would remove  " : "removed       ") + path;
    case State::Removed: return "removed       " + path;
    default: return "kept          " + path + "  (" + KeptReason(item.state) + ")";
    }
}

std::string Counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

void WriteRemovalReport(std::ostream& out, const std::vector<RemovalItem>& items, bool dryRun) {
    std::size_t files = 0, leftovers = 0, folders = 0, kept = 0;
    for (const RemovalItem& item : items) {
        const bool goes = item.state == RemovalItem::State::Removed || item.state == RemovalItem::State::Removable;
        if (!goes) {
            ++kept;
        } else if (item.kind == RemovalItem::Kind::Folder) {
            ++folders;
        } else if (item.kind == RemovalItem::Kind::Leftover) {
            ++leftovers;
        } else {
            ++files;
        }
    }
    out << kProgram << ": " << (dryRun ? "would remove " : "removed ") << Counted(files, "file", "files") << ", "
        << Counted(leftovers, "temporary file", "temporary files") << " and " << Counted(folders, "folder", "folders")
        << "; kept " << Counted(kept, "item", "items") << (dryRun ? " (--dry-run: nothing was deleted)" : "") << '\n';
    for (const RemovalItem& item : items) out << "  " << ReportLine(item, dryRun) << '\n';
}

}  // namespace quarnel
