// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/title_list_step.h"

#include <new>

#include "base/error.h"
#include "base/paths.h"
#include "maplist/mod_strings.h"
#include "platform/file.h"
#include "platform/whole_file.h"

namespace quarnel {
namespace {

bool IsAsciiLetter(char c) { return AsciiUpper(c) >= 'A' && AsciiUpper(c) <= 'Z'; }

// "C:\", then plain names each followed by a backslash, the last one's
// optional.
bool IsPlainLocalFolder(std::string_view folder) {
    if (folder.size() < 3 || !IsAsciiLetter(folder[0]) || folder[1] != ':' || folder[2] != '\\') return false;
    std::string_view rest = folder.substr(3);
    while (!rest.empty()) {
        const std::size_t cut = rest.find('\\');
        if (!IsPlainName(rest.substr(0, cut))) return false;
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    }
    return true;
}

}  // namespace

ProgramArguments ParseProgramArguments(const std::vector<std::string>& args) {
    using Mode = ProgramArguments::Mode;
    if (args.empty()) return {};
    const Mode mode = args[0] == kSaveTitleListOption     ? Mode::SaveTitleList
                      : args[0] == kRemoveTitleListOption ? Mode::RemoveTitleList
                                                          : Mode::Window;
    if (mode == Mode::Window) return {};
    if (args.size() != 2 || !IsPlainLocalFolder(args[1])) return {.mode = Mode::Refused, .folder = {}};
    return {.mode = mode, .folder = args[1]};
}

int TitleListExitCode(const ModStringsWrite& write) {
    switch (write.outcome) {
    case ModStringsWrite::Outcome::Written: return kTitleListWritten;
    case ModStringsWrite::Outcome::NotWritten: return kTitleListStreamWriteError;
    case ModStringsWrite::Outcome::NotCreated: break;
    }
    // A code of 0 would read as success.
    return write.code != kTitleListWritten ? write.code : kGeneralFailure;
}

ModStringsWrite TitleListWriteOf(int exitCode, const ModStringsWrite& refused) {
    switch (exitCode) {
    case kTitleListWritten: return {};
    case kTitleListStreamWriteError: return {.outcome = ModStringsWrite::Outcome::NotWritten, .code = 0};
    case kTitleListArgumentsRefused:
    case kTitleListFolderRefused: return refused;
    default: return {.outcome = ModStringsWrite::Outcome::NotCreated, .code = exitCode};
    }
}

// https://learn.microsoft.com/windows/win32/api/shellapi/nf-shellapi-commandlinetoargvw
// Backslashes are literal except before a quotation mark: there 2n of them
// give n and the mark ends the quoted part, 2n + 1 give n and a literal mark.
std::string QuoteArgument(std::string_view argument) {
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            quoted.append(2 * backslashes + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        quoted += c;
        backslashes = 0;
    }
    quoted.append(2 * backslashes, '\\');
    quoted += '"';
    return quoted;
}

std::string SaveTitleListParameters(const std::string& folder) {
    return std::string(kSaveTitleListOption) + " " + QuoteArgument(folder);
}

std::string RemoveTitleListParameters(const std::string& folder) {
    return std::string(kRemoveTitleListOption) + " " + QuoteArgument(folder);
}

namespace {

// Whether the file holds exactly `expected`, read through its own handle.
bool Holds(Platform& platform, FileHandle handle, const std::string& expected) {
    File file(platform, handle);
    if (file.Size() != expected.size()) return false;
    std::string bytes(expected.size(), '\0');
    file.Read(bytes.data(), bytes.size());
    file.Close();
    return bytes == expected;
}

int RemoveFromHeld(Platform& platform, FolderHandle folder, const std::string& target) {
    const std::string name(kModStringsName);
    for (const std::string& leftover : ListedFolder(platform, folder, FolderPart(target)).LeftoversOf(name))
        platform.RemoveFileIn(folder, leftover, nullptr);
    switch (platform.KindIn(folder, name)) {
    case EntryKind::Missing: return kTitleListRemoved;
    case EntryKind::Folder:
    case EntryKind::Link: return kTitleListKept;
    case EntryKind::File: break;
    }
    FileIdentity identity;
    try {
        if (!Holds(platform, platform.OpenReadIn(folder, name, identity), ModStringsText())) return kTitleListKept;
    } catch (const Error& error) {
        return error.IoCode() == kFileNotFound ? kTitleListRemoved : error.IoCode();
    }
    switch (platform.RemoveFileIn(folder, name, &identity)) {
    case FileRemoval::Removed:
    case FileRemoval::Missing: return kTitleListRemoved;
    case FileRemoval::NotPlain: return kTitleListKept;
    case FileRemoval::InUse: return kSharingViolation;
    case FileRemoval::Failed: break;
    }
    return kAccessDenied;
}

}  // namespace

int RemoveTitleListFrom(Platform& platform, const std::string& folder) {
    std::string target = folder;
    if (!target.empty() && !IsSeparator(target.back())) target += '\\';
    target += kModStringsName;
    try {
        const HeldFolder held(platform, platform.OpenFolder(folder));
        if (!held.IsOpen()) return kPathNotFound;
        return RemoveFromHeld(platform, held.Handle(), target);
    } catch (const std::bad_alloc&) {
        return kNotEnoughMemory;
    }
}

int SaveTitleListInto(Platform& platform, const std::string& folder) {
    std::string target = folder;
    if (!target.empty() && !IsSeparator(target.back())) target += '\\';
    target += kModStringsName;
    try {
        return TitleListExitCode(WriteModStrings(platform, target));
    } catch (const std::bad_alloc&) {
        return TitleListExitCode({.outcome = ModStringsWrite::Outcome::NotCreated, .code = kNotEnoughMemory});
    }
}

void SaveTitleListStep(Platform& platform, const std::string& archivePath, ElevatedStarter& starter) {
    const std::string target = ModStringsPath(archivePath);
    const ModStringsWrite denied = WriteModStrings(platform, target);
    if (denied.outcome == ModStringsWrite::Outcome::Written) return;
    if (denied.outcome != ModStringsWrite::Outcome::NotCreated || denied.code != kAccessDenied ||
        platform.IsElevated())
        throw ModStringsError(platform, target, denied);

    // The elevated process starts in a folder of its own: it gets the folder
    // made absolute here. One that it cannot take (a network share, say) is
    // refused there; the reason the list is missing is then still the denial.
    const int exitCode = starter.RunElevated(SaveTitleListParameters(FolderPart(platform.AbsolutePath(target))));
    const ModStringsWrite elevated = TitleListWriteOf(exitCode, denied);
    if (elevated.outcome != ModStringsWrite::Outcome::Written) throw ModStringsError(platform, target, elevated);
    const std::string list = ModStringsText();
    if (CompareFile(platform, target, list.data(), list.size()) != FileComparison::Same)
        throw ModStringsError(platform, target, denied);
}

}  // namespace quarnel
