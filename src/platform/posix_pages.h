// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Page buffers on POSIX: anonymous mappings, large ones on huge pages, kept
// for reuse by the rule of page_allocator.h.
#pragma once

#include <memory>

#include "platform/page_allocator.h"

namespace quarnel {

std::unique_ptr<PageAllocator> MakePosixPages();

}  // namespace quarnel
