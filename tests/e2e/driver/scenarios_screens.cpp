// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Screens and the keyboard: dpi, screen readers, the tab order, the icon.
#include "scenario_common.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "resources.h"

namespace e2e {

namespace {

// Where the layout puts each visible control at 96 dpi, in the client area.
struct LayoutRect {
    int id;
    const char* name;
    int left, top, width, height;
};

const LayoutRect kLayout[] = {
    {kExtractBtn, "extractBtn", 200, 180, 209, 25},
    {kMapsPath, "mapsPath", 24, 35, 481, 21},
    {kMapsBrowseBtn, "mapsBrowseBtn", 511, 33, 75, 25},
    {kBigBrowseBtn, "bigBrowseBtn", 511, 97, 75, 25},
    {kBigPath, "bigPath", 24, 99, 481, 21},
    {kBigProgress, "bigProgress", 24, 158, 562, 11},
};
constexpr int kOuterWidth = 617;
constexpr int kOuterHeight = 247;  // with a line for a hint below each field

// The labels' places. Each takes the size of its text, whose line does not
// grow in step with the dpi (Wine's Tahoma: 12 pixels at 96 dpi, 17 at 144).
const LayoutRect kLabels[] = {
    {kLblMaps, "lblMaps", 24, 16, 0, 0},
    {kLblBig, "lblBig", 24, 80, 0, 0},
    {kLblAuthor, "lblAuthor", 24, 192, 0, 0},
    {kLblStatus, "lblStatus", 24, 142, 0, 0},
    {kLblMapsHint, "lblMapsHint", 24, 59, 0, 0},
    {kLblBigHint, "lblBigHint", 24, 123, 0, 0},
};

// Within one pixel of the exact scaled value, for rounding.
void ExpectScaled(Checks& c, const std::string& what, long actual, int at96, int dpi) {
    double exact = at96 * dpi / 96.0;
    c.Check(actual >= exact - 1 && actual <= exact + 1,
            what + ": " + std::to_string(actual) + ", expected " + std::to_string(at96) + " x " +
                std::to_string(dpi) + "/96");
}

// The client area that the window's frame leaves of an outer size, at a dpi.
SIZE ClientOf(HWND w, int outerWidth, int outerHeight, int dpi) {
    using Adjust = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    auto adjust = SystemFunction<Adjust>("user32.dll", "AdjustWindowRectExForDpi");
    if (!adjust) throw Abort{"no AdjustWindowRectExForDpi in user32"};
    RECT frame{0, 0, 0, 0};
    adjust(&frame, static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE)), FALSE,
           static_cast<DWORD>(GetWindowLongA(w, GWL_EXSTYLE)), static_cast<UINT>(dpi));
    return {outerWidth - (frame.right - frame.left), outerHeight - (frame.bottom - frame.top)};
}

// A control's rectangle in its window's client area.
RECT PlaceOf(App& app, int id) {
    RECT r{};
    GetWindowRect(app.Control(id), &r);
    MapWindowPoints(nullptr, app.Main(), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The size of a text in the window's font, Tahoma 8 pt, at a dpi: measured
// here, with a font of the driver's own, so that a label that kept the font of
// another dpi is caught. The height is that of a line.
SIZE TextSizeAt(const std::string& text, int dpi) {
    HDC dc = GetDC(nullptr);
    HFONT font = CreateFontW(-MulDiv(8, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
    HGDIOBJ old = SelectObject(dc, font);
    std::wstring w = Widen(text);
    SIZE size{};
    GetTextExtentPoint32W(dc, w.c_str(), static_cast<int>(w.size()), &size);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    size.cy = metrics.tmHeight;
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    return size;
}

// Every control at the dpi's multiple of its place and size in the layout,
// give or take a pixel; every label at its place, as wide and as high as its
// text needs in the font of that dpi, and inside the window.
void ExpectLayoutAt(App& app, Checks& c, int dpi) {
    RECT client{};
    GetClientRect(app.Main(), &client);
    for (const LayoutRect& l : kLayout) {
        RECT r = PlaceOf(app, l.id);
        std::string n = l.name;
        ExpectScaled(c, n + " left", r.left, l.left, dpi);
        ExpectScaled(c, n + " top", r.top, l.top, dpi);
        ExpectScaled(c, n + " width", r.right - r.left, l.width, dpi);
        ExpectScaled(c, n + " height", r.bottom - r.top, l.height, dpi);
        c.Check(r.right <= client.right && r.bottom <= client.bottom, n + " lies inside the client area");
    }
    for (const LayoutRect& l : kLabels) {
        HWND label = app.Control(l.id);
        RECT r = PlaceOf(app, l.id);
        std::string n = l.name;
        ExpectScaled(c, n + " left", r.left, l.left, dpi);
        ExpectScaled(c, n + " top", r.top, l.top, dpi);
        RECT inside{};
        GetClientRect(label, &inside);
        std::string text = app.Text(label);
        SIZE needed = TextSizeAt(text, dpi);
        c.Check(inside.right >= needed.cx && inside.bottom >= needed.cy,
                n + " \"" + text + "\": " + std::to_string(inside.right) + "x" + std::to_string(inside.bottom) +
                    " px, its text needs " + std::to_string(needed.cx) + "x" + std::to_string(needed.cy));
        c.Check(r.right <= client.right, n + " lies inside the client area");
    }
}

// The longest status text: the run's archive error, brought about by an
// archive that is gone when the button is pressed.
void ShowArchiveError(App& app) {
    DeleteFileW(Widen(kArchive).c_str());
    app.Click(app.Control(kExtractBtn));
    app.WaitStatus(kArchiveError, kRunMs);
}

// The window and every control scale with the prefix's dots per inch, the
// labels measure their texts in the scaled font, and the longest status text
// fits its label.
void StartupAtDpi(Checks& c, const Env& env) {
    const int dpi = env.conditions.dpi;
    std::vector<Entry> none;
    InstallGame(BuildBig4(none));
    App app(c, env);
    app.Launch(kWorkDir);
    app.WaitStatus(kReady, 5000);
    HWND main = app.Main();

    RECT outer{}, client{};
    GetWindowRect(main, &outer);
    GetClientRect(main, &client);
    ExpectScaled(c, "window width", outer.right - outer.left, kOuterWidth, dpi);
    ExpectScaled(c, "window height", outer.bottom - outer.top, kOuterHeight, dpi);
    // The outer size is what scales, and the frame need not grow by the same
    // factor; the client area must still hold the whole scaled layout.
    SIZE at96 = ClientOf(main, kOuterWidth, kOuterHeight, 96);
    std::printf("  client area %ldx%ld at %d dpi, %ldx%ld at 96 dpi\n", client.right,
                client.bottom, dpi, at96.cx, at96.cy);
    c.Check(client.right >= MulDiv(at96.cx, dpi, 96) - 1 &&
                client.bottom >= MulDiv(at96.cy, dpi, 96) - 1,
            "the client area is at least the 96-dpi one scaled");

    ExpectLayoutAt(app, c, dpi);
    app.Screenshot("startup-dpi-" + std::to_string(dpi));
    ShowArchiveError(app);
    ExpectLayoutAt(app, c, dpi);
    app.Screenshot("archive-error-dpi-" + std::to_string(dpi));
    // The longest hint, below the maps folder's field, with the archive back.
    std::vector<Entry> entries;
    WriteFileBytes(kArchive, BuildBig4(entries));
    app.SetText(app.Control(kMapsPath), "C:\\nowhere");
    app.WaitStatus(kAwaiting, 5000);
    c.ExpectEq("the maps folder's hint", app.Text(app.Control(kLblMapsHint)), kNoMapsFolderHint);
    ExpectLayoutAt(app, c, dpi);
    app.Screenshot("hint-dpi-" + std::to_string(dpi));
    app.Close();
}

// Windows tells a per-monitor aware window of a new DPI with WM_DPICHANGED when
// it moves to a screen of another scale or the user changes the scale. Wine
// never sends it (one screen), so the driver does: the window takes the
// suggested rectangle, and the controls, the font and the labels follow the
// new DPI; and back again.
void DpiChanged(Checks& c, const Env& env) {
    const int dpi = 120;
    std::vector<Entry> none;
    InstallGame(BuildBig4(none));
    App app(c, env);
    app.Launch(kWorkDir);
    app.WaitStatus(kReady, 5000);
    HWND main = app.Main();
    RECT before{};
    GetWindowRect(main, &before);

    auto expectWindowAt = [&](const RECT& want, const std::string& when) {
        RECT now{};
        GetWindowRect(main, &now);
        c.Check(EqualRect(&now, &want) != FALSE,
                when + ": the window takes the suggested rectangle " + std::to_string(want.left) + "," +
                    std::to_string(want.top) + " " + std::to_string(want.right - want.left) + "x" +
                    std::to_string(want.bottom - want.top) + ", it is at " + std::to_string(now.left) + "," +
                    std::to_string(now.top) + " " + std::to_string(now.right - now.left) + "x" +
                    std::to_string(now.bottom - now.top));
    };
    const RECT suggested{before.left, before.top, before.left + MulDiv(before.right - before.left, dpi, 96),
                         before.top + MulDiv(before.bottom - before.top, dpi, 96)};
    app.SendDpiChanged(dpi, suggested);
    expectWindowAt(suggested, "at " + std::to_string(dpi) + " dpi");
    ShowArchiveError(app);
    ExpectLayoutAt(app, c, dpi);
    app.Screenshot("dpi-changed-to-" + std::to_string(dpi));

    app.SendDpiChanged(96, before);
    expectWindowAt(before, "back at 96 dpi");
    ExpectLayoutAt(app, c, 96);
    app.Close();
}

// A screen reader names each path field after the label that precedes it in
// the z-order; the labels are no tab stops, so the tab order stays.
void AccessibleNames(Checks& c, const Env& env) {
    std::vector<Entry> none;
    InstallGame(BuildBig4(none));
    App app(c, env);
    app.Launch(kWorkDir);
    app.WaitStatus(kReady, 5000);
    struct Named {
        int field;
        int label;
        const char* name;
    };
    const Named fields[] = {
        {kMapsPath, kLblMaps, "Custom Maps Folder Path:"},
        {kBigPath, kLblBig, "\"MapsCampaign.big\"  File Path:"},
    };
    for (const Named& f : fields) {
        HWND field = app.Control(f.field);
        HWND before = GetWindow(field, GW_HWNDPREV);
        c.Check(before == app.Control(f.label), "the window before field " + std::to_string(f.field) +
                                                     " in the z-order is its label, not control " +
                                                     std::to_string(GetDlgCtrlID(before)));
        c.ExpectEq("the accessible name of field " + std::to_string(f.field), app.AccessibleName(field), f.name);
    }
    app.Close();
}

// The controls that Tab visits, in the layout's tab order.
const int kTabOrder[] = {kExtractBtn, kMapsPath, kMapsBrowseBtn, kBigBrowseBtn, kBigPath};

// Where Tab takes the focus from the control with the id from: the next
// enabled control in tab order, round to the first after the last.
int NextInTabOrder(App& app, int from) {
    const int n = static_cast<int>(std::size(kTabOrder));
    int at = static_cast<int>(std::find(kTabOrder, kTabOrder + n, from) - kTabOrder);
    if (at == n) throw Abort{"control " + std::to_string(from) + " is not in the tab order"};
    for (int step = 1; step <= n; ++step) {
        int id = kTabOrder[(at + step) % n];
        if (app.Enabled(app.Control(id))) return id;
    }
    return from;
}

int FirstEnabledInTabOrder(App& app) { return NextInTabOrder(app, kTabOrder[std::size(kTabOrder) - 1]); }

// Presses keys and expects the focus in the control with the id want.
void PressAndExpectFocus(App& app, Checks& c, const std::string& keys, int want) {
    app.PressKeys(keys);
    bool moved = app.WaitFocus(want);
    c.Check(moved, "after " + keys + ": focus in control " + std::to_string(want) + ", it is in control " +
                       std::to_string(GetDlgCtrlID(app.Focus())));
    if (!moved) throw Abort{"the keys did not move the focus"};
}

// Waits for the run that keys started to end with "Status: All Done!": the
// trace grows to runs whole runs (the status may read so already).
void WaitRuns(App& app, size_t runs, size_t linesPerRun) {
    if (!app.WaitFor([&] { return app.Trace().size() >= runs * linesPerRun; }, kRunMs))
        throw Abort{"run " + std::to_string(runs) + " did not finish"};
    app.WaitStatus(kDone, 5000);
    app.Settle();
}

// The keyboard alone: Tab and Shift+Tab walk the controls in the layout's tab
// order; Enter and Space press the focused extract button, Enter also before
// any Tab; after each run the focus is on the extract button again; Enter in a
// field presses no button.
void KeyboardTabOrder(Checks& c, const Env& env) {
    std::vector<Entry> entries = MixedEntries();
    Bytes archive = BuildBig4(entries);
    InstallGame(archive);
    const std::vector<std::string> run = ExpectedRunTrace(kArchive, archive.size(), entries, MapsFolder());
    App app(c, env);
    app.Launch(kWorkDir);
    app.WaitStatus(kReady, 5000);
    c.Check(app.Focus() == app.Control(kExtractBtn), "the extract button has the focus at start");

    app.PressKeys("Return");
    WaitRuns(app, 1, run.size());
    c.Check(app.WaitFocus(kExtractBtn), "the extract button has the focus after the run Enter started");

    struct Step {
        const char* keys;
        int focus;
    };
    const Step steps[] = {
        {"Tab", kMapsPath},
        {"Tab", kMapsBrowseBtn},
        {"Tab Tab", kBigPath},
        {"Tab", kExtractBtn},  // round to the first again
        {"shift+Tab", kBigPath},
        {"shift+Tab shift+Tab shift+Tab shift+Tab", kExtractBtn},
    };
    for (const Step& st : steps) PressAndExpectFocus(app, c, st.keys, st.focus);

    // The walk has passed both Browse buttons; none of them became the default.
    PressAndExpectFocus(app, c, "shift+Tab", kBigPath);
    app.PressKeys("Return");
    Sleep(1000);
    c.Check(app.OtherWindow() == nullptr, "Enter in the archive field opens no dialog");
    c.ExpectEq("trace lines after Enter in the archive field", static_cast<long long>(app.Trace().size()),
               static_cast<long long>(run.size()));

    PressAndExpectFocus(app, c, "Tab", kExtractBtn);
    app.PressKeys("Return");
    WaitRuns(app, 2, run.size());
    c.Check(app.WaitFocus(kExtractBtn), "the extract button has the focus after the second run");
    app.PressKeys("space");
    WaitRuns(app, 3, run.size());
    c.Check(app.WaitFocus(kExtractBtn), "the extract button has the focus after the run Space started");

    std::vector<std::string> three;
    for (int i = 0; i < 3; ++i) three.insert(three.end(), run.begin(), run.end());
    c.ExpectLines("trace of three runs", app.Trace(), three);
    ExpectFiles(c, entries, MapsFolder());
    ExpectGoldenModStr(c, env, kModStr);
    app.Close();
}

// The keyboard through a run that ends in an error box: the extract button,
// disabled as the run starts, passes the focus on; Tab works while the run
// processes its messages; the box closes with Enter; then the focus is on the
// extract button when it is enabled, on the first enabled control otherwise,
// and Tab and Enter start the next run without a click.
void KeyboardErrorBox(Checks& c, const Env& env) {
    const int n = 1500;
    std::vector<Entry> entries = BulkEntries(n);
    InstallGame(BuildBig4(entries));
    // Held without sharing, the title list cannot be written: the run's last
    // step fails.
    WriteFileBytes(kModStr, BytesOf("old list\r\n"));
    HANDLE held = CreateFileW(Widen(kModStr).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (held == INVALID_HANDLE_VALUE) throw Abort{"cannot hold mod.str open"};

    App app(c, env);
    app.Launch(kWorkDir);
    app.WaitStatus(kReady, 5000);
    c.Check(app.Focus() == app.Control(kExtractBtn), "the extract button has the focus at start");
    app.PressKeys("Return");
    app.WaitStatus(kExtracting, kRunMs);
    c.Check(app.WaitFocus(kMapsPath), "the disabled extract button passed the focus to the maps folder field");
    // Only the run's message processing can handle these keys now; if the
    // run had ended, the error box would have them.
    PressAndExpectFocus(app, c, "Tab", kBigPath);
    PressAndExpectFocus(app, c, "shift+Tab", kMapsPath);
    c.Check(app.ProgressPos() < n - 1, "the keys were handled in the middle of the run");

    HWND box = app.WaitErrorBox(kRunMs);
    c.ExpectEq("error box text, start", app.ErrorBoxText(box).substr(0, kModStrBoxHead.size()), kModStrBoxHead);
    app.PressKeys("Return");
    if (!app.WaitFor([&] { return !IsWindow(box); }, 5000)) throw Abort{"Enter did not close the error box"};

    int want = app.Enabled(app.Control(kExtractBtn)) ? kExtractBtn : FirstEnabledInTabOrder(app);
    c.Check(app.WaitFocus(want), "after the error box the focus is in control " + std::to_string(want) +
                                     ", it is in control " + std::to_string(GetDlgCtrlID(app.Focus())));
    PressAndExpectFocus(app, c, "Tab", NextInTabOrder(app, want));

    // The title list may be written again, and a path that passes the check
    // gives the controls back; the keyboard takes it from there.
    CloseHandle(held);
    app.SetText(app.Control(kBigPath), "c:\\GAME\\data\\mapscampaign.big");
    app.WaitStatus(kReady, 5000);
    for (int i = 0; i < 5 && app.Focus() != app.Control(kExtractBtn); ++i) {
        int from = GetDlgCtrlID(app.Focus());
        PressAndExpectFocus(app, c, "Tab", NextInTabOrder(app, from));
    }
    app.PressKeys("Return");
    app.WaitStatus(kDone, kRunMs);
    c.Check(app.WaitFocus(kExtractBtn), "the extract button has the focus after the run");
    ExpectGoldenModStr(c, env, kModStr);
    app.Close();
}

// The icon that Explorer, the taskbar and Alt+Tab take from Quarnel.exe has an
// image of every size they ask for, each of its own size.
void IconSizes(Checks& c, const Env& env) {
    std::vector<IconImage> images = ReadIconGroup(env.exe, 1);
    std::vector<int> sizes;
    for (const IconImage& image : images) {
        sizes.push_back(image.declaredSize);
        const std::string n = std::to_string(image.declaredSize) + " px image";
        c.ExpectEq(n + ", its own width", image.width, image.declaredSize);
        c.ExpectEq(n + ", its own height", image.height, image.declaredSize);
        c.ExpectEq(n + ", bits per pixel", image.bitsPerPixel, 32);
        c.Check(image.loads, n + " loads as an icon");
    }
    std::sort(sizes.begin(), sizes.end());
    std::vector<std::string> got, want;
    for (int s : sizes) got.push_back(std::to_string(s));
    for (int s : {16, 20, 24, 32, 40, 48, 64, 256}) want.push_back(std::to_string(s));
    c.ExpectLines("icon sizes", got, want);
}

}  // namespace

void AddScreenScenarios(std::vector<Scenario>& v) {
    Conditions highDpi;
    highDpi.dpi = 144;
    v.push_back({"startup-dpi-144", StartupAtDpi, highDpi});
    v.push_back({"dpi-changed", DpiChanged});
    v.push_back({"accessible-names", AccessibleNames});
    v.push_back({"keyboard-tab-order", KeyboardTabOrder});
    v.push_back({"keyboard-error-box", KeyboardErrorBox});
    v.push_back({"icon-sizes", IconSizes});
}

}  // namespace e2e
