#include "platform/page_allocator.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/platform.h"

namespace quarnel {

void* PageAllocator::Allocate(std::uint64_t bytes, std::uint64_t filled) {
    if (bytes == 0 || bytes > std::numeric_limits<std::uint64_t>::max() - (kPageSize - 1)) return nullptr;
    const std::uint64_t length = (bytes + kPageSize - 1) / kPageSize * kPageSize;
    if (length > std::numeric_limits<std::size_t>::max()) return nullptr;
    filled = std::min(filled, bytes);

    auto best = keptBlocks_.end();
    for (auto it = keptBlocks_.begin(); it != keptBlocks_.end(); ++it) {
        if (it->length >= length && (best == keptBlocks_.end() || it->length < best->length)) best = it;
    }
    if (best != keptBlocks_.end()) {
        const Block block = *best;
        keptBlocks_.erase(best);
        kept_ -= block.length;
        if (block.length > length) Shrink(block.base, block.length, length);
        // Only what the new user will not overwrite is cleared: for a read
        // into the buffer that is the tail of its last page.
        std::memset(static_cast<std::uint8_t*>(block.base) + filled, 0, static_cast<std::size_t>(length - filled));
        handedOut_[block.base] = length;
        inUse_ += length;
        return block.base;
    }

    // Nothing kept is large enough: it all goes back before new pages come,
    // so that kept and new pages never add up beyond one request's worth.
    ReleaseKept();
    void* base = Map(length);
    if (base == nullptr) return nullptr;
    handedOut_[base] = length;
    inUse_ += length;
    return base;
}

bool PageAllocator::Release(void* pages) {
    if (pages == nullptr) return true;
    const auto it = handedOut_.find(pages);
    if (it == handedOut_.end()) return false;
    keptBlocks_.push_back({it->first, it->second});
    kept_ += it->second;
    inUse_ -= it->second;
    handedOut_.erase(it);
    return true;
}

void PageAllocator::ReleaseKept() {
    for (const Block& block : keptBlocks_) Unmap(block.base, block.length);
    keptBlocks_.clear();
    kept_ = 0;
}

void PageAllocator::UnmapAll() {
    ReleaseKept();
    for (const auto& [base, length] : handedOut_) Unmap(base, length);
    handedOut_.clear();
    inUse_ = 0;
}

}  // namespace quarnel
