// The Win32 platform layer itself, in the driver's own process: what the
// unit tests check of the in-memory and POSIX platforms, on the real calls.
// Moving a file over its target must fail exactly where creating the target
// failed, with the same code; and kept page blocks must read zero where a new
// user does not write, and give their excess back to the system.
#include "platform_layer.h"

#include <windows.h>

#include <cstring>
#include <functional>
#include <string>

#include "app.h"
#include "fixture.h"
#include "text.h"
#include "platform/error.h"
#include "platform/platform.h"
#include "platform/whole_file.h"
#include "platform/win32_platform.h"

namespace e2e {
namespace {

const std::string kFolder = "C:\\layer";
const std::string kTarget = kFolder + "\\target.map";

int CodeOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const quarnel::Error& error) {
        return error.IoCode();
    }
    return 0;
}

// CreateFile with CREATE_ALWAYS, as the program created its files before it
// wrote them whole: the code of its refusal, 0 when none.
int CreateInPlace(quarnel::ShareMode share) {
    const DWORD sharing = share == quarnel::ShareMode::None ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE;
    const HANDLE h = CreateFileW(Widen(kTarget).c_str(), GENERIC_READ | GENERIC_WRITE, sharing, nullptr,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
    CloseHandle(h);
    return 0;
}

// Each target is created in place, as the program did before, and written
// whole through its temporary file, as it does now; the two must fail alike,
// except where the table says why not. A `created` of -1: Wine as root lets
// the creation through where Windows refuses it (CreateFile's documented 5).
void ReplaceFailsAsCreateDid(Checks& c, quarnel::Platform& platform) {
    using quarnel::ShareMode;
    constexpr DWORD kNoHolder = ~0u;
    constexpr DWORD kShared = FILE_SHARE_READ | FILE_SHARE_WRITE;
    const struct {
        const char* what;
        DWORD holderShare;  // another opener's sharing
        DWORD attributes;
        ShareMode share;
        int created;
        int replaced;
    } cases[] = {
        {"a free target", kNoHolder, FILE_ATTRIBUTE_NORMAL, ShareMode::ReadWrite, 0, 0},
        {"a read-only target", kNoHolder, FILE_ATTRIBUTE_READONLY, ShareMode::ReadWrite, -1, ERROR_ACCESS_DENIED},
        {"a target held without sharing", 0, FILE_ATTRIBUTE_NORMAL, ShareMode::ReadWrite, ERROR_SHARING_VIOLATION,
         ERROR_SHARING_VIOLATION},
        {"a target held shared, none asked", kShared, FILE_ATTRIBUTE_NORMAL, ShareMode::None,
         ERROR_SHARING_VIOLATION, ERROR_SHARING_VIOLATION},
        // No file is moved over an open one, shared or not: where the target
        // used to be written in place, the move is refused.
        {"a target held shared, sharing asked", kShared, FILE_ATTRIBUTE_NORMAL, ShareMode::ReadWrite, 0,
         ERROR_ACCESS_DENIED},
    };
    MakeDirs(kFolder);
    for (const auto& k : cases) {
        const std::string what = k.what;
        for (const bool replacing : {false, true}) {
            if (!replacing && k.created < 0) continue;
            WriteFileBytes(kTarget, BytesOf("old"));
            SetFileAttributesA(kTarget.c_str(), k.attributes);
            HANDLE holder = INVALID_HANDLE_VALUE;
            if (k.holderShare != kNoHolder)
                holder = CreateFileA(kTarget.c_str(), GENERIC_READ, k.holderShare, nullptr, OPEN_EXISTING, 0, nullptr);
            const int code = replacing ? CodeOf([&] { quarnel::WriteWholeFile(platform, kTarget, "new", 3, k.share); })
                                       : CreateInPlace(k.share);
            if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
            SetFileAttributesA(kTarget.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (!replacing) {
                c.ExpectEq(what + ", created in place: code", code, k.created);
                continue;
            }
            c.ExpectEq(what + ", written whole: code", code, k.replaced);
            Bytes now;
            c.Check(ReadFileBytes(kTarget, now) && now == BytesOf(k.replaced == 0 ? "new" : "old"),
                    what + ": the target is " + (k.replaced == 0 ? "the new file" : "as it was"));
            c.ExpectLines(what + ": no temporary file is left", ListNames(kFolder + "\\"), {"target.map"});
        }
    }
}

void KeptPagesReadZeroAndShrink(Checks& c, quarnel::Platform& platform) {
    constexpr std::size_t kPage = 4096;
    auto* first = static_cast<unsigned char*>(platform.AllocatePages(3 * kPage, 3 * kPage));
    std::memset(first, 0xEE, 3 * kPage);
    platform.ReleasePages(first);
    auto* second = static_cast<unsigned char*>(platform.AllocatePages(5000, 1000));
    c.Check(second == first, "a kept block is handed out again");
    bool zero = true;
    for (std::size_t i = 1000; i < 2 * kPage; ++i) zero = zero && second[i] == 0;
    c.Check(zero, "a kept block reads zero beyond what its new user fills");

    // A new block beside it makes the kept one give back what its request
    // does not need: 2 of its 3 pages stay committed.
    void* other = platform.AllocatePages(4 * kPage, 0);
    MEMORY_BASIC_INFORMATION tail{};
    VirtualQuery(second + 2 * kPage, &tail, sizeof tail);
    c.Check(tail.State == MEM_RESERVE, "the excess of a block in use is decommitted");
    platform.ReleasePages(second);
    platform.ReleasePages(other);
    platform.ReleaseKeptPages();
    MEMORY_BASIC_INFORMATION head{};
    VirtualQuery(first, &head, sizeof head);
    c.Check(head.State == MEM_FREE, "kept blocks are released to the system");
}

}  // namespace

// The elevated mode's platform, held to the folder, renames relative to
// it: its refusals must be the same.
void PlatformLayer(Checks& c, const Env&) {
    const auto platform = quarnel::MakeNativePlatform();
    ReplaceFailsAsCreateDid(c, *platform);
    int openError = 0;
    const auto rooted = quarnel::MakeRootedWin32Platform(+[] { return false; }, kFolder, openError);
    c.Check(rooted != nullptr, "the folder is held, code " + std::to_string(openError));
    if (rooted != nullptr) ReplaceFailsAsCreateDid(c, *rooted);
    KeptPagesReadZeroAndShrink(c, *platform);
}

}  // namespace e2e
