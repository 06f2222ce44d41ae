// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The scenario that checks the Win32 platform layer in the driver's process.
#pragma once

namespace e2e {

class Checks;
struct Env;

void PlatformLayer(Checks& c, const Env& env);

}  // namespace e2e
