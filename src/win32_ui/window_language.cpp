// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32_ui/window_language.h"

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "i18n/language_choice.h"
#include "platform/win32_wide.h"

namespace {

// https://learn.microsoft.com/windows/win32/api/winnls/nf-winnls-getuserpreferreduilanguages
// A list of names, each ended by a null, the list by a second one.
std::vector<std::string> PreferredLanguages() {
    ULONG count = 0, size = 0;
    std::vector<std::string> tags;
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) || size == 0) return tags;
    std::wstring names(size, L'\0');
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, names.data(), &size)) return tags;
    for (const wchar_t* name = names.c_str(); *name != L'\0'; name += wcslen(name) + 1)
        tags.push_back(quarnel::Narrow(name));
    return tags;
}

}  // namespace

bool WindowLanguageIsEastAsian() {
    const std::string_view code = WindowLanguage().Code();
    return code.starts_with("zh") || code.starts_with("ja") || code.starts_with("ko");
}

const quarnel::i18n::Language& WindowLanguage() {
    static const quarnel::i18n::Language language = quarnel::i18n::ChooseLanguage(PreferredLanguages());
    return language;
}
