// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/error_advice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace quarnel {
namespace {

// The advice follows what went wrong, and for the archive what its bytes did:
// a cut archive is damaged, while the same short read of a map is not.
TEST(AdviceFor, TellsTheFailuresAPlayerMeetsApartAndAddsNothingToTheRest) {
    const std::string damaged = "The archive is damaged";
    const std::string held = "Another program may hold the file";
    const std::string full = "The disk is full.";
    const std::string missing = "A folder of this path does not exist.";
    const struct {
        Error error;
        Concerns concerns;
        std::string begins;  // empty: no advice
    } cases[] = {
        {IoFailure(kIoReadBeyondEnd), Concerns::Archive, damaged},
        {IoFailure(kIoNegativeSeek), Concerns::Archive, damaged},
        {Error("Not enough memory to read archived file \"%s\" (%s bytes)", {"a.map", "4294967295"}),
         Concerns::Archive, damaged},
        {IoFailure(kIoReadBeyondEnd), Concerns::File, ""},
        {Error("Stream write error"), Concerns::File, ""},
        {IoFailure(kAccessDenied), Concerns::Archive, held},
        {IoFailure(kAccessDenied), Concerns::File, held},
        {IoFailure(kSharingViolation), Concerns::File, held},
        {IoFailure(kIoDiskFull), Concerns::File, full},
        {IoFailure(kNoSpaceOnDisk), Concerns::File, full},
        {IoFailure(kPathNotFound), Concerns::File, missing},
        {IoFailure(kFileNotFound), Concerns::File, ""},
        {IoFailure(kDeviceIoError), Concerns::Archive, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error.Message());
        const std::optional<Advice> advice = AdviceFor(c.error, c.concerns);
        ASSERT_EQ(advice.has_value(), !c.begins.empty());
        if (!advice) continue;
        // The id is the marked text itself, so the catalogs know it.
        EXPECT_EQ(advice->Text(), advice->id);
        EXPECT_TRUE(advice->Text().starts_with(c.begins)) << advice->Text();
    }
}

TEST(NeededSpace, RoundsUpToWholeMegabytes) {
    const struct {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "The maps take 0 MB on that disk in all."},
        {1, "The maps take 1 MB on that disk in all."},
        {1000000, "The maps take 1 MB on that disk in all."},
        {1000001, "The maps take 2 MB on that disk in all."},
        {std::uint64_t{1} << 40, "The maps take 1099512 MB on that disk in all."},
    };
    for (const auto& c : cases) {
        const Advice advice = NeededSpace(c.bytes);
        EXPECT_EQ(advice.id, std::string("The maps take %d MB on that disk in all."));
        EXPECT_EQ(advice.Text(), c.text) << c.bytes;
    }
}

}  // namespace
}  // namespace quarnel
