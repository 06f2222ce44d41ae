// The language that the system menu's dialogs speak: the Windows display
// language's, chosen once (i18n/language_choice.h).
#pragma once

#include <windows.h>

#include "i18n/language.h"
#include "i18n/language_choice.h"

inline const quarnel::i18n::Language& ShownLanguage() {
    static const quarnel::i18n::Language language = quarnel::i18n::ChooseLanguage(GetUserDefaultUILanguage());
    return language;
}
