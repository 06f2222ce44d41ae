// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Page buffers (Platform::Pages), by the rule every platform keeps them for
// reuse: fresh pages cost the system a clear and a fault each, so a block
// that comes back is handed out again as it is.
//
// What is held, kept and in use, never exceeds the most that was asked for at
// one time: a request takes the smallest kept block that holds it; when none
// does, every kept block goes back, and blocks in use give back their excess
// first. docs/speed.md has the reasoning.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace quarnel {

class PageAllocator {
public:
    virtual ~PageAllocator() = default;
    PageAllocator() = default;
    PageAllocator(const PageAllocator&) = delete;
    PageAllocator& operator=(const PageAllocator&) = delete;

    // Committed, readable and writable memory: `bytes` rounded up to whole
    // pages of kPageSize. Its bytes are the caller's to write before it reads
    // them: a kept block still holds what its last user left. nullptr for 0
    // bytes, for a size that cannot be rounded up, and when Map fails; it
    // never throws.
    void* Allocate(std::uint64_t bytes);
    // Keeps a block that Allocate handed out. nullptr is refused quietly, as
    // VirtualFree refuses it; any other pointer is a bug in the caller, and
    // ends the program with a message, in every build: memory that a caller
    // frees twice or never had must not be handed out again.
    void Release(void* pages);
    // Returns every kept block to the system, and starts counting the most
    // asked for at one time anew: the next run needs no more than its own.
    void ReleaseKept();

    std::uint64_t BytesInUse() const { return inUse_; }  // held by blocks handed out
    std::uint64_t BytesKept() const { return kept_; }    // held by blocks kept for reuse

protected:
    // Fresh pages from the system; nullptr when there are none.
    virtual void* Map(std::uint64_t length) = 0;
    // Returns the block's pages from `keep` to `length` to the system; the
    // block goes on with its first `keep` bytes. Both are whole pages.
    virtual void Shrink(void* base, std::uint64_t length, std::uint64_t keep) = 0;
    virtual void Unmap(void* base, std::uint64_t length) = 0;
    // Every block, in use or kept, back to the system: the derived class's
    // destructor calls it, since Unmap is its own.
    void UnmapAll();

private:
    struct Block {
        void* base;
        std::uint64_t length;  // what it holds, whole pages
    };
    struct InUse {
        std::uint64_t length;  // what it holds
        std::uint64_t asked;   // what its request asked for, whole pages
    };
    void DropKept();

    std::map<void*, InUse> handedOut_;
    std::vector<Block> keptBlocks_;
    std::uint64_t inUse_ = 0;
    std::uint64_t kept_ = 0;
    std::uint64_t asked_ = 0;      // what the blocks in use were asked for
    std::uint64_t mostAsked_ = 0;  // the most asked_ has been since ReleaseKept
};

}  // namespace quarnel
