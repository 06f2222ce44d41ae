// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The failures a test injects into the in-memory platform's calls.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quarnel {

// The call a fault strikes. CreateNew and Move (MoveIntoPlace's move, after
// its close, which is Close) raise; Remove (RemoveFileIn and
// RemoveEmptyFolderIn) and the queries answer as for a failure; AllocatePages
// (a request for fresh pages, not one a kept block serves) gives nothing.
enum class Op {
    OpenRead, CreateNew, Read, Write, Size, Seek, Close, Move, Remove,
    AllocatePages, CreateFolder, FileExists, FolderExists, FreeBytes,
};

// One injected failure. It fires on the `nth` call (1-based) of `op` whose path
// contains `pathContains` (compared without regard to case; empty matches
// every call, calls on a handle match by the path it was opened with, and
// Move by its target).
// Name the fields: Fault{.op = Op::Write, .pathContains = "b.txt", .nth = 2}.
struct Fault {
    Op op{};
    std::string pathContains{};
    int nth = 1;
    int code = 5;  // the I/O code the failed call raises (access denied)
    // For Read and Write: the bytes moved before the failure. The short read or
    // write then raises the layer's own 100 or 101 instead of `code`, unless
    // `code` is set explicitly with `useCode`.
    std::optional<std::size_t> partial{};
    bool useCode = false;
};

class FaultTable {
public:
    void Add(const Fault& fault) { armed_.push_back({fault, 0}); }
    // Counts the call against every fault of its kind; the one that fires, if any.
    const Fault* Fires(Op op, const std::string& path);

private:
    struct Armed {
        Fault fault;
        int seen = 0;
    };
    std::vector<Armed> armed_;
};

}  // namespace quarnel
