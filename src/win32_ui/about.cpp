// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32_ui/about.h"

#include "base/translatable.h"
#include "platform/win32_wide.h"
#include "win32_ui/window_language.h"

void ShowAbout(HWND owner) {
    const quarnel::i18n::Language& language = WindowLanguage();
    const std::string text = "Quarnel\n" + language.Format(N_("Version %s"), {QUARNEL_VERSION}) + "\n" +
                             language.Format(N_("Built from commit %s"), {QUARNEL_COMMIT}) + "\n\n" +
                             std::string(language.Text(N_("The guide is README.txt, beside the program.")));
    MessageBoxW(owner, quarnel::Widen(text).c_str(), quarnel::Widen(language.Text(N_("About Quarnel"))).c_str(),
                MB_OK | MB_ICONINFORMATION);
}
