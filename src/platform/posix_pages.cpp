// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix_pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <limits>

namespace quarnel {
namespace {

constexpr std::size_t kHugePage = 2 * 1024 * 1024;

// Anonymous mappings come zero-filled, like VirtualAlloc's committed pages.
// A buffer of a huge page or more starts on a huge-page boundary, so that the
// kernel can back all of it with huge pages: far fewer faults for the large
// unpacked buffers. The unused head and tail of the reservation go back.
void* MapAligned(std::size_t length) {
    const bool huge = length >= kHugePage;
    if (huge && length > std::numeric_limits<std::size_t>::max() - kHugePage) return nullptr;
    const std::size_t reserved = huge ? length + kHugePage : length;
    void* block = ::mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return nullptr;
    if (!huge) return block;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~std::uintptr_t{kHugePage - 1};
    const std::size_t head = aligned - start;
    const std::size_t tail = reserved - head - length;
    if (head != 0) ::munmap(block, head);
    if (tail != 0) ::munmap(reinterpret_cast<void*>(aligned + length), tail);
    return reinterpret_cast<void*>(aligned);
}

// Every new buffer is populated for writing at once: the decoder looks at
// bytes just ahead of its output before writing them, and on a page not
// touched yet that read maps the shared zero page, so the write after it
// would fault a second time. Both advices are hints; without them pages fault
// on demand.
void PrepareForWriting(void* block, std::size_t length) {
#ifdef MADV_HUGEPAGE
    if (length >= kHugePage) ::madvise(block, length, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    ::madvise(block, length, MADV_POPULATE_WRITE);
#else
    (void)block;
    (void)length;
#endif
}

class PosixPages final : public PageAllocator {
public:
    ~PosixPages() override { UnmapAll(); }

protected:
    void* Map(std::uint64_t length) override {
        void* block = MapAligned(static_cast<std::size_t>(length));
        if (block != nullptr) PrepareForWriting(block, static_cast<std::size_t>(length));
        return block;
    }
    void Shrink(void* base, std::uint64_t length, std::uint64_t keep) override {
        ::munmap(static_cast<std::uint8_t*>(base) + keep, static_cast<std::size_t>(length - keep));
    }
    void Unmap(void* base, std::uint64_t length) override { ::munmap(base, static_cast<std::size_t>(length)); }
};

}  // namespace

std::unique_ptr<PageAllocator> MakePosixPages() { return std::make_unique<PosixPages>(); }

}  // namespace quarnel
