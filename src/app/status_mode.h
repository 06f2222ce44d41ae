// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The status modes of UpdateStatus. The readiness logic decides what each one
// shows; the extraction run asks for them through its host.
#pragma once

#include <cstdint>

namespace quarnel {

// Passed as a signed 32-bit value; any other value acts as StatusCheck.
enum StatusMode : std::int32_t {
    StatusCheck = 0,
    StatusArchiveError = 1,
    StatusExtracting = 2,
    StatusDone = 3,
};

}  // namespace quarnel
