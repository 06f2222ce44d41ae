// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/access_key.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarnel {
namespace {

// Upper case for ASCII and the Cyrillic of Russian and Ukrainian, as the
// system's folding gives it for these letters.
char32_t Fold(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    return c;
}

// The system menu's own entries as Windows writes them in a few display
// languages.
const std::vector<std::string> kEnglish = {"&Restore", "&Move", "&Size", "Mi&nimize", "Ma&ximize", "&Close\tAlt+F4"};
const std::vector<std::string> kGerman = {"&Wiederherstellen", "&Verschieben", "&Größe ändern",
                                          "Mi&nimieren",       "Ma&ximieren",  "&Schließen\tAlt+F4"};
const std::vector<std::string> kUkrainian = {"&Відновити", "&Перемістити", "&Розмір",
                                             "&Згорнути",  "Р&озгорнути",  "&Закрити\tAlt+F4"};
const std::vector<std::string> kJapanese = {"元のサイズに戻す(&R)", "移動(&M)",   "サイズ変更(&S)",
                                            "最小化(&N)",           "最大化(&X)", "閉じる(&C)\tAlt+F4"};

TEST(WithAccessKey, TakesALetterThatTheMenusOtherEntriesLeaveFree) {
    const struct {
        const char* why;
        std::string text;
        std::string english;
        bool parenthesized;
        std::vector<std::string> others;
        std::string keyed;
    } cases[] = {
        {"a word's first letter", "Take the maps back out…", "", false, kEnglish, "&Take the maps back out…"},
        {"the next word where the first is taken", "Take the maps back out…", "", false,
         {"&Tools", "&Move"}, "Take the maps &back out…"},
        {"a key taken in the other case", "Karten wieder entfernen…", "", false, {"&kopieren"},
         "Karten &wieder entfernen…"},
        {"a letter inside a word where every word's first is taken", "Take the maps", "", false,
         {"&Tools", "&Move"}, "T&ake the maps"},
        {"the window's language on a system of another", "Удалить извлечённые карты…", "", false, kUkrainian,
         "&Удалить извлечённые карты…"},
        // "Р&озгорнути" takes О, "&Перемістити" П.
        {"a Cyrillic key taken in the other case", "О программе Quarnel", "", false, kUkrainian,
         "О программе &Quarnel"},
        {"\"&&\" taken for a key", "About Quarnel", "", false, {"Save && &Quit"}, "&About Quarnel"},
        {"German beside German", "Info über Quarnel", "", false, kGerman, "&Info über Quarnel"},
        {"no letter left: unchanged", "ab", "", false, {"&A", "&B"}, "ab"},
        {"the ellipsis taken for a letter", "…", "", false, {}, "…"},
        {"East Asian: the English letter in brackets, before the ellipsis", "展開したマップを削除…",
         "Take the maps back out…", true, kJapanese, "展開したマップを削除(&T)…"},
        {"East Asian: at the end without an ellipsis", "Quarnel のバージョン情報", "About Quarnel", true, kJapanese,
         "Quarnel のバージョン情報(&A)"},
        {"East Asian: the next English word where the first is taken", "删除已提取的地图…", "Take the maps back out…",
         true, {"&Tools", "(&M)"}, "删除已提取的地图(&B)…"},
        {"East Asian: three dots kept after the key", "추출한 맵 제거...", "Take the maps back out...", true, kEnglish,
         "추출한 맵 제거(&T)..."},
    };
    for (const auto& c : cases) EXPECT_EQ(WithAccessKey(c.text, c.english, c.parenthesized, c.others, Fold), c.keyed) << c.why;
}

}  // namespace
}  // namespace quarnel
