// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "scenarios.h"

#include "platform_layer.h"
#include "scenario_common.h"

namespace e2e {

std::vector<Scenario> AllScenarios() {
    std::vector<Scenario> v;
    AddStartupScenarios(v);
    AddRunScenarios(v);
    AddErrorScenarios(v);
    v.push_back({"platform-layer", PlatformLayer});
    AddTitleListScenarios(v);
    AddDllScenarios(v);
    AddDialogScenarios(v);
    AddUnicodeScenarios(v);
    AddScreenScenarios(v);
    AddRemovalScenarios(v);
    AddLanguageScenarios(v);
    return v;
}

}  // namespace e2e
