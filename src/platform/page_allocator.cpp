// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/page_allocator.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/platform.h"

namespace quarnel {

// Every block sits in one of two places, `handedOut_` or `keptBlocks_`: Allocate moves it to the
// first, Release to the second, and the byte counters move with it. Reuse and release leave the
// sum of `inUse_` and `kept_` unchanged; only Map raises it, after DropKept and Shrink have
// lowered it.
void* PageAllocator::Allocate(std::uint64_t bytes) {
    // Rounding up adds kPageSize - 1, which would wrap for sizes near the 64-bit maximum.
    if (bytes == 0 || bytes > std::numeric_limits<std::uint64_t>::max() - (kPageSize - 1)) return nullptr;
    const std::uint64_t length = (bytes + kPageSize - 1) / kPageSize * kPageSize;
    if (length > std::numeric_limits<std::size_t>::max()) return nullptr;

    auto best = keptBlocks_.end();
    for (auto it = keptBlocks_.begin(); it != keptBlocks_.end(); ++it) {
        if (it->length >= length && (best == keptBlocks_.end() || it->length < best->length)) best = it;
    }
    void* base = nullptr;
    std::uint64_t held = length;
    if (best != keptBlocks_.end()) {
        base = best->base;
        // The whole block goes out: 4096 bytes served by a kept 12288 gives length 12288, asked
        // 4096.
        held = best->length;
        keptBlocks_.erase(best);
        kept_ -= held;
        asked_ += length;
        mostAsked_ = std::max(mostAsked_, asked_);
    } else {
        // Nothing kept is large enough: what is held must make room first,
        // so that with the new pages it comes to no more than is asked for.
        const std::uint64_t mostBefore = mostAsked_;
        mostAsked_ = std::max(mostAsked_, asked_ + length);
        DropKept();
        // With that block out and a peak of 12288, a request for 12288 lifts the peak to 16384;
        // 24576 would be held, so the block shrinks to 4096 and the sum fits exactly.
        if (inUse_ + length > mostAsked_) {
            for (auto& [block, use] : handedOut_) {
                if (use.length == use.asked) continue;
                Shrink(block, use.length, use.asked);
                inUse_ -= use.length - use.asked;
                use.length = use.asked;
            }
        }
        base = Map(length);
        if (base == nullptr) {
            // A failed request must not raise the peak, though the kept blocks and trimmed excess
            // stay gone.
            mostAsked_ = mostBefore;
            return nullptr;
        }
        asked_ += length;
    }
    handedOut_[base] = InUse{held, length};
    inUse_ += held;
    return base;
}

void PageAllocator::Release(void* pages) {
    if (pages == nullptr) return;
    const auto it = handedOut_.find(pages);
    if (it == handedOut_.end()) {
        std::fputs("Release of a page block that Allocate did not return\n", stderr);
        std::abort();
    }
    // The entry is read here and below, so it is erased last.
    keptBlocks_.push_back({it->first, it->second.length});
    kept_ += it->second.length;
    inUse_ -= it->second.length;
    asked_ -= it->second.asked;
    handedOut_.erase(it);
}

void PageAllocator::DropKept() {
    for (const Block& block : keptBlocks_) Unmap(block.base, block.length);
    keptBlocks_.clear();
    kept_ = 0;
}

void PageAllocator::ReleaseKept() {
    DropKept();
    // Blocks still handed out keep counting towards the new peak.
    mostAsked_ = asked_;
}

void PageAllocator::UnmapAll() {
    DropKept();
    for (const auto& [base, use] : handedOut_) Unmap(base, use.length);
    handedOut_.clear();
    inUse_ = asked_ = mostAsked_ = 0;
}

}  // namespace quarnel
