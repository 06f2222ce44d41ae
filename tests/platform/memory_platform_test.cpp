// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The in-memory platform is what every core test stands on: when it is more
// forgiving than Windows, faults in the core pass unnoticed. Here is what it
// alone has (paths as Windows spells them, its limits, faults, accounting);
// the contract it shares with the POSIX platform is platform_contract_test.cpp.
#include "platform/memory_platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "base/error.h"
#include "platform/page_allocator.h"
#include "support/held_paths.h"
#include "support/io_code.h"

namespace quarnel {
namespace {

// A copy would share the machine's state with the original, and the first of
// the two to go would free it under the other.
static_assert(!std::is_copy_constructible_v<MemoryPlatform> && !std::is_copy_assignable_v<MemoryPlatform>);

using Bytes = std::vector<std::uint8_t>;

using test::IoCodeOf;

TEST(MemoryPlatformPaths, CanonicalResolvesDotsSeparatorsDriveCaseAndCurrentFolder) {
    MemoryPlatform fs;  // current folder C:\work
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"c:\\Maps\\a\\..\\b.map", "C:\\Maps\\b.map"},
        {"d:/Games//Data/./x.big", "D:\\Games\\Data\\x.big"},
        {"MapsCampaign.big", "C:\\work\\MapsCampaign.big"},
        {"..\\up.txt", "C:\\up.txt"},
        {"\\rooted\\f", "C:\\rooted\\f"},
        {"C:\\..\\..\\x", "C:\\x"},
        {"C:\\folder\\", "C:\\folder"},
        {"c:", "C:\\"},
        {"C:\\maps. \\x.map. ", "C:\\maps\\x.map"},
    };
    for (const auto& c : cases) EXPECT_EQ(fs.Canonical(c.in), c.out) << c.in;

    fs.SetCurrentFolder("d:\\games\\");
    EXPECT_EQ(fs.Canonical("mod.str"), "D:\\games\\mod.str");
    EXPECT_EQ(fs.AbsolutePath("sub\\"), "D:\\games\\sub\\");
}

TEST(MemoryPlatformPaths, NamesMatchWithoutRegardToCaseAndKeepTheirFirstSpelling) {
    MemoryPlatform fs;
    fs.AddFile("C:\\Data\\MapsCampaign.big", "BIG4");
    EXPECT_EQ(fs.KindOf("c:/DATA/mapscampaign.BIG"), EntryKind::File);

    FileHandle f = fs.OpenRead("C:\\DATA\\MAPSCAMPAIGN.BIG");
    char magic[4];
    fs.Read(f, magic, 4);
    fs.Close(f);
    EXPECT_EQ(std::string(magic, 4), "BIG4");

    EXPECT_EQ(test::CreateNewAt(fs, "c:\\data\\MAPSCAMPAIGN.BIG", ShareMode::ReadWrite), kNoFile);
    EXPECT_EQ(fs.FilePaths(), std::vector<std::string>{"C:\\Data\\MapsCampaign.big"});
    EXPECT_EQ(fs.CreatedPaths(), std::vector<std::string>{"C:\\Data\\MAPSCAMPAIGN.BIG"});
}

// Windows counts a path's length in UTF-16 units: a Cyrillic or Japanese
// character is one however many bytes it takes, and one beyond U+FFFF is two.
TEST(MemoryPlatformFiles, FullPathLimitCountsUtf16UnitsNotBytes) {
    const struct {
        const char* what;
        std::string character;
        std::size_t units;
    } fills[] = {
        {"ASCII", "n", 1},
        {"Cyrillic, 2 bytes", "Ж", 1},
        {"Japanese, 3 bytes", "表", 1},
        {"beyond U+FFFF, 4 bytes", "\xF0\x9F\x97\xBA", 2},
    };
    const std::string folder = "C:\\data\\";  // 8 units
    for (const auto& f : fills) {
        for (const std::size_t total : {259u, 260u}) {
            // The character as often as it fits, topped up with ASCII.
            std::string path = folder;
            std::size_t units = folder.size();
            for (; units + f.units <= total; units += f.units) path += f.character;
            path.append(total - units, 'n');
            MemoryPlatform fs;
            fs.AddFolder(folder);
            const int code = IoCodeOf([&] { fs.Close(test::CreateNewAt(fs, path, ShareMode::ReadWrite)); });
            EXPECT_EQ(code, total <= kMaxPathLength ? 0 : kFilenameTooLong) << f.what << ", " << total << " units";
            EXPECT_EQ(fs.HasFile(path), total <= kMaxPathLength) << f.what << ", " << total << " units";
        }
    }
}

TEST(MemoryPlatformFiles, WriteBeyondDiskCapacityWritesWhatFitsThenFailsWith101) {
    MemoryPlatform fs;
    fs.AddFile("C:\\work\\other.map", "1234");  // 4 of the 10 bytes
    fs.SetDiskCapacity(10);
    // Emptying a file gives its bytes back before the new ones count.
    FileHandle f = fs.CreateInPlace("other.map", ShareMode::ReadWrite);
    fs.Write(f, "0123456789", 10);
    fs.Close(f);

    fs.AddFile("C:\\work\\other.map", "1234");
    f = test::CreateNewAt(fs, "new.map", ShareMode::ReadWrite);
    try {
        fs.Write(f, "abcdefgh", 8);
        FAIL() << "a write beyond the capacity must fail";
    } catch (const Error& e) {
        EXPECT_EQ(e.IoCode(), 101);
        EXPECT_EQ(e.Message(), "Disk full");
    }
    EXPECT_EQ(fs.FileText("new.map"), "abcdef");
}

// Zeros that a file is extended by are not held, but they count on the disk
// as on a file system without sparse files: too many fail as Windows fails.
TEST(MemoryPlatformFiles, SetSizeBeyondDiskCapacityFailsWith112AndKeepsTheSize) {
    MemoryPlatform fs;
    fs.AddFile("C:\\work\\other.map", "1234");
    fs.SetDiskCapacity(10);
    const FileHandle f = test::CreateNewAt(fs, "new.map", ShareMode::ReadWrite);
    fs.Write(f, "ab", 2);
    fs.SetSize(f, 6);
    EXPECT_EQ(IoCodeOf([&] { fs.SetSize(f, 7); }), 112);
    EXPECT_EQ(fs.Size(f), 6u);
    fs.Close(f);
    EXPECT_EQ(fs.FileBytes("new.map"), (std::vector<std::uint8_t>{'a', 'b', 0, 0, 0, 0}));
}

TEST(MemoryPlatformFiles, WriteThroughAReadOnlyHandleIsRefused) {
    MemoryPlatform fs;
    fs.AddFile("C:\\a.bin", "abc");
    const FileHandle f = fs.OpenRead("C:\\a.bin");
    EXPECT_EQ(IoCodeOf([&] { fs.Write(f, "x", 1); }), 5);
    EXPECT_EQ(fs.FileText("C:\\a.bin"), "abc");
}

TEST(MemoryPlatformFaults, FireOnTheNthMatchingCallOnly) {
    MemoryPlatform fs;
    // Only creates under a MAP_MP_COOP_ folder count; the second of them fails.
    fs.InjectFault(Fault{.op = Op::CreateNew, .pathContains = "map_mp_coop_", .nth = 2, .code = 112});
    fs.AddFolder("C:\\maps\\MAP_MP_COOP_1");
    const char* paths[] = {"C:\\maps\\MAP_MP_COOP_1\\a.map", "C:\\maps\\other.txt",
                           "C:\\maps\\MAP_MP_COOP_1\\b.map", "C:\\maps\\MAP_MP_COOP_1\\c.map"};
    std::vector<int> codes;
    for (const char* path : paths) {
        codes.push_back(IoCodeOf([&] { fs.Close(test::CreateNewAt(fs, path, ShareMode::ReadWrite)); }));
    }
    EXPECT_EQ(codes, (std::vector<int>{0, 0, 112, 0}));
    EXPECT_FALSE(fs.HasFile(paths[2]));
}

TEST(MemoryPlatformFaults, PartialMovesRaiseTheShortCodeOrTheGivenOne) {
    const struct {
        Op op;
        bool useCode;
        int code;
    } cases[] = {
        {Op::Read, false, 100},
        {Op::Read, true, 1117},
        {Op::Write, false, 101},
        {Op::Write, true, 112},
    };
    for (const auto& c : cases) {
        MemoryPlatform fs;
        fs.AddFile("C:\\a.bin", "0123456789");
        fs.InjectFault(
            Fault{.op = c.op, .pathContains = "A.BIN", .code = c.code, .partial = 3, .useCode = c.useCode});
        const FileHandle f =
            c.op == Op::Read ? fs.OpenRead("C:\\a.bin") : fs.CreateInPlace("C:\\a.bin", ShareMode::None);
        char buffer[8] = {};
        EXPECT_EQ(IoCodeOf([&] {
                      if (c.op == Op::Read) {
                          fs.Read(f, buffer, 8);
                      } else {
                          fs.Write(f, "abcdefgh", 8);
                      }
                  }),
                  c.code);
        // The position is past what was moved: the next call goes on from there.
        if (c.op == Op::Read) {
            EXPECT_EQ(std::string(buffer), "012");
            fs.Read(f, buffer, 1);
            EXPECT_EQ(buffer[0], '3');
        } else {
            EXPECT_EQ(fs.FileText("C:\\a.bin"), "abc");
            fs.Write(f, "+", 1);
            EXPECT_EQ(fs.FileText("C:\\a.bin"), "abc+");
        }
    }
}

TEST(MemoryPlatformFaults, QueriesThatFailReportAbsenceInsteadOfThrowing) {
    MemoryPlatform fs;
    fs.AddFile("C:\\a.big", "x");
    fs.SetFreeBytes("C:\\", 1000);
    fs.InjectFault(Fault{.op = Op::KindOf});
    fs.InjectFault(Fault{.op = Op::KindOf, .pathContains = "work"});
    fs.InjectFault(Fault{.op = Op::CreateFolder});
    fs.InjectFault(Fault{.op = Op::FreeBytes});
    fs.InjectFault(Fault{.op = Op::AllocatePages});
    EXPECT_EQ(fs.KindOf("C:\\a.big"), EntryKind::Missing);
    EXPECT_EQ(fs.KindOf("C:\\work"), EntryKind::Missing);
    EXPECT_FALSE(test::CreateFolderAt(fs, "C:\\new"));
    EXPECT_EQ(fs.FreeBytes("C:\\"), -1);
    EXPECT_EQ(fs.Pages().Allocate(4096), nullptr);
    // Each fault fires once; the second call succeeds.
    EXPECT_EQ(fs.KindOf("C:\\a.big"), EntryKind::File);
    EXPECT_EQ(fs.KindOf("C:\\work"), EntryKind::Folder);
    EXPECT_TRUE(test::CreateFolderAt(fs, "C:\\new"));
    EXPECT_EQ(fs.FreeBytes("C:\\"), 1000);
    void* pages = fs.Pages().Allocate(4096);
    EXPECT_NE(pages, nullptr);
    fs.Pages().Release(pages);
}

TEST(MemoryPlatformPages, AccountingInWholePagesUnderTheLimit) {
    MemoryPlatform fs;
    fs.SetPageLimit(3 * 4096);
    PageAllocator& pages = fs.Pages();
    EXPECT_EQ(pages.Allocate(0), nullptr);
    auto* a = static_cast<std::uint8_t*>(pages.Allocate(1));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(fs.PagesInUse(), 4096u);
    auto* b = static_cast<std::uint8_t*>(pages.Allocate(4097));  // two pages
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(fs.PagesInUse(), 3 * 4096u);
    EXPECT_EQ(pages.Allocate(1), nullptr);  // the limit is reached
    EXPECT_EQ(pages.Allocate(0xFFFFFFFFFFFFFFFFull), nullptr);  // rounding up must not wrap
    b[8191] = 1;  // the whole last page is usable
    pages.Release(a);
    pages.Release(b);
    EXPECT_EQ(fs.PagesInUse(), 0u);
    EXPECT_EQ(fs.PagesKept(), 3 * 4096u);  // kept for reuse, still counted
    EXPECT_EQ(fs.PeakPagesInUse(), 3 * 4096u);
    pages.ReleaseKept();
    EXPECT_EQ(fs.PagesKept(), 0u);
}

// Stricter than the real platforms: fresh pages hold garbage until their
// user writes them, so a read of a byte never written shows.
TEST(MemoryPlatformPages, FreshPagesHoldGarbage) {
    MemoryPlatform fs;
    auto* block = static_cast<std::uint8_t*>(fs.Pages().Allocate(6000));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::count(block, block + 8192, 0xA5), 8192);
    fs.Pages().Release(block);
}

// A game under Program Files: the user reads it, but creates and replaces
// nothing there or below it, and the rights query says so without trying.
TEST(MemoryPlatformRights, ProtectedFolderRefusesCreationBelowItAndTheQueryAgrees) {
    MemoryPlatform fs;
    fs.AddFile("C:\\Program Files\\RA3\\Data\\MapsCampaign.big", "BIG4");
    fs.AddFile("C:\\Program Files\\RA3\\Data\\mod.str", "old list");
    fs.AddFolder("C:\\Program Files\\RA3 Tools");
    fs.ProtectFolder("c:\\program files\\RA3\\");

    struct Row {
        const char* folder;
        bool mayCreate;
    };
    const Row rows[] = {
        {"C:\\Program Files\\RA3", false},
        {"C:\\Program Files\\RA3\\Data\\", false},  // below the protected folder
        {"C:\\Program Files", true},                 // above it
        {"C:\\Program Files\\RA3 Tools", true},      // a name that merely begins the same
        {"", true},                                  // the current folder, C:\work
        {"C:\\Program Files\\missing", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.folder);
        EXPECT_EQ(fs.MayCreateFilesIn(r.folder), r.mayCreate);
        const std::string folder = *r.folder == '\0' ? "" : std::string(r.folder) + "\\";
        const int expected = r.mayCreate ? 0 : fs.KindOf(r.folder) == EntryKind::Folder ? kAccessDenied : kPathNotFound;
        EXPECT_EQ(IoCodeOf([&] { fs.Close(test::CreateNewAt(fs, folder + "new.txt", ShareMode::None)); }), expected);
        EXPECT_EQ(test::CreateFolderAt(fs, folder + "sub"), r.mayCreate);
    }

    // An existing file there is neither replaced nor emptied, but still read.
    EXPECT_EQ(IoCodeOf([&] { fs.CreateInPlace("C:\\Program Files\\RA3\\Data\\mod.str", ShareMode::None); }),
              kAccessDenied);
    EXPECT_EQ(fs.FileText("C:\\Program Files\\RA3\\Data\\mod.str"), "old list");
    EXPECT_EQ(IoCodeOf([&] { fs.Close(fs.OpenRead("C:\\Program Files\\RA3\\Data\\MapsCampaign.big")); }), 0);
    EXPECT_EQ(fs.OpenFileCount(), 0u);
}

TEST(MemoryPlatformQueries, FreeBytesPerDriveAndMinusOneWhenUnknown) {
    MemoryPlatform fs;
    fs.SetFreeBytes("c:\\", 629145600);
    EXPECT_EQ(fs.FreeBytes("C:\\"), 629145600);
    EXPECT_EQ(fs.FreeBytes("C:\\work\\"), 629145600);  // any folder of the drive
    EXPECT_EQ(fs.FreeBytes("C:\\missing\\"), -1);
    fs.AddFolder("D:\\");
    EXPECT_EQ(fs.FreeBytes("D:\\"), -1);
}

}  // namespace
}  // namespace quarnel
