// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/memory_faults.h"

#include "platform/memory_paths.h"

namespace quarnel {

const Fault* FaultTable::Fires(Op op, const std::string& path) {
    const Fault* fired = nullptr;
    const std::string upperPath = memory::KeyOf(path);
    for (Armed& armed : armed_) {
        if (armed.fault.op != op) continue;
        if (upperPath.find(memory::KeyOf(armed.fault.pathContains)) == std::string::npos) continue;
        if (++armed.seen == armed.fault.nth && fired == nullptr) fired = &armed.fault;
    }
    return fired;
}

}  // namespace quarnel
