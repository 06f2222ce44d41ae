// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The self-closing file: loud on the normal path, quiet on the error path,
// and never closed twice.
#include "platform/file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "base/error.h"
#include "platform/memory_platform.h"

namespace quarnel {
namespace {

constexpr const char* kPath = "C:\\work\\a.txt";

// A new file at kPath, for writing.
FileHandle CreateAtPath(MemoryPlatform& platform) {
    const HeldFolder work(platform, platform.OpenFolder("C:\\work"));
    return platform.CreateNewIn(work.Handle(), "a.txt", ShareMode::ReadWrite);
}

TEST(File, CloseRaisesThePlatformsFailureAndDoesNotTryAgain) {
    MemoryPlatform platform;
    platform.InjectFault(Fault{.op = Op::Close, .code = kAccessDenied});
    {
        File file(platform, CreateAtPath(platform));
        try {
            file.Close();
            FAIL() << "a failed close was not raised";
        } catch (const Error& error) {
            EXPECT_EQ(error.IoCode(), kAccessDenied);
        }
        EXPECT_FALSE(file.IsOpen());
    }
    // The fake keeps the handle of a close that failed; a second close on the
    // way out would have released it.
    EXPECT_EQ(platform.OpenFileCount(), 1u);
}

TEST(File, StillOpenWhenItGoesIsClosedWithoutRaising) {
    for (const bool closeFails : {false, true}) {
        MemoryPlatform platform;
        platform.AddFile(kPath, std::string("text"));
        if (closeFails) platform.InjectFault(Fault{.op = Op::Close, .code = kAccessDenied});
        try {
            File file = File::OpenRead(platform, kPath);
            char bytes[8];
            file.Read(bytes, sizeof bytes);  // beyond the end: raises 100
            FAIL() << "the read past the end did not fail";
        } catch (const Error& error) {
            // The read's failure arrives, whatever the close on the way did.
            EXPECT_EQ(error.IoCode(), kIoReadBeyondEnd) << closeFails;
        }
        EXPECT_EQ(platform.OpenFileCount(), closeFails ? 1u : 0u);
    }
}

TEST(File, MovedFileIsClosedOnceByItsNewOwner) {
    MemoryPlatform platform;
    File outer;
    {
        File inner(platform, CreateAtPath(platform));
        outer = std::move(inner);
    }
    EXPECT_EQ(platform.OpenFileCount(), 1u);
    outer.Write("ab", 2);
    outer.Close();
    EXPECT_EQ(platform.OpenFileCount(), 0u);
    EXPECT_EQ(platform.FileText(kPath), "ab");
}

// What the removal compares with: `count` bytes and zeros behind them, read
// in pieces of 1 MiB. A byte that differs is found on either side of where
// the given bytes end, and of where a piece ends.
TEST(File, CompareFileInFindsEveryByteThatIsNotTheGivenBytesOrZero) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    std::vector<std::uint8_t> given(kMiB + 10);
    for (std::size_t i = 0; i < given.size(); ++i) given[i] = static_cast<std::uint8_t>(i % 251 + 1);
    const struct {
        const char* what;
        std::size_t count;  // of `given`
        std::uint64_t size;
        std::size_t changed;  // the byte of the file set otherwise; SIZE_MAX for none
        FileComparison expected;
    } cases[] = {
        {"the bytes, then zeros over three pieces", 3, 2 * kMiB + 7, SIZE_MAX, FileComparison::Same},
        {"the first zero", 3, 2 * kMiB + 7, 3, FileComparison::Differs},
        {"the last zero", 3, 2 * kMiB + 7, 2 * kMiB + 6, FileComparison::Differs},
        {"the first zero of the second piece", 3, 2 * kMiB + 7, kMiB, FileComparison::Differs},
        {"bytes into the second piece", kMiB + 10, 3 * kMiB, SIZE_MAX, FileComparison::Same},
        {"their last byte", kMiB + 10, 3 * kMiB, kMiB + 9, FileComparison::Differs},
        {"the zero behind them", kMiB + 10, 3 * kMiB, kMiB + 10, FileComparison::Differs},
        {"no zeros", kMiB + 10, kMiB + 10, SIZE_MAX, FileComparison::Same},
    };
    for (const auto& c : cases) {
        MemoryPlatform platform;
        std::vector<std::uint8_t> file(given.begin(), given.begin() + static_cast<std::ptrdiff_t>(c.count));
        file.resize(static_cast<std::size_t>(c.size));
        if (c.changed != SIZE_MAX) file[c.changed] ^= 0x80;
        platform.AddFile(kPath, file);
        const HeldFolder folder(platform, platform.OpenFolder("C:\\work"));
        ComparedFile compared;
        EXPECT_EQ(CompareFileIn(platform, folder.Handle(), "a.txt", given.data(), c.count, c.size, compared),
                  c.expected)
            << c.what;
        EXPECT_EQ(CompareFileIn(platform, folder.Handle(), "a.txt", given.data(), c.count, c.size + 1, compared),
                  FileComparison::Differs)
            << c.what << ", one byte longer";
    }
}

// What RemoveFileIn reads again before it deletes: a file compared as the
// same goes only while it still holds what it held then, the bytes that were
// given and the zeros behind them alike, though their bytes are not kept.
TEST(File, AFileComparedGoesOnlyWhileItHoldsWhatItHeld) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    std::vector<std::uint8_t> given(kMiB + 10);
    for (std::size_t i = 0; i < given.size(); ++i) given[i] = static_cast<std::uint8_t>(i % 251 + 1);
    const std::uint64_t size = 3 * kMiB;
    const struct {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> edit;
        FileRemoval removal;
    } cases[] = {
        {"unchanged", [](std::vector<std::uint8_t>&) {}, FileRemoval::Removed},
        {"its first byte", [](std::vector<std::uint8_t>& b) { b[0] ^= 1; }, FileRemoval::NotPlain},
        {"a byte of the second piece", [](std::vector<std::uint8_t>& b) { b[kMiB + 9] ^= 1; }, FileRemoval::NotPlain},
        {"a zero behind the bytes", [](std::vector<std::uint8_t>& b) { b[kMiB + 10] = 1; }, FileRemoval::NotPlain},
        {"the last zero", [](std::vector<std::uint8_t>& b) { b.back() = 1; }, FileRemoval::NotPlain},
        {"a zero more", [](std::vector<std::uint8_t>& b) { b.push_back(0); }, FileRemoval::NotPlain},
    };
    for (const auto& c : cases) {
        MemoryPlatform platform;
        std::vector<std::uint8_t> file = given;
        file.resize(static_cast<std::size_t>(size));
        platform.AddFile(kPath, file);
        const HeldFolder folder(platform, platform.OpenFolder("C:\\work"));
        ComparedFile compared;
        ASSERT_EQ(CompareFileIn(platform, folder.Handle(), "a.txt", given.data(), given.size(), size, compared),
                  FileComparison::Same)
            << c.what;
        c.edit(file);
        platform.AddFile(kPath, file);  // in place: the same file
        const ExpectedFile expected = AsCompared(platform, compared);
        EXPECT_EQ(platform.RemoveFileIn(folder.Handle(), "a.txt", &expected), c.removal) << c.what;
        EXPECT_EQ(platform.HasFile(kPath), c.removal != FileRemoval::Removed) << c.what;
        EXPECT_EQ(platform.OpenFileCount(), 0u) << c.what;
    }
}

}  // namespace
}  // namespace quarnel
