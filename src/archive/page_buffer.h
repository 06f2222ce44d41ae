// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// A buffer of committed pages from the platform, released when the owner is
// done with it. Its bytes are the owner's to write before it reads them: they
// may hold what an earlier buffer left in the same pages.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/page_allocator.h"
#include "platform/platform.h"

namespace quarnel {

class PageBuffer {
public:
    PageBuffer() = default;
    // Takes pages for `size` bytes; data() is null when the platform
    // refuses, or when size is 0.
    static PageBuffer Obtain(Platform& platform, std::uint64_t size) {
        PageBuffer buffer;
        buffer.pages_ = &platform.Pages();
        buffer.size_ = size;
        buffer.data_ = static_cast<std::uint8_t*>(buffer.pages_->Allocate(size));
        return buffer;
    }
    ~PageBuffer() { Release(); }
    PageBuffer(PageBuffer&& other) noexcept { *this = std::move(other); }
    PageBuffer& operator=(PageBuffer&& other) noexcept {
        if (this != &other) {
            Release();
            pages_ = std::exchange(other.pages_, nullptr);
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
        }
        return *this;
    }
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;

    // True when the buffer holds what was asked: pages were obtained, or no
    // bytes were asked for at all.
    bool Ok() const { return data_ != nullptr || size_ == 0; }
    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }
    std::uint64_t size() const { return size_; }

    void Release() {
        if (data_ != nullptr) pages_->Release(data_);
        data_ = nullptr;
        size_ = 0;
    }

private:
    PageAllocator* pages_ = nullptr;
    std::uint8_t* data_ = nullptr;
    std::uint64_t size_ = 0;
};

}  // namespace quarnel
