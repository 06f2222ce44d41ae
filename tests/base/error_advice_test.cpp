// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/error_advice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarnel {
namespace {

const std::string kArchive = "C:\\game\\Data\\MapsCampaign.big";
const std::string kMap = "C:\\Maps\\MAP_MP_COOP_x\\MAP_MP_COOP_x.map";

Error At(Error error, const std::string& path) {
    error.SetPath(path);
    return error;
}

// The advice follows what went wrong, and for the archive what its bytes did:
// a cut archive is damaged, while the same short read of a map is not, nor
// of an archive other than the one the host read.
TEST(AdviceFor, TellsTheFailuresAPlayerMeetsApartAndAddsNothingToTheRest) {
    const std::string damaged = "The archive is damaged";
    const std::string held = "Another program may hold the file";
    const std::string full = "The disk is full.";
    const std::string missing = "A folder of this path does not exist.";
    const struct {
        Error error;
        std::string archivePath;
        std::string begins;  // empty: no advice
    } cases[] = {
        {At(IoFailure(kIoReadBeyondEnd), kArchive), kArchive, damaged},
        {At(IoFailure(kIoNegativeSeek), kArchive), kArchive, damaged},
        {At(Error("Not enough memory to read archived file \"%s\" (%s bytes)", {"a.map", "4294967295"}), kArchive),
         kArchive, damaged},
        {At(IoFailure(kIoReadBeyondEnd), kMap), kArchive, ""},
        {At(IoFailure(kIoReadBeyondEnd), kArchive), "", ""},
        {At(IoFailure(kIoReadBeyondEnd), kArchive), "C:\\other\\MapsCampaign.big", ""},
        {At(Error("Stream write error"), kMap), kArchive, ""},
        {At(IoFailure(kAccessDenied), kArchive), kArchive, held},
        {At(IoFailure(kAccessDenied), kMap), kArchive, held},
        {At(IoFailure(kSharingViolation), kMap), kArchive, held},
        {At(IoFailure(kIoDiskFull), kMap), kArchive, full},
        {At(IoFailure(kNoSpaceOnDisk), kMap), "", full},
        {At(IoFailure(kPathNotFound), kMap), kArchive, missing},
        {At(IoFailure(kFileNotFound), kMap), kArchive, ""},
        {At(IoFailure(kDeviceIoError), kArchive), kArchive, ""},
        {Error("Invalid data type for 'Install Dir'"), "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error.Message() + " at " + c.error.Path());
        const std::optional<Advice> advice = AdviceFor(c.error, c.archivePath);
        ASSERT_EQ(advice.has_value(), !c.begins.empty());
        if (!advice) continue;
        // The id is the marked text itself, so the catalogs know it.
        EXPECT_EQ(advice->Text(), advice->id);
        EXPECT_TRUE(advice->Text().starts_with(c.begins)) << advice->Text();
    }
}

// A title list that could not be written leaves the maps written: that comes
// first, then what to do for its code, the folder named where it was denied.
TEST(TitleListAdvice, SaysTheMapsAreWrittenThenWhatToDo) {
    const std::string missing =
        "The maps are written, but the title list mod.str is missing: the game would list the maps under their file "
        "names.";
    const std::string folder = "C:\\Program Files (x86)\\Red Alert 3\\Data";
    const struct {
        int code;
        std::vector<std::string> lines;
    } cases[] = {
        {kAccessDenied,
         {missing, "Make the folder " + folder + " writable for the user who plays the game, then try again."}},
        {kCancelled,
         {missing, "Windows asked for an administrator's consent to write it, and it was declined. Run Quarnel again "
                   "and choose Yes."}},
        {kSharingViolation, {missing, "Another program may hold the file, or the folder may be protected. Close the "
                                      "game and its tools, or choose a folder you may write to, then try again."}},
        {kIoDiskFull, {missing, "The disk is full. Free some space on it, then try again."}},
        {kGeneralFailure, {missing}},
    };
    for (const auto& c : cases) {
        const Error error("Cannot create file \"%s\". %s", {folder + "\\mod.str", "reason"}, c.code);
        std::vector<std::string> lines;
        for (const Advice& advice : TitleListAdvice(error, folder)) lines.push_back(advice.Text());
        EXPECT_EQ(lines, c.lines) << c.code;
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
