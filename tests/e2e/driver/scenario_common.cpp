// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "scenario_common.h"

#include <algorithm>
#include <cstdio>

namespace e2e {

std::string MapsFolder() { return AppDataFolder() + "\\Red Alert 3\\Maps\\"; }

void InstallGame(const Bytes& archive) {
    MakeDirs(MapsFolder());
    MakeDirs(kDataDir);
    MakeDirs(kWorkDir);
    WriteFileBytes(kArchive, archive);
    SetInstallDir(InstallDir::kText, kGameDir);
}

void ExpectUnlocked(App& app, Checks& c, const std::string& when) {
    c.Check(app.Enabled(app.Control(kExtractBtn)), when + ": extract button enabled");
    c.Check(app.Enabled(app.Control(kMapsBrowseBtn)), when + ": maps Browse enabled");
    c.Check(app.Enabled(app.Control(kBigBrowseBtn)), when + ": archive Browse enabled");
    c.Check(!app.ReadOnly(app.Control(kMapsPath)), when + ": maps folder field editable");
}

void ExpectLocked(App& app, Checks& c, const std::string& when) {
    c.Check(!app.Enabled(app.Control(kExtractBtn)), when + ": extract button disabled");
    c.Check(!app.Enabled(app.Control(kMapsBrowseBtn)), when + ": maps Browse disabled");
    c.Check(!app.Enabled(app.Control(kBigBrowseBtn)), when + ": archive Browse disabled");
    c.Check(app.ReadOnly(app.Control(kMapsPath)), when + ": maps folder field read-only");
    HWND big = app.Control(kBigPath);
    c.Check(app.Enabled(big) && !app.ReadOnly(big), when + ": archive field stays editable");
}

void ExpectProgress(App& app, Checks& c, int lo, int hi, int pos) {
    auto range = app.ProgressRange();
    c.ExpectEq("progress minimum", range.first, lo);
    c.ExpectEq("progress maximum", range.second, hi);
    c.ExpectEq("progress position", app.ProgressPos(), pos);
}

void ExpectNoErrorBox(App& app, Checks& c) {
    if (HWND box = app.ErrorBox()) {
        c.Check(false, "unexpected error box: " + app.ErrorBoxText(box));
        app.PressOk(box);
    }
}

void ExpectFiles(Checks& c, const std::vector<Entry>& entries, const std::string& maps) {
    for (const Entry& e : entries) {
        if (!e.written) continue;
        std::string path = OutputPath(e, maps);
        Bytes got;
        if (!ReadFileBytes(path, got))
            c.Check(false, "output file missing: " + path);
        else
            c.Check(got == e.expected, "output file differs from the entry's bytes: " + path);
    }
}

void ExpectMapsTree(Checks& c, const std::vector<Entry>& entries, const std::string& maps) {
    std::vector<std::string> want;
    for (const Entry& e : entries) {
        std::string p = OutputPath(e, maps);
        if (e.written && p.compare(0, maps.size(), maps) == 0) want.push_back(p.substr(maps.size()));
    }
    std::sort(want.begin(), want.end());
    c.ExpectLines("files under the maps folder", ListFiles(maps.substr(0, maps.size() - 1)), want);
}

void ExpectGoldenModStr(Checks& c, const Env& env, const std::string& path) {
    Bytes got, want;
    if (!ReadFileBytes(env.golden, want)) throw Abort{"cannot read the golden mod.str " + env.golden};
    if (!ReadFileBytes(path, got))
        c.Check(false, "mod.str missing: " + path);
    else
        c.Check(got == want, "mod.str differs from the golden list: " + path);
}

std::vector<Entry> MixedEntries() {
    std::vector<Entry> v;
    {
        Entry e;  // the worked RefPack example: 27 bytes in, 31 out
        e.name = "data\\maps\\official\\camp_s01_test\\camp_s01_test.map";
        e.stored = {0x10, 0xFB, 0x00, 0x00, 0x1F,              // 3-byte sizes, unpacked 31
                    0xE0, 'a', 'b', 'r', 'a',                  // 4 literals
                    0x07, 0x06, 'c', 'a', 'd',                 // 3 literals, copy 4 from 7 back
                    0x87, 0x40, 0x0B, ' ',                     // 1 literal, copy 11 from 12 back
                    0xC1, 0x00, 0x00, 0x00, '!',               // 1 literal, copy 5 from 1 back
                    0xFE, '\r', '\n'};                         // stop with 2 literals
        e.expected = BytesOf("abracadabra abracadabra!!!!!!\r\n");
        e.out = "<M>MAP_MP_COOP_s01_test\\MAP_MP_COOP_s01_test.map";
        e.usize = e.decoded = 31;
        v.push_back(e);
    }
    {
        Entry e;  // plain binary, NUL and high bytes included
        e.name = "data\\maps\\official\\camp_s01_test\\camp_s01_test.tga";
        e.stored = {0x00, 0x02, 0xFB, 0x10, 0xFF, 0x1A, 0x00, 0x80, 0x0D, 0x0A};
        e.expected = e.stored;
        e.out = "<M>MAP_MP_COOP_s01_test\\MAP_MP_COOP_s01_test.tga";
        v.push_back(e);
    }
    {
        Entry e;  // 4-byte sizes; mixed letter case in the name
        e.name = "Data\\Maps\\Official\\Camp_a02_Mixed\\Notes.TXT";
        e.stored = {0x90, 0xFB, 0x00, 0x00, 0x00, 0x0C,        // 4-byte sizes, unpacked 12
                    0xE0, 'w', 'x', 'y', 'z',                  // 4 literals
                    0x14, 0x03,                                // copy 8 from 4 back
                    0xFC};                                     // stop
        e.expected = BytesOf("wxyzwxyzwxyz");
        e.out = "<M>MAP_MP_COOP_a02_Mixed\\Notes.TXT";
        e.usize = e.decoded = 12;
        v.push_back(e);
    }
    {
        Entry e;  // declares 10 bytes, produces 4: the file still gets 10
        e.name = "data\\maps\\official\\camp_s01_test\\short.bin";
        e.stored = {0x10, 0xFB, 0x00, 0x00, 0x0A,              // unpacked 10
                    0xE0, 'a', 'b', 'c', 'd',                  // 4 literals
                    0xFC};                                     // stop
        e.expected = {'a', 'b', 'c', 'd', 0, 0, 0, 0, 0, 0};
        e.out = "<M>MAP_MP_COOP_s01_test\\short.bin";
        e.usize = 10;
        e.decoded = 4;
        v.push_back(e);
    }
    {
        Entry e;  // a compressed-size field: not a signature the probe accepts
        e.name = "data\\maps\\official\\camp_s01_test\\flagged.bin";
        e.stored = {0x11, 0xFB, 0x00, 0x00, 0x0B,              // flags 11: compressed size 11
                    0x00, 0x00, 0x04,                          // unpacked 4
                    0xE0, 'q', 'r', 's', 't', 0xFC};
        e.expected = e.stored;
        e.out = "<M>MAP_MP_COOP_s01_test\\flagged.bin";
        v.push_back(e);
    }
    {
        Entry e;  // outside any camp_ folder: the path stays
        e.name = "data\\maps\\official\\misc\\readme.txt";
        e.stored = BytesOf("plain text\r\n");
        e.expected = e.stored;
        e.out = "<M>misc\\readme.txt";
        v.push_back(e);
    }
    return v;
}

std::string SystemText(DWORD code) {
    wchar_t text[512] = {};
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, 512,
                   nullptr);
    std::string s = Narrow(text);
    s.erase(s.find_last_not_of("\r\n ") + 1);
    return s;
}

HWND RunUntilModStrBox(App& app, Checks& c, std::string& text, const ModStrBoxRun& how) {
    if (how.launch) {
        app.Launch(kWorkDir);
        app.WaitStatus(kReady, 5000);
    }
    app.Click(app.Control(kExtractBtn));
    HWND box = app.WaitErrorBox(kRunMs);
    text = app.ErrorBoxText(box);
    std::printf("  error box: %s\n", text.c_str());
    c.ExpectEq("error box text, start", text.substr(0, kModStrBoxHead.size()), kModStrBoxHead);
    return box;
}

std::string ModStrBoxText(DWORD code, const std::string& advice, const std::string& modStr) {
    return "Cannot create file \"" + modStr + "\". " + SystemText(code) + "\n\n" + kTitleListMissing + "\n\n" + advice;
}

std::vector<Entry> BulkEntries(int n) {
    std::vector<Entry> entries;
    for (int i = 0; i < n; ++i) {
        char num[8];
        std::snprintf(num, sizeof num, "%04d", i);
        Entry e;
        e.name = std::string("data\\maps\\official\\camp_s01_bulk\\f") + num + ".txt";
        e.stored = BytesOf(std::string("entry ") + num + "\r\n");
        e.expected = e.stored;
        e.out = std::string("<M>MAP_MP_COOP_s01_bulk\\f") + num + ".txt";
        entries.push_back(e);
    }
    return entries;
}

int ReleaseInTheMiddleOfARun(App& app, const std::string& second, int n) {
    app.Launch(kWorkDir);
    app.WaitStatus(kReady, 5000);
    app.Click(app.Control(kExtractBtn));
    app.WaitStatus(kExtracting, kRunMs);
    app.SetText(app.Control(kBigPath), second);
    app.WaitStatus(kReady, 5000);
    int position = app.ProgressPos();
    if (position >= n - 1) throw Abort{"the first run ended before the edit; make it longer"};
    return position;
}

}  // namespace e2e
