// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// An open file of a Platform that closes itself.
//
// Close() is the normal path: it closes the file and raises the platform's
// failure, as Platform::Close does. A File that is still open when it goes
// away is on an error path, with a failure already on its way: it closes the
// file without a word, so that a second failure from the close cannot replace
// the one being reported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace quarnel {

class File {
public:
    File() = default;
    File(Platform& platform, FileHandle handle) : platform_(&platform), handle_(handle) {}

    static File OpenRead(Platform& platform, const std::string& path) {
        return File(platform, platform.OpenRead(path));
    }

    ~File() { CloseQuietly(); }
    File(File&& other) noexcept
        : platform_(std::exchange(other.platform_, nullptr)), handle_(std::exchange(other.handle_, kNoFile)) {}
    File& operator=(File&& other) noexcept {
        if (this != &other) {
            CloseQuietly();
            platform_ = std::exchange(other.platform_, nullptr);
            handle_ = std::exchange(other.handle_, kNoFile);
        }
        return *this;
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool IsOpen() const { return handle_ != kNoFile; }
    FileHandle Handle() const { return handle_; }

    void Read(void* buffer, std::size_t count) { platform_->Read(handle_, buffer, count); }
    void Write(const void* buffer, std::size_t count) { platform_->Write(handle_, buffer, count); }
    std::uint64_t Size() { return platform_->Size(handle_); }
    void Seek(std::uint32_t position) { platform_->Seek(handle_, position); }

    // Closes the file and raises when the platform's close fails. Either way
    // the File counts as closed afterwards and never tries again.
    void Close() {
        if (handle_ == kNoFile) return;
        platform_->Close(std::exchange(handle_, kNoFile));
    }

private:
    void CloseQuietly() noexcept {
        try {
            Close();
        } catch (...) {
        }
    }

    Platform* platform_ = nullptr;
    FileHandle handle_ = kNoFile;
};

// A held folder of a Platform (OpenFolder, OpenSubfolder) that closes itself.
class HeldFolder {
public:
    HeldFolder() = default;
    HeldFolder(Platform& platform, FolderHandle handle) : platform_(&platform), handle_(handle) {}
    ~HeldFolder() { Close(); }
    HeldFolder(HeldFolder&& other) noexcept
        : platform_(std::exchange(other.platform_, nullptr)), handle_(std::exchange(other.handle_, kNoFolder)) {}
    HeldFolder& operator=(HeldFolder&& other) noexcept {
        if (this != &other) {
            Close();
            platform_ = std::exchange(other.platform_, nullptr);
            handle_ = std::exchange(other.handle_, kNoFolder);
        }
        return *this;
    }
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    bool IsOpen() const { return handle_ != kNoFolder; }
    FolderHandle Handle() const { return handle_; }
    void Close() noexcept {
        if (handle_ != kNoFolder) platform_->CloseFolder(std::exchange(handle_, kNoFolder));
    }

private:
    Platform* platform_ = nullptr;
    FolderHandle handle_ = kNoFolder;
};

// What a file holds, against given bytes.
enum class FileComparison {
    Same,        // exactly those bytes
    Differs,
    InUse,       // another opener holds it without letting it be read (32)
    Unreadable,  // it could not be opened or read for another reason
};

// Which file was compared, and enough of what it held to tell later whether
// it still holds that without keeping its bytes: its size, how many of them
// were given, and a hash of each piece of those; the rest were zeros.
struct ComparedFile {
    FileIdentity identity;
    std::uint64_t size = 0;
    std::size_t count = 0;
    std::vector<std::size_t> pieces;
};

// The file at `path` against these `size` bytes. It is read a piece at a
// time, so a large file costs no second buffer of its size.
FileComparison CompareFile(Platform& platform, const std::string& path, const void* data, std::size_t size);
// The file `name` in a held folder (OpenReadIn) against `count` bytes and
// zeros behind them up to `size` bytes in all, read the same way. Where it
// could be opened, `compared` tells which file it was, and where it is the
// Same, what it held.
FileComparison CompareFileIn(Platform& platform, FolderHandle folder, const std::string& name, const void* data,
                             std::size_t count, std::uint64_t size, ComparedFile& compared);
// What RemoveFileIn is to delete: the file compared, only while it still
// holds what it held when it was compared. It refers to `compared`.
ExpectedFile AsCompared(Platform& platform, const ComparedFile& compared);

}  // namespace quarnel
