// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// A buffer of committed pages from the platform, released when the owner is
// done with it.
//
// Its bytes up to capacity() are the owner's to write: they may hold what an
// earlier buffer left in the same pages, so the owner writes them before it
// reads them, or clears what it did not write with ClearFrom(). The bytes
// from capacity() to the end of the last page read as zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/platform.h"

namespace quarnel {

class PageBuffer {
public:
    PageBuffer() = default;
    // Takes pages for `size` bytes plus `spare`; data() is null when the
    // platform refuses, or when size + spare is 0.
    static PageBuffer Obtain(Platform& platform, std::uint64_t size, std::uint64_t spare = 0) {
        PageBuffer buffer;
        buffer.platform_ = &platform;
        buffer.size_ = size;
        buffer.capacity_ = size + spare;
        if (buffer.capacity_ != 0)
            buffer.data_ = static_cast<std::uint8_t*>(platform.AllocatePages(buffer.capacity_, buffer.capacity_));
        return buffer;
    }
    ~PageBuffer() { Release(); }
    PageBuffer(PageBuffer&& other) noexcept { *this = std::move(other); }
    PageBuffer& operator=(PageBuffer&& other) noexcept {
        if (this != &other) {
            Release();
            platform_ = std::exchange(other.platform_, nullptr);
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
            capacity_ = std::exchange(other.capacity_, 0);
        }
        return *this;
    }
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;

    // True when the buffer holds what was asked: pages were obtained, or no
    // bytes were asked for at all.
    bool Ok() const { return data_ != nullptr || capacity_ == 0; }
    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }
    std::uint64_t size() const { return size_; }          // the bytes that count
    std::uint64_t capacity() const { return capacity_; }  // size plus spare room

    // Zeroes the bytes from `offset` up to capacity().
    void ClearFrom(std::uint64_t offset) {
        if (data_ != nullptr && offset < capacity_)
            std::memset(data_ + offset, 0, static_cast<std::size_t>(capacity_ - offset));
    }

    void Release() {
        if (data_ != nullptr) platform_->ReleasePages(data_);
        data_ = nullptr;
        size_ = capacity_ = 0;
    }

private:
    Platform* platform_ = nullptr;
    std::uint8_t* data_ = nullptr;
    std::uint64_t size_ = 0;
    std::uint64_t capacity_ = 0;
};

}  // namespace quarnel
