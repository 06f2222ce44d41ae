// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The reuse rule of the page buffers, over a backend that counts what it maps,
// and over the platforms that keep it.
#include "platform/page_allocator.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "platform/memory_platform.h"
#include "platform/posix_platform.h"

namespace quarnel {
namespace {

constexpr std::uint64_t kPage = kPageSize;

std::uint64_t WholePages(std::uint64_t bytes) { return (bytes + kPage - 1) / kPage * kPage; }

// Heap blocks standing in for the system's pages, with a count of what is
// mapped now (a shrunk block counts its new length).
class CountingPages final : public PageAllocator {
public:
    ~CountingPages() override { UnmapAll(); }
    std::uint64_t mapped = 0;
    int maps = 0;

protected:
    void* Map(std::uint64_t length) override {
        ++maps;
        mapped += length;
        return std::calloc(length, 1);
    }
    void Shrink(void*, std::uint64_t length, std::uint64_t keep) override { mapped -= length - keep; }
    void Unmap(void* base, std::uint64_t length) override {
        mapped -= length;
        std::free(base);
    }
};

// One entry as the run takes its buffers: the stored bytes (filled by the
// read), then, for a compressed entry, the unpacked bytes plus the spare page
// (all of it the decoder's to write).
struct EntrySizes {
    std::uint64_t stored;
    std::uint64_t unpacked;  // 0: stored plain
};

std::uint64_t Footprint(const EntrySizes& e) {
    return WholePages(e.stored) + (e.unpacked == 0 ? 0 : WholePages(e.unpacked + kPage));
}

// Random runs of entries, small and large, plain and compressed, in every
// order: whatever the platform keeps, the memory mapped at any moment stays
// within the largest entry's two buffers.
TEST(PageAllocator, MemoryStaysWithinTheLargestEntry) {
    std::mt19937_64 random(12);
    for (int run = 0; run < 200; ++run) {
        CountingPages pages;
        std::uint64_t largest = 0;
        const int entries = 1 + static_cast<int>(random() % 12);
        for (int i = 0; i < entries; ++i) {
            auto size = [&] {
                return random() % 3 == 0 ? random() % (64 * kPage) : random() % (3 * kPage);
            };
            const EntrySizes entry{1 + size(), random() % 2 == 0 ? 0 : 1 + size()};
            largest = std::max(largest, Footprint(entry));

            std::vector<void*> taken;
            const auto take = [&](std::uint64_t bytes) {
                void* block = pages.Allocate(bytes);
                ASSERT_NE(block, nullptr);
                ASSERT_LE(pages.mapped, largest) << "run " << run << ", entry " << i;
                taken.push_back(block);
            };
            take(entry.stored);
            if (entry.unpacked != 0) take(entry.unpacked + kPage);
            for (void* block : taken) pages.Release(block);
            ASSERT_EQ(pages.BytesInUse(), 0u);
            ASSERT_EQ(pages.mapped, pages.BytesKept());
        }
        pages.ReleaseKept();
        EXPECT_EQ(pages.mapped, 0u);
    }
}

TEST(PageAllocator, KeptBlocksServeWholeAndGiveBackTheirExcessOnlyToMakeRoom) {
    CountingPages pages;
    void* large = pages.Allocate(10 * kPage);
    void* small = pages.Allocate(2 * kPage);
    pages.Release(large);
    pages.Release(small);
    ASSERT_EQ(pages.maps, 2);

    // The smallest block that holds a request serves it, whole.
    EXPECT_EQ(pages.Allocate(kPage + 1), small);
    EXPECT_EQ(pages.Allocate(3 * kPage), large);
    EXPECT_EQ(pages.maps, 2);
    EXPECT_EQ(pages.mapped, 12 * kPage);

    // 11 pages fit nowhere: with 5 pages asked for in use, the most ever
    // asked for at one time is now 16, and the large block gives back what
    // its request of 3 does not need, so that 16 pages are held.
    EXPECT_NE(pages.Allocate(11 * kPage), nullptr);
    EXPECT_EQ(pages.maps, 3);
    EXPECT_EQ(pages.mapped, 16 * kPage);
}

// A block it did not hand out ends the program, whatever the build: there is
// no assert() to compile out.
TEST(PageAllocatorDeathTest, ReleasingABlockItDidNotHandOutAborts) {
    CountingPages pages;
    pages.Release(nullptr);
    EXPECT_EQ(pages.BytesKept(), 0u);
    int notPages = 0;
    EXPECT_DEATH(pages.Release(&notPages), "Release of a page block that Allocate did not return");
}

// --- The same rule on the platforms ------------------------------------------

std::uint64_t Held(Platform& platform) { return platform.Pages().BytesInUse() + platform.Pages().BytesKept(); }

template <typename P>
class PlatformPages : public testing::Test {
protected:
    P platform;
};

using Platforms = testing::Types<MemoryPlatform, PosixPlatform>;
TYPED_TEST_SUITE(PlatformPages, Platforms);

// A large entry stored plain, then a large compressed one: the first entry's
// block serves the second's stored bytes, and gives back what they do not
// need before the unpacked buffer is mapped beside it.
TYPED_TEST(PlatformPages, ALargePlainEntryThenALargeCompressedOneHoldOnlyTheLargerEntry) {
    const std::vector<EntrySizes> entries = {
        {.stored = 600 * kPage, .unpacked = 0},
        {.stored = 200 * kPage, .unpacked = 600 * kPage},
        {.stored = 100, .unpacked = 0},
    };
    std::uint64_t bound = 0;
    for (const EntrySizes& entry : entries) bound = std::max(bound, Footprint(entry));
    std::uint64_t most = 0;
    for (const EntrySizes& entry : entries) {
        void* stored = this->platform.Pages().Allocate(entry.stored);
        ASSERT_NE(stored, nullptr);
        most = std::max(most, Held(this->platform));
        void* unpacked = nullptr;
        if (entry.unpacked != 0) {
            unpacked = this->platform.Pages().Allocate(entry.unpacked + kPage);
            ASSERT_NE(unpacked, nullptr);
            most = std::max(most, Held(this->platform));
        }
        this->platform.Pages().Release(stored);
        this->platform.Pages().Release(unpacked);
    }
    EXPECT_LE(most, bound);
    EXPECT_EQ(most, bound) << "the largest entry's buffers are held at one time";
    this->platform.Pages().ReleaseKept();
    EXPECT_EQ(Held(this->platform), 0u);
}

// What the POSIX platform counts as given back is unmapped for real.
TEST(PosixPlatformPages, ExcessAndKeptBlocksAreUnmappedWhenTheyGoBack) {
    PosixPlatform platform;
    auto* block = static_cast<std::uint8_t*>(platform.Pages().Allocate(8 * kPage));
    ASSERT_NE(block, nullptr);
    platform.Pages().Release(block);
    ASSERT_EQ(platform.Pages().Allocate(2 * kPage), block);
    // 7 more pages: 9 asked for at one time, so the first block keeps 2 of its 8.
    void* other = platform.Pages().Allocate(7 * kPage);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(Held(platform), 9 * kPage);
    unsigned char resident[6];
    EXPECT_EQ(::mincore(block + 2 * kPage, 6 * kPage, resident), -1);
    EXPECT_EQ(errno, ENOMEM) << "the excess is still mapped";
    EXPECT_EQ(::mincore(block, 2 * kPage, resident), 0);
    platform.Pages().Release(block);
    platform.Pages().Release(other);
    platform.Pages().ReleaseKept();
    EXPECT_EQ(Held(platform), 0u);
    EXPECT_EQ(::mincore(block, 2 * kPage, resident), -1);
    EXPECT_EQ(errno, ENOMEM) << "a kept block was not unmapped";
}

}  // namespace
}  // namespace quarnel
