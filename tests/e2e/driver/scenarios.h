// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The table of end-to-end scenarios, one file of them per subject
// (scenarios_*.cpp). Each runs in a Wine prefix of its own:
// it lays out the game, the registry and the maps folder, starts Quarnel.exe
// and acts as the user would.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "conditions.h"

namespace e2e {

class Checks;
struct Env;

struct Scenario {
    std::string name;
    std::function<void(Checks&, const Env&)> run;
    Conditions conditions{};  // the defaults: root, the machine's locale, 96 dpi
};

std::vector<Scenario> AllScenarios();

}  // namespace e2e
