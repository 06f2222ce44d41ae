// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32_ui/window_language.h"

#include <windows.h>

#include "i18n/language_choice.h"

const quarnel::i18n::Language& WindowLanguage() {
    // https://learn.microsoft.com/windows/win32/api/winnls/nf-winnls-getuserdefaultuilanguage
    static const quarnel::i18n::Language language = quarnel::i18n::ChooseLanguage(GetUserDefaultUILanguage());
    return language;
}
