// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32_nt.h"

#include <winternl.h>

#include <algorithm>

namespace quarnel::nt {
namespace {

// ntdll is in every process before the program starts: nothing is loaded.
struct Calls {
    decltype(&::NtCreateFile) createFile = nullptr;
    decltype(&::NtSetInformationFile) setInformation = nullptr;
    decltype(&::RtlNtStatusToDosError) dosError = nullptr;
};

template <typename Function>
Function Find(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

const Calls& Ntdll() {
    static const Calls calls = [] {
        Calls found;
        const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
        if (ntdll == nullptr) return found;
        found.createFile = Find<decltype(found.createFile)>(ntdll, "NtCreateFile");
        found.setInformation = Find<decltype(found.setInformation)>(ntdll, "NtSetInformationFile");
        found.dosError = Find<decltype(found.dosError)>(ntdll, "RtlNtStatusToDosError");
        return found;
    }();
    return calls;
}

bool Failed(NTSTATUS status) {
    if (status >= 0) return false;
    ::SetLastError(Ntdll().dosError(status));
    return true;
}

// One name in the folder: nothing above it, nothing below it.
bool IsOneComponent(std::wstring_view name) {
    return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"\\/") == std::wstring_view::npos &&
           name.size() * sizeof(wchar_t) <= 0xFFFE;
}

bool Loaded() {
    const Calls& calls = Ntdll();
    if (calls.createFile != nullptr && calls.setInformation != nullptr && calls.dosError != nullptr) return true;
    ::SetLastError(ERROR_PROC_NOT_FOUND);
    return false;
}

}  // namespace

// A named pipe's server may learn who opens it, never act as this process
// (SecurityIdentification), as CreateFile's SECURITY_SQOS_PRESENT asks.
HANDLE OpenIn(HANDLE folder, std::wstring_view name, ACCESS_MASK access, ULONG share, ULONG disposition,
              ULONG options) {
    if (!IsOneComponent(name)) {
        ::SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    if (!Loaded()) return INVALID_HANDLE_VALUE;
    UNICODE_STRING text{};
    text.Buffer = const_cast<PWSTR>(name.data());
    text.Length = text.MaximumLength = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    SECURITY_QUALITY_OF_SERVICE quality{};
    quality.Length = sizeof quality;
    quality.ImpersonationLevel = SecurityIdentification;
    OBJECT_ATTRIBUTES attributes{};
    attributes.Length = sizeof attributes;
    attributes.RootDirectory = folder;
    attributes.ObjectName = &text;
    attributes.Attributes = OBJ_CASE_INSENSITIVE;
    attributes.SecurityQualityOfService = &quality;
    IO_STATUS_BLOCK io{};
    HANDLE h = nullptr;
    const NTSTATUS status =
        Ntdll().createFile(&h, access | SYNCHRONIZE, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL, share,
                           disposition, options | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
    return Failed(status) ? INVALID_HANDLE_VALUE : h;
}

// https://learn.microsoft.com/windows-hardware/drivers/ddi/ntifs/ns-ntifs-_file_rename_information
// Wine 8's SetFileInformationByHandle makes a full path of the name, losing
// RootDirectory; NtSetInformationFile keeps it. The name ends in a NUL too.
bool RenameInto(HANDLE file, HANDLE folder, std::wstring_view name) {
    if (!IsOneComponent(name)) {
        ::SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    if (!Loaded()) return false;
    std::vector<std::uint8_t> buffer(sizeof(FILE_RENAME_INFORMATION) + (name.size() + 1) * sizeof(wchar_t), 0);
    auto* info = reinterpret_cast<FILE_RENAME_INFORMATION*>(buffer.data());
    info->ReplaceIfExists = TRUE;
    info->RootDirectory = folder;
    info->FileNameLength = static_cast<ULONG>(name.size() * sizeof(wchar_t));
    std::copy(name.begin(), name.end(), info->FileName);
    IO_STATUS_BLOCK io{};
    return !Failed(Ntdll().setInformation(file, &io, info, static_cast<ULONG>(buffer.size()), FileRenameInformation));
}

std::wstring FinalPath(HANDLE h) {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(h, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) return {};
        if (length < buffer.size()) return std::wstring(buffer.data(), length);
        buffer.resize(length + 1);
    }
}

std::wstring FinalPathIn(const std::wstring& folder, std::wstring_view name) {
    std::wstring path = folder;
    if (!path.empty() && path.back() != L'\\') path += L'\\';
    path += name;
    return path;
}

DWORD AttributesOf(HANDLE h) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!::GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag)) return INVALID_FILE_ATTRIBUTES;
    return tag.FileAttributes;
}

// https://learn.microsoft.com/windows/win32/api/fileapi/nf-fileapi-getvolumepathnamew
// The final path names the volume the folder is really on ("\\?\C:\...",
// "\\?\UNC\..." for a share), whatever drive letter or junction led to it; a
// volume mounted in a folder has that folder as its root.
bool IsOnLocalFixedDrive(HANDLE folder) {
    std::wstring path = FinalPath(folder);
    constexpr std::wstring_view kPrefix = L"\\\\?\\";
    if (!path.starts_with(kPrefix)) return false;
    path.erase(0, kPrefix.size());
    if (path.size() < 3 || path[1] != L':' || path[2] != L'\\') return false;
    if (path.back() != L'\\') path += L'\\';
    std::vector<wchar_t> volume(path.size() + 1);
    if (!::GetVolumePathNameW(path.c_str(), volume.data(), static_cast<DWORD>(volume.size()))) return false;
    return ::GetDriveTypeW(volume.data()) == DRIVE_FIXED;
}

// https://learn.microsoft.com/windows/win32/api/winbase/ns-winbase-file_id_both_dir_info
std::vector<std::wstring> NamesIn(HANDLE folder) {
    std::vector<std::wstring> names;
    std::vector<std::uint64_t> buffer(8192);  // 64 KiB, aligned for the records
    const auto bytes = static_cast<DWORD>(buffer.size() * sizeof(buffer[0]));
    FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
    while (::GetFileInformationByHandleEx(folder, kind, buffer.data(), bytes)) {
        kind = FileIdBothDirectoryInfo;
        const auto* at = reinterpret_cast<const std::uint8_t*>(buffer.data());
        for (;;) {
            const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
            std::wstring name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
            if (name != L"." && name != L"..") names.push_back(std::move(name));
            if (entry->NextEntryOffset == 0) break;
            at += entry->NextEntryOffset;
        }
    }
    return names;
}

}  // namespace quarnel::nt
