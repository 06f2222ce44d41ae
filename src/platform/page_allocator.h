// The rule by which every platform keeps page buffers for reuse.
//
// An extraction takes one or two large buffers per entry and gives them back
// before the next entry. Fresh pages from the system cost the kernel a clear
// and a fault per page, and mapping and unmapping them every time costs as
// much as the run's own work; so a block that comes back is kept and handed
// out again, and only the part its next user will not overwrite is cleared.
//
// What is kept must not make the memory grow beyond what the run needs at
// its worst moment. The rule that keeps it so:
//   - a request takes the smallest kept block that holds it, and the block
//     shrinks to the request (the rest goes back to the system);
//   - when no kept block holds it, every kept block goes back to the system
//     before new pages are taken.
// Taking a kept block never adds memory, and new pages are taken only when
// nothing is kept; so what is in use plus what is kept never exceeds the most
// that was in use at one time. For the run that is the largest entry's two
// buffers, whatever the order of the entries: a large entry stored plain
// followed by a large compressed one does not hold both at once.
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

    // Platform::AllocatePages: `bytes` rounded up to whole pages, every byte
    // zero except the first `filled`. nullptr for 0 bytes, for a size that
    // cannot be rounded up, and when Map fails.
    void* Allocate(std::uint64_t bytes, std::uint64_t filled);
    // Keeps a block that Allocate handed out. False for any other pointer,
    // which is a bug in the caller; nullptr is refused quietly with true.
    bool Release(void* pages);
    // Returns every kept block to the system.
    void ReleaseKept();

    std::uint64_t BytesInUse() const { return inUse_; }  // handed out, not released
    std::uint64_t BytesKept() const { return kept_; }    // released, kept for reuse

protected:
    // Fresh pages from the system, zero-filled; nullptr when there are none.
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
        std::uint64_t length;
    };
    std::map<void*, std::uint64_t> handedOut_;  // block -> length
    std::vector<Block> keptBlocks_;
    std::uint64_t inUse_ = 0;
    std::uint64_t kept_ = 0;
};

}  // namespace quarnel
