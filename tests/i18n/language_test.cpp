// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "i18n/language.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/error_advice.h"
#include "base/translatable.h"
#include "i18n/fixture_catalogs.h"

namespace quarnel::i18n {
namespace {

using test::FixtureCatalog;

// The texts that the fixture's PO files translate (tests/i18n/po/).
constexpr const char* kBrowse = N_("Browse");
constexpr const char* kCannotCreate = N_("Cannot create file \"%s\". %s");
constexpr const char* kPathTooLong = N_("Output path for archived file \"%s\" is longer than %d characters");
constexpr const char* kDiskFull = N_("Disk full");
constexpr const char* kDiskFullAdvice = N_("The disk is full. Free some space on it, then try again.");
constexpr PluralText kMapsRemoved = NP_("%d map removed", "%d maps removed");

TEST(Language, EnglishIsEveryTextItself) {
    const Language english;
    EXPECT_EQ(english.Code(), "en");
    EXPECT_EQ(english.Text(kBrowse), "Browse");
    EXPECT_EQ(english.Text("Extract && Rebuild Campaign Maps!"), "Extract && Rebuild Campaign Maps!");
    EXPECT_EQ(english.Format(kPathTooLong, {"camp_s01/a.map", "259"}),
              "Output path for archived file \"camp_s01/a.map\" is longer than 259 characters");
    EXPECT_EQ(english.Plural(kMapsRemoved, 0), "%d maps removed");
    EXPECT_EQ(english.Plural(kMapsRemoved, 1), "%d map removed");
    EXPECT_EQ(english.Format(kMapsRemoved, 27, {"27"}), "27 maps removed");
}

TEST(Language, ATranslationReplacesTheTextsItHolds) {
    const Language german(FixtureCatalog("de"));
    EXPECT_EQ(german.Code(), "de");
    EXPECT_EQ(german.Text(kBrowse), "Durchsuchen");
    EXPECT_EQ(german.Format(kPathTooLong, {"a.map", "259"}),
              "Der Ausgabepfad der archivierten Datei \u201Ea.map\u201C ist l\u00E4nger als 259 Zeichen.");
    EXPECT_EQ(german.Format(kMapsRemoved, 1, {"1"}), "1 Karte entfernt");
    EXPECT_EQ(german.Format(kMapsRemoved, 27, {"27"}), "27 Karten entfernt");
    // A text that no catalog holds stays English.
    EXPECT_EQ(german.Text("Quarnel"), "Quarnel");
    EXPECT_EQ(german.Plural(PluralText{"%d archive", "%d archives"}, 2), "%d archives");
}

TEST(Language, ATranslationMayReorderThePlaceholders) {
    EXPECT_EQ(Language(FixtureCatalog("ja")).Format(kPathTooLong, {"a.map", "259"}),
              "\u51FA\u529B\u30D1\u30B9\u304C 259 \u6587\u5B57\u3092\u8D85\u3048\u3066\u3044\u307E\u3059 "
              "(\u30A2\u30FC\u30AB\u30A4\u30D6\u5185\u306E\u30D5\u30A1\u30A4\u30EB\u300Ca.map\u300D)\u3002");
}

TEST(Language, EachPluralFormIsTheOneItsCountTakes) {
    const struct {
        const char* code;
        std::uint64_t count;
        const char* text;
    } cases[] = {
        {"ru", 1, "\u0423\u0434\u0430\u043B\u0435\u043D\u0430 %d \u043A\u0430\u0440\u0442\u0430"},
        {"ru", 22, "\u0423\u0434\u0430\u043B\u0435\u043D\u044B %d \u043A\u0430\u0440\u0442\u044B"},
        {"ru", 11, "\u0423\u0434\u0430\u043B\u0435\u043D\u043E %d \u043A\u0430\u0440\u0442"},
        {"fr", 0, "%d carte supprim\u00E9e"},
        {"fr", 2, "%d cartes supprim\u00E9es"},
        {"ja", 5, "%d \u500B\u306E\u30DE\u30C3\u30D7\u3092\u524A\u9664\u3057\u307E\u3057\u305F"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Language(FixtureCatalog(c.code)).Plural(kMapsRemoved, c.count), c.text) << c.code << " " << c.count;
    }
}

// The error box: English keeps the program's full-stop rule; a translation
// ends as it is written, and the reason Windows gives (FormatMessage's text,
// ending in a full stop and a line break) does not double its end.
TEST(Language, ErrorTextsEndInOnePunctuationOfTheirLanguage) {
    const std::string path = "C:\\Games\\RA3\\Data\\mod.str";
    const struct {
        const char* code;
        const char* id;
        std::vector<std::string> arguments;
        std::string text;
    } cases[] = {
        {"en", kCannotCreate, {path, "Access is denied"}, "Cannot create file \"" + path + "\". Access is denied."},
        {"en", kDiskFull, {}, "Disk full."},
        {"en", "I/O error %d", {"32"}, "I/O error 32."},
        {"de", kDiskFull, {}, "Datentr\u00E4ger voll."},
        {"de", kCannotCreate, {path, "Zugriff verweigert"},
         "Die Datei \u201E" + path + "\u201C kann nicht erstellt werden. Zugriff verweigert."},
        {"de", kCannotCreate, {path, "Zugriff verweigert.\r\n"},
         "Die Datei \u201E" + path + "\u201C kann nicht erstellt werden. Zugriff verweigert."},
        {"fr", kCannotCreate, {path, "Acc\u00E8s refus\u00E9."},
         "Impossible de cr\u00E9er le fichier \u00AB " + path + " \u00BB. Acc\u00E8s refus\u00E9."},
        {"zh_CN", kDiskFull, {}, "\u78C1\u76D8\u5DF2\u6EE1\u3002"},
        {"zh_CN", kCannotCreate, {path, "\u62D2\u7EDD\u8BBF\u95EE\u3002\r\n"},
         "\u65E0\u6CD5\u521B\u5EFA\u6587\u4EF6\u201C" + path + "\u201D\u3002\u62D2\u7EDD\u8BBF\u95EE\u3002"},
        {"zh_CN", kCannotCreate, {path, "\u62D2\u7EDD\u8BBF\u95EE"},
         "\u65E0\u6CD5\u521B\u5EFA\u6587\u4EF6\u201C" + path + "\u201D\u3002\u62D2\u7EDD\u8BBF\u95EE\u3002"},
        // Ending in the reason itself, the translation keeps the reason's own end.
        {"ja", kCannotCreate, {path, "\u30A2\u30AF\u30BB\u30B9\u304C\u62D2\u5426\u3055\u308C\u307E\u3057\u305F\u3002"},
         "\u30D5\u30A1\u30A4\u30EB\u300C" + path +
             "\u300D\u3092\u4F5C\u6210\u3067\u304D\u307E\u305B\u3093\u3002"
             "\u30A2\u30AF\u30BB\u30B9\u304C\u62D2\u5426\u3055\u308C\u307E\u3057\u305F\u3002"},
        // Only the argument right before the final punctuation loses its stop.
        {"de", kPathTooLong, {"maps.", "259"},
         "Der Ausgabepfad der archivierten Datei \u201Emaps.\u201C ist l\u00E4nger als 259 Zeichen."},
        // A text the catalog lacks is English, with English's full stop.
        {"de", "Stream write error", {}, "Stream write error."},
    };
    for (const auto& c : cases) {
        const Language language = c.code == std::string_view("en") ? Language() : Language(FixtureCatalog(c.code));
        EXPECT_EQ(language.ErrorText(c.id, c.arguments), c.text) << c.code << " " << c.id;
    }
}

// The error box of a failure: the message under the full-stop rule, the file
// or folder it concerns unless the message names it, then what to do, as
// written. Each line is in the language.
TEST(Language, TheErrorBoxNamesTheFileAndSaysWhatToDo) {
    const std::string archive = "C:\\Games\\RA3\\Data\\MapsCampaign.big";
    const std::string map = "C:\\Maps\\MAP_MP_COOP_a01_brightonbeach_faxen\\MAP_MP_COOP_a01_brightonbeach_faxen.map";
    const std::string data = "C:\\Games\\RA3\\Data";
    const std::string modStr = data + "\\mod.str";
    const auto at = [](Error error, const std::string& path) {
        error.SetPath(path);
        return error;
    };
    const std::string held =
        "Another program may hold the file, or the folder may be protected. Close the game and its tools, or choose a "
        "folder you may write to, then try again.";
    const std::string titleListMissing =
        "The maps are written, but the title list mod.str is missing: the game would list the maps under their file "
        "names.";
    const struct {
        const char* code;
        Error error;
        bool titleList;  // raised by the title list's step
        std::string text;
    } cases[] = {
        // A folder where a map goes.
        {"en", at(IoFailure(kAccessDenied), map), false, "File access denied.\n" + map + "\n\n" + held},
        {"en", at(IoFailure(kIoReadBeyondEnd), archive), false,
         "Read beyond end of file.\n" + archive +
             "\n\nThe archive is damaged or cut short. Repair the game with its launcher (Steam: \"Verify integrity of "
             "game files\"), then try again."},
        {"en", at(IoFailure(kPathNotFound), map), false,
         "Invalid filename.\n" + map +
             "\n\nA folder of this path does not exist. Check the path, or start the game once so that it makes its "
             "folders."},
        {"en", at(IoFailure(kNoSpaceOnDisk), map), false, "I/O error 112.\n" + map + "\n\n" + kDiskFullAdvice},
        // A short read of a map is no damaged archive: the path, and nothing to do.
        {"en", at(IoFailure(kIoReadBeyondEnd), map), false, "Read beyond end of file.\n" + map},
        {"en", Error("Invalid data type for 'Install Dir'"), false, "Invalid data type for 'Install Dir'"},
        // The title list's message names its file: once.
        {"en", at(Error(kCannotCreate, {modStr, "Access is denied"}, kAccessDenied), modStr), true,
         "Cannot create file \"" + modStr + "\". Access is denied.\n\n" + titleListMissing +
             "\n\nMake the folder " + data + " writable for the user who plays the game, then try again."},
        {"en", at(Error(kCannotCreate, {modStr, "The operation was canceled by the user"}, kCancelled), modStr), true,
         "Cannot create file \"" + modStr + "\". The operation was canceled by the user.\n\n" + titleListMissing +
             "\n\nWindows asked for an administrator's consent to write it, and it was declined. Run Quarnel again and "
             "choose Yes."},
        {"en", at(Error("Stream write error", {}, kIoDiskFull), modStr), true,
         "Stream write error.\n" + modStr + "\n\n" + titleListMissing + "\n\n" + kDiskFullAdvice},
        {"de", at(IoFailure(kIoDiskFull), map), false,
         "Datentr\u00E4ger voll.\n" + map +
             "\n\nDer Datentr\u00E4ger ist voll. Geben Sie darauf Speicherplatz frei und versuchen Sie es dann "
             "erneut."},
        {"zh_CN", at(IoFailure(kIoDiskFull), map), false,
         "\u78C1\u76D8\u5DF2\u6EE1\u3002\n" + map +
             "\n\n\u78C1\u76D8\u5DF2\u6EE1\u3002\u8BF7\u5728\u5176\u4E0A\u91CA\u653E\u4E00\u4E9B\u7A7A\u95F4\uFF0C"
             "\u7136\u540E\u91CD\u8BD5\u3002"},
    };
    for (const auto& c : cases) {
        const Language language = c.code == std::string_view("en") ? Language() : Language(FixtureCatalog(c.code));
        std::vector<Advice> advice;
        if (c.titleList) {
            advice = TitleListAdvice(c.error, data);
        } else if (const std::optional<Advice> line = AdviceFor(c.error, archive)) {
            advice.push_back(*line);
        }
        EXPECT_EQ(language.ErrorBoxText(c.error, advice), c.text) << c.code << " " << c.error.Message();
    }
}

}  // namespace
}  // namespace quarnel::i18n
