// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/posix_pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <limits>

namespace quarnel {
namespace {

constexpr std::size_t kHugePage = 2 * 1024 * 1024;

// A buffer of a huge page or more starts on a huge-page boundary and asks for
// huge pages (a hint), so that the kernel can back all of it with them: one
// fault per huge page instead of one per page for the large unpacked buffers.
// The unused head and tail of the reservation go back. Nothing is touched
// ahead of its user: the pages of a buffer that a stream never reaches cost
// nothing.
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
#ifdef MADV_HUGEPAGE
    ::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(aligned);
}

class PosixPages final : public PageAllocator {
public:
    ~PosixPages() override { UnmapAll(); }

protected:
    void* Map(std::uint64_t length) override { return MapAligned(static_cast<std::size_t>(length)); }
    void Shrink(void* base, std::uint64_t length, std::uint64_t keep) override {
        ::munmap(static_cast<std::uint8_t*>(base) + keep, static_cast<std::size_t>(length - keep));
    }
    void Unmap(void* base, std::uint64_t length) override { ::munmap(base, static_cast<std::size_t>(length)); }
};

}  // namespace

std::unique_ptr<PageAllocator> MakePosixPages() { return std::make_unique<PosixPages>(); }

}  // namespace quarnel
