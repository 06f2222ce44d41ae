// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The progress range rule, in one place. The extraction run keeps it for the
// range it asks its host to show, and relies on it: an archive without
// entries asks for a maximum of -1, and the refusal is where such a run ends.
// It refuses a range whose maximum would lie below its minimum and keeps the
// position inside the range; a host only shows what it is given.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/error.h"
#include "base/translatable.h"

namespace quarnel {

// The range error, which names the bar's class.
inline Error ProgressRangeError() { return Error(N_("%s property out of range"), {"TProgressBar"}); }
inline const std::string kProgressRangeError = ProgressRangeError().Message();

class ProgressRange {
public:
    // Both raise ProgressRangeError() for a maximum below the
    // minimum, and leave the range as it was.
    void SetMax(std::int32_t max) {
        if (max < min_) throw ProgressRangeError();
        max_ = max;
        position_ = std::clamp(position_, min_, max_);
    }
    void SetMin(std::int32_t min) {
        if (min > max_) throw ProgressRangeError();
        min_ = min;
        position_ = std::clamp(position_, min_, max_);
    }
    void SetPosition(std::int32_t position) { position_ = std::clamp(position, min_, max_); }

    std::int32_t Min() const { return min_; }
    std::int32_t Max() const { return max_; }
    std::int32_t Position() const { return position_; }

private:
    // The bar's own default range.
    std::int32_t min_ = 0;
    std::int32_t max_ = 100;
    std::int32_t position_ = 0;
};

}  // namespace quarnel
