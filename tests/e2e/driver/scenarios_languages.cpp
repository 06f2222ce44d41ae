// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The window in the player's language: Wine started under a locale gives the
// program that display language. Every control's text is read through the
// wide API and compared with the translation built into the program, and
// measured in the window's font, recreated here at the scenario's dpi, against
// the control that shows it.
#include "scenario_common.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string_view>

#include "i18n/catalog.h"
#include "i18n/language.h"
#include "i18n/language_choice.h"

namespace e2e {

namespace {

struct LanguageCase {
    const char* code;  // the PO file's
    const char* locale;
    unsigned codePage;
    bool run;  // a whole run too, or only the start
    // At 144 dpi, the take-back's reasons with real map names, and the
    // screenshots of the hint and of the take-back.
    bool takeBack = false;
};

const LanguageCase kLanguages[] = {
    {"ru", "ru_RU.UTF-8", 1251, true, true},     {"zh_CN", "zh_CN.UTF-8", 936, true, true},
    {"de", "de_DE.UTF-8", 1252, true},           {"zh_TW", "zh_TW.UTF-8", 950, false},
    {"ja", "ja_JP.UTF-8", 932, false, true},     {"ko", "ko_KR.UTF-8", 949, false},
    {"pl", "pl_PL.UTF-8", 1250, false},          {"cs", "cs_CZ.UTF-8", 1250, false},
    {"hu", "hu_HU.UTF-8", 1250, false},          {"fr", "fr_FR.UTF-8", 1252, false},
    {"es", "es_ES.UTF-8", 1252, false},          {"it", "it_IT.UTF-8", 1252, false},
    {"pt_BR", "pt_BR.UTF-8", 1252, false},
};

// The hints below the fields (src/app/readiness.cpp).
const char* const kHints[] = {
    "Choose MapsCampaign.big in the game's Data folder with Browse.",
    "No MapsCampaign.big here. Choose the file in the game's Data folder.",
    "Choose the custom maps folder with Browse.",
    kNoMapsFolderHint,
    "The free space here cannot be read. Choose a folder on a drive of this computer.",
};
const char* const kSpaceHint =
    "Drive %s has %d MB free; Quarnel needs 600 MB. Make room there, or choose a folder on another drive.";

bool EastAsian(std::string_view code) {
    return code.starts_with("zh") || code.starts_with("ja") || code.starts_with("ko");
}

quarnel::i18n::Language LanguageOf(std::string_view code) {
    for (const quarnel::i18n::Catalog& catalog : quarnel::i18n::EmbeddedCatalogs()) {
        if (catalog.code == code) return quarnel::i18n::Language(catalog);
    }
    throw Abort{"no catalog " + std::string(code) + " in the program"};
}

// A marked text's translation; one that is still the English text is no
// translation at all.
std::string Translated(const quarnel::i18n::Language& language, const char* id) {
    const std::string text(language.Text(id));
    if (text == id) throw Abort{std::string(language.Code()) + " has no translation of \"" + id + "\""};
    return text;
}

// The window's font at a dpi: Tahoma 8 pt, or the system's message font at
// 8 pt for Chinese, Japanese and Korean.
class WindowFont {
public:
    WindowFont(std::string_view code, int dpi) {
        std::wstring face = L"Tahoma";
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        if (EastAsian(code) && SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) &&
            metrics.lfMessageFont.lfFaceName[0] != L'\0')
            face = metrics.lfMessageFont.lfFaceName;
        font_ = CreateFontW(-MulDiv(8, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                            face.c_str());
        face_ = Narrow(face);
    }
    ~WindowFont() { DeleteObject(font_); }
    WindowFont(const WindowFont&) = delete;
    WindowFont& operator=(const WindowFont&) = delete;

    const std::string& Face() const { return face_; }

    // One line as a control draws it, "&&" as "&"; the height is a line's.
    SIZE Measure(const std::string& text) const {
        HDC dc = GetDC(nullptr);
        HGDIOBJ old = SelectObject(dc, font_);
        const std::wstring wide = Widen(text);
        RECT rect{0, 0, 0, 0};
        DrawTextW(dc, wide.c_str(), -1, &rect, DT_CALCRECT | DT_SINGLELINE);
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        return {rect.right, metrics.tmHeight};
    }

    // Whether every character has a glyph of the font or of one it links to.
    bool HasGlyphs(const std::string& text) const {
        HDC dc = GetDC(nullptr);
        HGDIOBJ old = SelectObject(dc, font_);
        const std::wstring wide = Widen(text);
        std::vector<WORD> glyphs(wide.size());
        GCP_RESULTSW results{};
        results.lStructSize = sizeof results;
        results.lpGlyphs = reinterpret_cast<LPWSTR>(glyphs.data());
        results.nGlyphs = static_cast<UINT>(glyphs.size());
        const bool ok = GetCharacterPlacementW(dc, wide.c_str(), static_cast<int>(wide.size()), 0, &results, 0) != 0;
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        return ok && std::none_of(glyphs.begin(), glyphs.begin() + results.nGlyphs, [](WORD g) { return g == 0; });
    }

private:
    HFONT font_ = nullptr;
    std::string face_;
};

RECT PlaceIn(App& app, int id) {
    RECT r{};
    GetWindowRect(app.Control(id), &r);
    MapWindowPoints(nullptr, app.Main(), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

std::string Describe(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
           std::to_string(r.bottom - r.top);
}

struct Shown {
    int id;
    const char* name;
    std::string text;
    bool button;
};

// Every control shows its whole text, inside the window, and none overlaps
// another; every status line the language has would fit where the status
// line stands.
void ExpectEveryTextWhole(App& app, Checks& c, const quarnel::i18n::Language& language, int dpi,
                          const std::vector<Shown>& shown, const std::vector<std::string>& statusLines) {
    const WindowFont font(language.Code(), dpi);
    RECT client{};
    GetClientRect(app.Main(), &client);
    for (const Shown& s : shown) {
        const HWND control = app.Control(s.id);
        c.ExpectEq(std::string(s.name) + "'s text", app.Text(control), s.text);
        c.Check(font.HasGlyphs(s.text), std::string(s.name) + ": " + font.Face() + " draws every character");
        RECT inside{};
        GetClientRect(control, &inside);
        SIZE needed = font.Measure(s.text);
        // A button's frame and focus rectangle take a few pixels on each side.
        if (s.button) needed.cx += MulDiv(6, dpi, 96), needed.cy += MulDiv(4, dpi, 96);
        c.Check(inside.right >= needed.cx && inside.bottom >= needed.cy,
                std::string(s.name) + " \"" + s.text + "\" in " + font.Face() + ": " + std::to_string(inside.right) +
                    "x" + std::to_string(inside.bottom) + " px, it needs " + std::to_string(needed.cx) + "x" +
                    std::to_string(needed.cy));
        const RECT at = PlaceIn(app, s.id);
        c.Check(at.left >= 0 && at.right <= client.right && at.bottom <= client.bottom,
                std::string(s.name) + " at " + Describe(at) + " lies inside the client area " + Describe(client));
    }
    const int ids[] = {kExtractBtn, kLblMaps,     kMapsPath,  kMapsBrowseBtn, kBigBrowseBtn, kLblBig,
                       kBigPath,    kBigProgress, kLblAuthor, kLblStatus,     kLblMapsHint,  kLblBigHint};
    for (size_t i = 0; i < std::size(ids); ++i) {
        for (size_t j = i + 1; j < std::size(ids); ++j) {
            const RECT a = PlaceIn(app, ids[i]);
            const RECT b = PlaceIn(app, ids[j]);
            RECT both{};
            c.Check(IntersectRect(&both, &a, &b) == FALSE, "controls " + std::to_string(ids[i]) + " at " + Describe(a) +
                                                               " and " + std::to_string(ids[j]) + " at " + Describe(b) +
                                                               " do not overlap");
        }
    }
    // The hints start where the status line does.
    const RECT status = PlaceIn(app, kLblStatus);
    for (const std::string& line : statusLines) {
        const SIZE needed = font.Measure(line);
        c.Check(font.HasGlyphs(line), "\"" + line + "\": " + font.Face() + " draws every character");
        c.Check(status.left + needed.cx <= client.right,
                "the line \"" + line + "\" (" + std::to_string(needed.cx) + " px from " +
                    std::to_string(status.left) + ") fits the client area's " + std::to_string(client.right));
    }
    RECT outer{};
    GetWindowRect(app.Main(), &outer);
    c.Check(MulDiv(outer.right - outer.left, 144, dpi) <= 1280,
            "the window (" + std::to_string(outer.right - outer.left) + " px at " + std::to_string(dpi) +
                " dpi) fits a screen 1280 px wide at 144 dpi");
}

// Every text a dialog shows: its title, its controls' texts and the items of
// its lists (the open dialog's file types).
std::vector<std::string> DialogTexts(App& app, HWND dialog) {
    std::vector<HWND> windows;
    EnumChildWindows(
        dialog,
        [](HWND w, LPARAM param) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(param)->push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    std::vector<std::string> texts = {app.Text(dialog)};
    for (HWND w : windows) {
        texts.push_back(app.Text(w));
        wchar_t name[64] = {};
        GetClassNameW(w, name, 64);
        if (lstrcmpiW(name, L"ComboBox") != 0) continue;
        const LRESULT count = SendMessageW(w, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            std::wstring item(static_cast<size_t>(std::max<LRESULT>(0, SendMessageW(w, CB_GETLBTEXTLEN, i, 0))) + 1,
                              L'\0');
            item.resize(static_cast<size_t>(std::max<LRESULT>(
                0, SendMessageW(w, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data())))));
            texts.push_back(Narrow(item));
        }
    }
    return texts;
}

// The Browse dialogs show the window's texts: the archive's its title and
// its file type, the folder's its prompt (its title is Windows' own).
void ExpectDialogTexts(App& app, Checks& c, const quarnel::i18n::Language& language) {
    const struct {
        int button;
        const char* what;
        std::vector<std::string> texts;
    } rows[] = {
        {kBigBrowseBtn, "the archive's open dialog",
         {Translated(language, "Select \"MapsCampaign.big\" file..."), Translated(language, "Big4 Files")}},
        {kMapsBrowseBtn, "the maps folder's dialog", {Translated(language, "Select Custom Maps Folder")}},
    };
    for (const auto& row : rows) {
        app.Click(app.Control(row.button));
        HWND dialog = nullptr;
        if (!app.WaitFor([&] { return (dialog = app.OtherWindow()) != nullptr; }, 10000))
            throw Abort{std::string("no window within 10 s: ") + row.what};
        app.Settle();
        const std::vector<std::string> shown = DialogTexts(app, dialog);
        for (const std::string& text : row.texts)
            c.Check(std::find(shown.begin(), shown.end(), text) != shown.end(),
                    std::string(row.what) + " shows \"" + text + "\"");
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        if (!app.WaitFor([&] { return !IsWindow(dialog); }, 10000))
            throw Abort{std::string("stayed open: ") + row.what};
    }
}

// The longest hint shown, below the maps folder's field, whole, and the
// window as it was once the field is right again.
void ExpectHint(App& app, Checks& c, const quarnel::i18n::Language& language, int dpi, std::vector<Shown> shown,
                const std::vector<std::string>& lines, const LanguageCase& lc) {
    HWND field = app.Control(kMapsPath);
    const std::string maps = app.Text(field);
    app.SetText(field, "C:\\nowhere");
    app.WaitStatus(Translated(language, "Status: Awaiting proper pathes..."), 5000);
    shown.back().text = Translated(language, "Status: Awaiting proper pathes...");
    shown.push_back({kLblMapsHint, "lblMapsHint", Translated(language, kNoMapsFolderHint), false});
    ExpectEveryTextWhole(app, c, language, dpi, shown, lines);
    if (lc.takeBack) app.Screenshot(std::string("language-") + lc.code + "-hint");
    app.SetText(field, maps);
    app.WaitStatus(Translated(language, "Status: Ready to go!"), 5000);
    c.ExpectEq("the hint once the field is right", app.Text(app.Control(kLblMapsHint)), "");
}

// The take-back's list with real map names, each kept for its reason on a
// line of its own: every line whole inside the list, measured in the
// dialog's font at the dpi, without scrolling sideways.
void ExpectReasonsWhole(App& app, Checks& c, const quarnel::i18n::Language& language, int dpi,
                        const LanguageCase& lc) {
    std::vector<Entry> entries;
    for (const char* map : {"s01_leningradcanals_tulm", "j01_russianvillage_quorp"}) {
        for (const char* file : {".map", "_art.tga"}) {
            Entry e;
            e.name = std::string("data\\maps\\official\\camp_") + map + "\\camp_" + map + file;
            e.stored = e.expected = BytesOf(e.name);
            e.out = std::string("<M>MAP_MP_COOP_") + map + "\\MAP_MP_COOP_" + map + file;
            entries.push_back(e);
        }
    }
    WriteFileBytes(kArchive, BuildBig4(entries));
    const std::string maps = app.Text(app.Control(kMapsPath));
    for (const Entry& e : entries) {
        const std::string path = OutputPath(e, maps);
        MakeDirs(path.substr(0, path.rfind('\\')));
        WriteFileBytes(path, BytesOf("edited by the player"));
    }
    PostMessageW(app.Main(), WM_SYSCOMMAND, 0x0010, 0);
    const std::string caption = Translated(language, "Take the maps back out");
    HWND dialog = nullptr;
    if (!app.WaitFor([&] { return (dialog = app.OtherWindow()) != nullptr && app.Text(dialog) == caption; }, 10000))
        throw Abort{"no take-back dialog"};
    app.Settle();
    HWND list = GetDlgItem(dialog, 102);
    if (list == nullptr) throw Abort{"the take-back dialog has no list"};
    const std::string reason = language.Format("    (%s)", {Translated(language, "differs from what Quarnel writes")});
    const std::string text = app.Text(list);
    c.Check(text.find(reason) != std::string::npos, "the list gives the reason \"" + reason + "\"");
    RECT inside{};
    GetClientRect(list, &inside);
    const auto margins = static_cast<DWORD>(SendMessageW(list, EM_GETMARGINS, 0, 0));
    const int room = inside.right - LOWORD(margins) - HIWORD(margins);
    HDC dc = GetDC(nullptr);
    HFONT font = CreateFontW(-MulDiv(8, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                             L"MS Shell Dlg 2");
    HGDIOBJ old = SelectObject(dc, font);
    int lines = 0;
    for (size_t start = 0; start < text.size(); ++lines) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::wstring line = Widen(text.substr(start, end - start));
        RECT r{0, 0, 0, 0};
        DrawTextW(dc, line.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
        c.Check(r.right <= room, "the list's line \"" + Narrow(line) + "\" (" + std::to_string(r.right) +
                                     " px) fits the list's " + std::to_string(room) + " px");
        start = end + 2;
    }
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    c.ExpectEq("the list's lines: each kept file and folder, and its reason", lines, 12);
    app.Screenshot(std::string("language-") + lc.code + "-take-back");
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    if (!app.WaitFor([&] { return !IsWindow(dialog); }, 10000)) throw Abort{"the take-back dialog stayed open"};
}

void InLanguage(Checks& c, const Env& env, const LanguageCase& lc) {
    const quarnel::i18n::Language language = LanguageOf(lc.code);
    const int dpi = env.conditions.dpi != 0 ? env.conditions.dpi : 96;
    const std::string ready = Translated(language, "Status: Ready to go!");
    const std::string done = Translated(language, "Status: All Done!");
    const std::string browse = Translated(language, "Browse");
    const std::string extract = Translated(language, "Extract && Rebuild Campaign Maps!");
    std::string extractShown = extract;
    for (size_t at = extractShown.find("&&"); at != std::string::npos; at = extractShown.find("&&", at + 1))
        extractShown.erase(at, 1);
    std::vector<std::string> statusLines;
    for (const char* id : {"Status: Awaiting proper pathes...", "Status: Ready to go!",
                           "Status: Archive processing error! Check output debug strings for more detailed information.",
                           "Status: Extracting Maps...", "Status: All Done!"})
        statusLines.push_back(Translated(language, id));
    statusLines.push_back(language.Format("Status: Not enough free space on the %s partition! (600mb required)", {"W"}));
    for (const char* hint : kHints) statusLines.push_back(Translated(language, hint));
    statusLines.push_back(language.Format(kSpaceHint, {"W:", "599"}));

    std::vector<Entry> entries = MixedEntries();
    InstallGame(BuildBig4(entries));
    App app(c, env);
    app.Launch(kWorkDir);
    app.WaitStatus(ready, 5000);
    c.ExpectEq("the window's title", app.Text(app.Main()), "Quarnel");
    // The measure takes "&&" as the "&" that the button shows; the control
    // holds the caption as written.
    std::vector<Shown> shown = {
        {kLblMaps, "lblMaps", Translated(language, "Custom Maps Folder Path:"), false},
        {kLblBig, "lblBig", Translated(language, "\"MapsCampaign.big\"  File Path:"), false},
        {kMapsBrowseBtn, "mapsBrowseBtn", browse, true},
        {kBigBrowseBtn, "bigBrowseBtn", browse, true},
        {kExtractBtn, "extractBtn", extract, true},
        {kLblAuthor, "lblAuthor", "Quarnel " QUARNEL_VERSION, false},
        {kLblStatus, "lblStatus", ready, false},
    };
    ExpectEveryTextWhole(app, c, language, dpi, shown, statusLines);
    const std::string shot = std::string("language-") + lc.code + "-dpi-" + std::to_string(dpi);
    if (dpi == 144) ExpectHint(app, c, language, dpi, shown, statusLines, lc);
    if (!lc.run) {
        app.Screenshot(shot);
        if (dpi == 144 && lc.takeBack) ExpectReasonsWhole(app, c, language, dpi, lc);
        app.Close();
        return;
    }
    if (dpi == 96) ExpectDialogTexts(app, c, language);
    app.Click(app.Control(kExtractBtn));
    app.WaitStatus(done, kRunMs);
    app.Settle();
    ExpectFiles(c, entries, MapsFolder());
    ExpectNoErrorBox(app, c);
    shown.back().text = done;
    ExpectEveryTextWhole(app, c, language, dpi, shown, statusLines);
    app.Screenshot(shot);
    if (dpi == 96) {
        // The window moved to a screen at 120 dpi (scenarios_screens.cpp,
        // dpi-changed) measures its texts again in the new font.
        RECT before{};
        GetWindowRect(app.Main(), &before);
        const RECT suggested{before.left, before.top, before.left + MulDiv(before.right - before.left, 120, 96),
                             before.top + MulDiv(before.bottom - before.top, 120, 96)};
        app.SendDpiChanged(120, suggested);
        app.Settle();
        ExpectEveryTextWhole(app, c, language, 120, shown, statusLines);
        app.Screenshot(std::string("language-") + lc.code + "-dpi-120");
    } else {
        // The error box's own text, in the language: an archive cut short.
        Bytes cut = BuildBig4(entries);
        cut.resize(cut.size() - 10);
        WriteFileBytes(kArchive, cut);
        app.Click(app.Control(kExtractBtn));
        const HWND box = app.WaitErrorBox(kRunMs);
        c.ExpectEq("the error box", app.ErrorBoxText(box),
                   Translated(language, "Read beyond end of file") + "\n" + kArchive + "\n\n" +
                       Translated(language, kDamagedAdvice.c_str()));
        c.ExpectEq("the error box's title", app.Text(box), "Quarnel");
        app.Screenshot(std::string("language-") + lc.code + "-error-box");
        app.PressOk(box);
        if (lc.takeBack) ExpectReasonsWhole(app, c, language, dpi, lc);
    }
    app.Close();
}

}  // namespace

// The preferred list as the program reads it: under Wine the locale's alone.
std::string InDisplayLanguage(const std::string& english) {
    ULONG count = 0, size = 0;
    std::vector<std::string> tags;
    if (GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) && size > 0) {
        std::wstring names(size, L'\0');
        if (GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, names.data(), &size)) {
            for (const wchar_t* name = names.c_str(); *name != L'\0'; name += wcslen(name) + 1)
                tags.push_back(Narrow(name));
        }
    }
    return std::string(quarnel::i18n::ChooseLanguage(tags).Text(english));
}

void AddLanguageScenarios(std::vector<Scenario>& v) {
    for (const LanguageCase& lc : kLanguages) {
        std::string name = std::string("language-") + lc.code;
        std::transform(name.begin(), name.end(), name.begin(), [](char ch) { return ch == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(ch))); });
        Conditions conditions;
        conditions.locale = lc.locale;
        conditions.codePage = lc.codePage;
        for (const int dpi : {96, 144}) {
            // Beyond the three, the fit at the highest dpi.
            if (!lc.run && dpi == 96) continue;
            conditions.dpi = dpi == 96 ? 0 : dpi;
            v.push_back({dpi == 96 ? name : name + "-dpi-144",
                         [lc](Checks& c, const Env& env) { InLanguage(c, env, lc); }, conditions});
        }
    }
}

}  // namespace e2e
