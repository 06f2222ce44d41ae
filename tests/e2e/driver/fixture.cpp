// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixture.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "app.h"
#include "mkbig/big4_writer.h"
#include "text.h"

namespace e2e {

namespace {

std::vector<quarnel::Big4Entry> WriterEntries(const std::vector<Entry>& entries) {
    std::vector<quarnel::Big4Entry> out;
    for (const Entry& e : entries) out.push_back({.name = e.name, .data = e.stored});
    return out;
}

std::string Fmt(const char* f, long long v) {
    char buf[160];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

std::string HexLine(const char* prefix, uint32_t v) {
    char buf[80];
    std::snprintf(buf, sizeof buf, "%s0x%X", prefix, static_cast<unsigned>(v));
    return buf;
}

}  // namespace

Bytes BytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes BuildBig4(std::vector<Entry>& entries) {
    const std::vector<quarnel::Big4Entry> written = WriterEntries(entries);
    const quarnel::Big4Layout layout = quarnel::LayOutBig4(written);
    for (size_t i = 0; i < entries.size(); ++i) entries[i].addr = static_cast<uint32_t>(layout.dataAt[i]);
    return quarnel::WriteBig4(written);
}

std::string OutputPath(const Entry& e, const std::string& mapsText) {
    std::string out = e.out;
    size_t at = out.find("<M>");
    if (at == std::string::npos) return out;
    std::string maps = mapsText;
    if (!maps.empty() && maps.back() != '\\') maps += '\\';
    out.replace(at, 3, maps);
    return out;
}

std::vector<std::string> ExpectedRunTrace(const std::string& archivePath, uint64_t archiveBytes,
                                          const std::vector<Entry>& entries,
                                          const std::string& mapsText) {
    const uint32_t infoSize = static_cast<uint32_t>(quarnel::LayOutBig4(WriterEntries(entries)).tableEnd);
    std::vector<std::string> t = {
        "BIG4 -> Initializing Extraction...",
        "BIG4 -> Opening archive: " + archivePath,
        "BIG4 -> Header OK",
        Fmt("BIG4 -> Archive size: %lld bytes.", static_cast<long long>(archiveBytes)),
        Fmt("BIG4 -> Found %lld archived files.", static_cast<long long>(entries.size())),
        HexLine("BIG4 -> File Information block size: ", infoSize),
        Fmt("BIG4 -> Processing %lld files:", static_cast<long long>(entries.size())),
    };
    for (const Entry& e : entries) {
        t.push_back("BIG4 -> Copying archived file name.");
        t.push_back("BIG4 -> Reading archived file data.");
        if (e.name.size() > 250)
            t.push_back("BIG4 -> Warning: Archived file name exceeded 250 characters!");
        // Read in the ANSI code page: the program's and the driver's are one.
        t.push_back("BIG4 -> ArchivedFile.Name = " + FromAnsi(e.name));
        t.push_back(HexLine("BIG4 -> ArchivedFile.Addr = ", e.addr));
        t.push_back(HexLine("BIG4 -> ArchivedFile.Size = ", static_cast<uint32_t>(e.stored.size())));
        if (e.usize) t.push_back(HexLine("BIG4 -> ArchivedFile.USize = ", e.usize));
        t.push_back("BIG4 -> Decompressing archived file.");
        if (e.usize && e.decoded != static_cast<int32_t>(e.usize)) {
            char buf[160];
            std::snprintf(buf, sizeof buf,
                          "BIG4 -> Warning: Decompressed data size (%d) does not match expected "
                          "header size (%d).",
                          static_cast<int>(e.decoded), static_cast<int>(e.usize));
            t.push_back(buf);
        }
        t.push_back("BIG4 -> Creating directories.");
        t.push_back("BIG4 -> Output File Name: " + OutputPath(e, mapsText));
        if (e.written) t.push_back("BIG4 -> Saving file.");
        t.push_back("BIG4 -> Freeing memory.");
    }
    return t;
}

void WriteFileBytes(const std::string& path, const Bytes& data) {
    HANDLE h = CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw Abort{"cannot create " + path + " (" + std::to_string(GetLastError()) + ")"};
    DWORD done = 0;
    BOOL ok = WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &done, nullptr);
    CloseHandle(h);
    if (!ok || done != data.size()) throw Abort{"cannot write " + path};
}

bool ReadFileBytes(const std::string& path, Bytes& out) {
    HANDLE h = CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    GetFileSizeEx(h, &size);
    out.assign(static_cast<size_t>(size.QuadPart), 0);
    DWORD done = 0;
    BOOL ok = out.empty() || ReadFile(h, out.data(), static_cast<DWORD>(out.size()), &done, nullptr);
    CloseHandle(h);
    return ok && done == out.size();
}

bool FileExists(const std::string& path) {
    DWORD a = GetFileAttributesW(Widen(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

void MakeDirs(const std::string& path) {
    for (size_t i = 3; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '\\') {
            std::string part = path.substr(0, i);
            if (!CreateDirectoryW(Widen(part).c_str(), nullptr) &&
                GetLastError() != ERROR_ALREADY_EXISTS)
                throw Abort{"cannot create folder " + part};
        }
    }
}

std::vector<std::string> ListFiles(const std::string& root) {
    std::vector<std::string> found;
    std::function<void(const std::string&)> walk = [&](const std::string& rel) {
        WIN32_FIND_DATAW fd;
        std::string base = rel.empty() ? root : root + "\\" + rel;
        HANDLE h = FindFirstFileW(Widen(base + "\\*").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) return;
        do {
            std::string n = Narrow(fd.cFileName);
            if (n == "." || n == "..") continue;
            std::string r = rel.empty() ? n : rel + "\\" + n;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                walk(r);
            else
                found.push_back(r);
        } while (FindNextFileW(h, &fd));
        FindClose(h);
    };
    walk("");
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::string> ListNames(const std::string& folder) {
    std::vector<std::string> found;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(Widen(folder + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return found;
    do {
        std::string n = Narrow(fd.cFileName);
        if (n != "." && n != "..") found.push_back(n);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    std::sort(found.begin(), found.end());
    return found;
}

namespace {

// The game's key in the 32-bit view, made where it is missing.
HKEY OpenGameKey() {
    HKEY key = nullptr;
    const LONG rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Electronic Arts\\Electronic Arts\\Red Alert 3",
                                    0, nullptr, 0, KEY_WRITE | KEY_WOW64_32KEY, nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) throw Abort{"cannot create the registry key (" + std::to_string(rc) + ")"};
    return key;
}

void SetGameValue(const std::string& name, DWORD type, const BYTE* data, DWORD size) {
    HKEY key = OpenGameKey();
    const LONG rc = RegSetValueExW(key, Widen(name).c_str(), 0, type, data, size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) throw Abort{"cannot set " + name + " (" + std::to_string(rc) + ")"};
}

}  // namespace

void SetGameText(const std::string& name, const std::string& text) {
    const std::wstring value = Widen(text);
    SetGameValue(name, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

void SetGameNumber(const std::string& name, std::uint32_t number) {
    const DWORD value = number;
    SetGameValue(name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

void SetInstallDir(InstallDir kind, const std::string& text) {
    if (kind == InstallDir::kNoKey) return;
    HKEY key = OpenGameKey();
    LONG rc = ERROR_SUCCESS;
    if (kind == InstallDir::kText) {
        std::wstring value = Widen(text);
        rc = RegSetValueExW(key, L"Install Dir", 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    } else if (kind == InstallDir::kDword) {
        DWORD v = 1;
        rc = RegSetValueExW(key, L"Install Dir", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v),
                            sizeof v);
    }
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) throw Abort{"cannot set Install Dir (" + std::to_string(rc) + ")"};
}

namespace {

// The Unix file behind a Windows path, by Wine's own export.
std::string UnixPathOf(const std::string& windowsPath) {
    using UnixName = char*(CDECL*)(const wchar_t*);
    auto unixName = SystemFunction<UnixName>("kernel32.dll", "wine_get_unix_file_name");
    if (!unixName) throw Abort{"not running under Wine: no wine_get_unix_file_name"};
    char* path = unixName(Widen(windowsPath).c_str());
    if (!path) throw Abort{"no Unix path for " + windowsPath};
    std::string unix = path;
    HeapFree(GetProcessHeap(), 0, path);
    return unix;
}

// Puts a request for the runner in a file of the given kind and waits until
// the runner has taken it.
void AskTheRunner(const Env& env, const std::string& kind, const std::string& request, const std::string& what) {
    if (env.shotsDir.empty()) throw Abort{"no request folder (--shots) to ask the runner in"};
    static int count = 0;
    std::string req = env.shotsDir + "\\" + kind + "-" + std::to_string(++count) + "." + kind;
    WriteFileBytes(req, BytesOf(request));
    auto until = GetTickCount64() + 15000;
    while (FileExists(req) && GetTickCount64() < until) Sleep(50);
    if (FileExists(req)) {
        DeleteFileW(Widen(req).c_str());
        throw Abort{"the runner did not take the request to " + what};
    }
}

}  // namespace

void PlantLink(const Env& env, const std::string& link, const std::string& pointsTo) {
    AskTheRunner(env, "link", UnixPathOf(link) + "\n" + UnixPathOf(pointsTo) + "\n", "link " + link);
}

void ProtectFolder(const Env& env, const std::string& folder) {
    if (!env.conditions.ordinaryUser)
        throw Abort{"protecting " + folder + " needs the condition user=ordinary"};
    AskTheRunner(env, "protect", UnixPathOf(folder), "protect " + folder);
    std::string probe = folder + (folder.back() == '\\' ? "" : "\\") + "e2e-probe.tmp";
    HANDLE h = CreateFileW(Widen(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    DWORD err = h == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    if (err != ERROR_ACCESS_DENIED)
        throw Abort{"creating a file in the protected " + folder + " gave " + std::to_string(err) +
                    ", not access denied"};
}

void SetAppDataFolder(const std::string& path) {
    HKEY key = nullptr;
    LONG rc = RegCreateKeyExW(HKEY_CURRENT_USER,
                              L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                              0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) throw Abort{"cannot open User Shell Folders (" + std::to_string(rc) + ")"};
    std::wstring value = Widen(path);
    rc = RegSetValueExW(key, L"AppData", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) throw Abort{"cannot set AppData (" + std::to_string(rc) + ")"};
}

std::string AppDataFolder() {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, path)))
        throw Abort{"no application-data folder in this prefix"};
    return Narrow(path);
}

}  // namespace e2e
