// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The I/O code an operation raises, for the tests of the platforms.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "base/error.h"

namespace quarnel::test {

// Runs `action` and returns the I/O code it raised (0 when nothing was
// raised), checking that the message is the one the code's table gives.
inline int IoCodeOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& e) {
        EXPECT_EQ(e.Message(), IoFailure(e.IoCode()).Message());
        return e.IoCode();
    }
    return 0;
}

}  // namespace quarnel::test
