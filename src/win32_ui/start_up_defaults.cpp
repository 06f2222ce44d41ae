// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32_ui/start_up_defaults.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/win32_wide.h"

using quarnel::MachineValue;

std::string AppDataFolder() {
    constexpr int kCsidlAppData = 26;  // CSIDL_APPDATA: the roaming one
    LPITEMIDLIST list = nullptr;
    if (::SHGetSpecialFolderLocation(nullptr, kCsidlAppData, &list) != S_OK || list == nullptr) return "";
    wchar_t path[MAX_PATH] = {};
    const BOOL found = ::SHGetPathFromIDListW(list, path);
    ::CoTaskMemFree(list);
    return found ? quarnel::Narrow(path) : std::string();
}

// The game's installer is a 32-bit program, so its key sits in the 32-bit
// view of the registry; KEY_WOW64_32KEY reaches it from a 64-bit build.
std::optional<MachineValue> ReadMachineValue(const std::string& key, const std::string& name) {
    HKEY hkey = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, quarnel::Widen(key).c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &hkey) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    struct KeyCloser {
        HKEY h;
        ~KeyCloser() { ::RegCloseKey(h); }
    } closer{hkey};

    const std::wstring wideName = quarnel::Widen(name);
    std::vector<BYTE> data(512);
    DWORD type = REG_NONE;
    LONG status;
    for (;;) {
        DWORD size = static_cast<DWORD>(data.size());
        status = ::RegQueryValueExW(hkey, wideName.c_str(), nullptr, &type, data.data(), &size);
        if (status == ERROR_MORE_DATA) {
            data.resize(std::max<std::size_t>(size, data.size() * 2));
            continue;
        }
        data.resize(size);
        break;
    }
    if (status != ERROR_SUCCESS) return MachineValue{};
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
        // The size is in bytes; an odd last byte is half a unit and is
        // dropped. The stored text need not end in a NUL; when it does,
        // it ends there.
        std::wstring text(data.size() / sizeof(wchar_t), L'\0');
        std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
        text.resize(std::wcslen(text.c_str()));
        return MachineValue{.type = MachineValue::Type::Text, .text = quarnel::Narrow(text), .number = 0};
    }
    case REG_DWORD:
        if (data.size() == sizeof(DWORD)) {
            DWORD number = 0;
            std::memcpy(&number, data.data(), sizeof number);
            return MachineValue{.type = MachineValue::Type::Number, .text = {}, .number = number};
        }
        break;
    default: break;
    }
    return MachineValue{.type = MachineValue::Type::Other, .text = {}, .number = 0};
}
