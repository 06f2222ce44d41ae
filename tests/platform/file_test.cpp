// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The self-closing file: loud on the normal path, quiet on the error path,
// and never closed twice.
#include "platform/file.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace quarnel
