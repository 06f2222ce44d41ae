// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// A handle of a Platform that closes itself: an open file (File) or a held
// folder (HeldFolder).
//
// Close() is the normal path: it closes the handle and raises the platform's
// failure, as Platform::Close does. One that is still open when it goes away
// is on an error path, with a failure already on its way: it is closed
// without a word, so that a second failure from the close cannot replace the
// one being reported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace quarnel {

template <typename H, H kClosed, auto kClose>
class SelfClosing {
public:
    SelfClosing() = default;
    SelfClosing(Platform& platform, H handle) : platform_(&platform), handle_(handle) {}
    ~SelfClosing() {
        try {
            Close();
        } catch (...) {
        }
    }
    SelfClosing(SelfClosing&& other) noexcept
        : platform_(std::exchange(other.platform_, nullptr)), handle_(std::exchange(other.handle_, kClosed)) {}
    SelfClosing& operator=(SelfClosing&& other) noexcept {
        if (this != &other) {
            const SelfClosing closing(std::move(*this));
            platform_ = std::exchange(other.platform_, nullptr);
            handle_ = std::exchange(other.handle_, kClosed);
        }
        return *this;
    }
    SelfClosing(const SelfClosing&) = delete;
    SelfClosing& operator=(const SelfClosing&) = delete;

    bool IsOpen() const { return handle_ != kClosed; }
    H Handle() const { return handle_; }
    // Either way the handle counts as closed afterwards, and is never closed again.
    void Close() {
        if (handle_ != kClosed) (platform_->*kClose)(std::exchange(handle_, kClosed));
    }

protected:
    Platform* platform_ = nullptr;
    H handle_ = kClosed;
};

class File : public SelfClosing<FileHandle, kNoFile, &Platform::Close> {
public:
    using SelfClosing::SelfClosing;
    static File OpenRead(Platform& platform, const std::string& path) {
        return File(platform, platform.OpenRead(path));
    }

    void Read(void* buffer, std::size_t count) { platform_->Read(handle_, buffer, count); }
    void Write(const void* buffer, std::size_t count) { platform_->Write(handle_, buffer, count); }
    std::uint64_t Size() { return platform_->Size(handle_); }
    void Seek(std::uint32_t position) { platform_->Seek(handle_, position); }
};

// OpenFolder's and OpenSubfolder's.
using HeldFolder = SelfClosing<FolderHandle, kNoFolder, &Platform::CloseFolder>;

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
