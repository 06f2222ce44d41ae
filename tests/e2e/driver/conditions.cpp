// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "conditions.h"

#include <windows.h>

#include "app.h"
#include "fixture.h"
#include "text.h"

namespace e2e {

namespace {

std::string UserName() {
    wchar_t name[256] = {};
    DWORD size = 256;
    return GetUserNameW(name, &size) ? Narrow(name) : "";
}

// Whether this process may create a file in the root-owned /etc. Wine as root
// ignores the folder's permissions; an ordinary user gets "access denied".
DWORD CreateInRootOwnedFolder() {
    HANDLE h = CreateFileA("Z:\\etc\\quarnel-e2e-probe", GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return GetLastError();
    CloseHandle(h);
    return ERROR_SUCCESS;
}

// Whether a file name outside ASCII reaches the file system. Wine takes the
// ANSI code page from LANG alone, even when the system lacks that locale; it
// then has no character set for Unix file names and refuses such names.
DWORD CreateNonAsciiName() {
    wchar_t dir[MAX_PATH] = {};
    if (!GetTempPathW(MAX_PATH, dir)) return GetLastError();
    std::wstring path = std::wstring(dir) + L"e2e-\x0418\x0432\x0430\x043D-\x30DE\x30C3\x30D7.tmp";
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return GetLastError();
    CloseHandle(h);
    return ERROR_SUCCESS;
}

int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

}  // namespace

std::string Attributes(const Conditions& c) {
    std::string s;
    if (c.ordinaryUser) s += " user=ordinary";
    if (!c.locale.empty()) s += " locale=" + c.locale;
    if (c.dpi != 0) s += " dpi=" + std::to_string(c.dpi);
    return s;
}

void VerifyConditions(Checks& checks, const Conditions& c) {
    if (c.ordinaryUser) {
        std::string user = UserName();
        checks.Check(!user.empty() && user != "root", "runs as an ordinary user, not \"" + user + "\"");
        checks.ExpectEq("creating a file in a root-owned folder",
                        static_cast<long long>(CreateInRootOwnedFolder()), ERROR_ACCESS_DENIED);
        std::string profile = "C:\\users\\" + user + "\\";
        std::string appData = AppDataFolder();
        checks.Check(lstrcmpiW(Widen(appData.substr(0, profile.size())).c_str(), Widen(profile).c_str()) == 0,
                     "the application-data folder " + appData + " is in the profile " + profile);
    }
    if (c.codePage != 0)
        checks.ExpectEq("the driver's ANSI code page", GetACP(), c.codePage);
    if (!c.locale.empty() && c.unicodeFileNames)
        checks.ExpectEq("creating a file with a Cyrillic and Japanese name",
                        static_cast<long long>(CreateNonAsciiName()), ERROR_SUCCESS);
    if (!c.locale.empty() && !c.unicodeFileNames)
        checks.Check(CreateNonAsciiName() != ERROR_SUCCESS,
                     "under " + c.locale + ", creating a file with a Cyrillic and Japanese name is refused");
    if (c.dpi != 0) checks.ExpectEq("the screen's dots per inch", ScreenDpi(), c.dpi);
}

}  // namespace e2e
