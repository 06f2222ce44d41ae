// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The title list in a folder the user may not write, and the elevated mode
// that writes it.
#include "scenario_common.h"

#include <algorithm>

namespace e2e {

namespace {

// A game folder that only an administrator may write, as retail installs
// under Program Files leave it: the maps go to the user's own folder, and the
// title list cannot be created.
// Closes the box of a run whose title list the protected game folder
// refused, and checks what the run leaves: every map in the user's folder, no
// mod.str, and then the check's outcome on screen.
void CloseBoxOfProtectedFolder(App& app, Checks& c, HWND box, const Bytes& archive,
                               const std::vector<Entry>& entries) {
    app.PressOk(box);
    app.Settle();
    std::string maps = MapsFolder();
    c.ExpectLines("trace", app.Trace(), ExpectedRunTrace(kArchive, archive.size(), entries, maps));
    ExpectFiles(c, entries, maps);
    ExpectMapsTree(c, entries, maps);
    c.Check(!FileExists(kModStr), "no mod.str in the protected folder");
    c.ExpectEq("status line after the box", app.Status(), kReady);
    ExpectUnlocked(app, c, "after the box");
}

void ModStrProtectedFolder(Checks& c, const Env& env) {
    std::vector<Entry> entries = MixedEntries();
    Bytes archive = BuildBig4(entries);
    InstallGame(archive);
    ProtectFolder(env, kGameDir);

    App app(c, env);
    std::string text;
    HWND box = RunUntilModStrBox(app, c, text);
    c.ExpectEq("error box text", text, ModStrBoxText(ERROR_ACCESS_DENIED, kMakeDataWritable));
    CloseBoxOfProtectedFolder(app, c, box, archive, entries);
    // Wine makes every process elevated: this one neither shows the shield
    // nor asks for elevation, since elevated it has all the rights it can get.
    c.Check(!app.Shield(app.Control(kExtractBtn)), "no shield on an elevated process's button");
    c.ExpectEq("processes the program started", static_cast<long long>(app.Debuggee().Children().size()), 0);
    app.Close();
}

// The program that believes it is not elevated (the one answer Wine never
// gives) in a game folder the user may not write: the shield comes with the
// protection, the run writes every map and then starts the program's
// elevated mode for the title list alone. Under Wine that process has the
// user's rights, so it is refused too, and its code is the box's reason.
void ElevateTitleList(Checks& c, const Env& env) {
    if (env.exeNotElevated.empty()) throw Abort{"no --exe-not-elevated program given"};
    std::vector<Entry> entries = MixedEntries();
    Bytes archive = BuildBig4(entries);
    InstallGame(archive);
    Env notElevated = env;
    notElevated.exe = env.exeNotElevated;

    App app(c, notElevated);
    app.Launch(kWorkDir);
    app.WaitStatus(kReady, 5000);
    HWND extract = app.Control(kExtractBtn);
    c.Check(!app.Shield(extract), "no shield while the game folder is the user's");

    ProtectFolder(env, kGameDir);
    app.SetText(app.Control(kBigPath), "");
    app.WaitStatus(kAwaiting, 5000);
    c.Check(!app.Shield(extract), "no shield without an archive");
    app.SetText(app.Control(kBigPath), kArchive);
    app.WaitStatus(kReady, 5000);
    c.Check(app.Shield(extract), "the shield once the game folder is an administrator's");

    std::string text;
    HWND box = RunUntilModStrBox(app, c, text, {.launch = false});
    std::vector<ChildProcess> children = app.Debuggee().Children();
    c.ExpectEq("processes the program started", static_cast<long long>(children.size()), 1);
    if (!children.empty()) {
        const ChildProcess& child = children[0];
        c.Check(lstrcmpiW(Widen(child.image).c_str(), Widen(env.exeNotElevated).c_str()) == 0,
                "the program started itself, not " + child.image);
        std::vector<std::string> args = SplitCommandLine(child.commandLine);
        if (!args.empty()) args.erase(args.begin());
        c.ExpectLines("its arguments", args, {"--save-title-list", kDataDir});
        c.Check(child.exited, "it ended before the box");
        c.ExpectEq("its exit code", child.exitCode, ERROR_ACCESS_DENIED);
    }
    c.ExpectEq("error box text", text, ModStrBoxText(ERROR_ACCESS_DENIED, kMakeDataWritable));
    CloseBoxOfProtectedFolder(app, c, box, archive, entries);
    c.Check(app.Shield(extract), "the shield stays: the folder is still an administrator's");
    app.Screenshot("elevated-step-refused");
    app.Close();
}

// The elevated mode started directly: one fixed option and one absolute
// folder, which it writes mod.str into; anything else is refused with a code
// of its own and nothing written. It shows no window, so it ends by itself.
void TitleListMode(Checks& c, const Env& env) {
    const DWORD kRefused = 0x20000002;        // the mode's code for arguments it refuses
    const DWORD kFolderRefused = 0x20000003;  // and for a folder it refuses
    const std::string folder = "C:\\out dir\\";
    MakeDirs(folder);
    WriteFileBytes(folder + "a file", BytesOf("not a folder"));
    MakeDirs(kWorkDir);
    struct Row {
        const char* what;
        std::string arguments;
        DWORD exitCode;
        bool written;
    };
    const Row rows[] = {
        {"the folder with its closing backslash", "--save-title-list \"C:\\out dir\\\\\"", 0, true},
        {"the folder without it", "--save-title-list \"C:\\out dir\"", 0, true},
        {"a folder that does not exist", "--save-title-list \"C:\\missing\\\\\"", ERROR_PATH_NOT_FOUND, false},
        {"a file, not a folder", "--save-title-list \"C:\\out dir\\a file\"", kFolderRefused, false},
        {"no folder", "--save-title-list", kRefused, false},
        {"an extra argument", "--save-title-list \"C:\\out dir\\\\\" --force", kRefused, false},
        {"a folder cut at its space", "--save-title-list C:\\out dir\\", kRefused, false},
        // Relative to the current folder C:\ it would name the same folder.
        {"a relative folder", "--save-title-list \"out dir\"", kRefused, false},
        // Each of these names the same folder too, by a way round.
        {"a folder through ..", "--save-title-list \"C:\\x\\..\\out dir\\\\\"", kRefused, false},
        {"a device path", "--save-title-list \"\\\\?\\C:\\out dir\\\\\"", kRefused, false},
        {"a network path", "--save-title-list \"\\\\localhost\\C$\\out dir\\\\\"", kRefused, false},
    };
    for (const Row& r : rows) {
        DeleteFileW(Widen(folder + "mod.str").c_str());
        DWORD code = RunToEnd(env.exe, r.arguments, "C:\\", 20000);
        c.ExpectEq(std::string(r.what) + ": exit code", code, r.exitCode);
        if (r.written) {
            ExpectGoldenModStr(c, env, folder + "mod.str");
            c.ExpectLines(std::string(r.what) + ": the folder", ListNames(folder), {"a file", "mod.str"});
        } else {
            c.ExpectLines(std::string(r.what) + ": nothing written", ListNames(folder), {"a file"});
        }
    }
}

// Links that someone planted where the title list goes, each to a file of
// the same name outside the folder: at mod.str itself, at a name of the
// shape a draw gives and at the two shapes of version 1.0.0 (drawn, and
// fixed); and plain files that killed runs left, of this version and of
// 1.0.0. None is followed: the files they point to stay byte for byte (only
// the whole final path tells such a file from a leftover), the list lands in
// the folder as a plain file of its own, and the leftovers go. Wine makes no
// links itself; the runner plants them.
const std::string kEarlierMark = "\xC7\x82";  // U+01C2, which began the temporary names of 1.0.0
const std::string kLinkNames[] = {"mod.str", "~abcdef", kEarlierMark + "abcdef", kEarlierMark + "d.str"};

Bytes Precious(const std::string& name) { return BytesOf("precious: " + name); }

void PlantAroundTheTitleList(const Env& env, const std::string& folder, const std::string& outside) {
    MakeDirs(folder);
    MakeDirs(outside);
    for (const std::string& name : kLinkNames) {
        WriteFileBytes(outside + name, Precious(name));
        PlantLink(env, folder + name, outside + name);
    }
    WriteFileBytes(folder + "~000000", BytesOf("half a title list"));
    WriteFileBytes(folder + kEarlierMark + "000000", BytesOf("half a title list of 1.0.0"));
}

void ExpectLinkedFilesKept(Checks& c, const std::string& outside, const std::string& when) {
    for (const std::string& name : kLinkNames) {
        Bytes now;
        c.Check(ReadFileBytes(outside + name, now) && now == Precious(name),
                when + "the file a link points to stays as it was: " + name);
    }
}

// What the folder holds after the list is written: the list and the links.
std::vector<std::string> ListAndLinks() { return {std::begin(kLinkNames), std::end(kLinkNames)}; }

void ExpectNothingFollowed(Checks& c, const Env& env, const std::string& folder, const std::string& outside) {
    ExpectLinkedFilesKept(c, outside, "");
    // mod.str reads as the list while the file its link pointed to does not:
    // the link itself was replaced.
    ExpectGoldenModStr(c, env, folder + "mod.str");
    c.ExpectLines("the folder after the title list", ListNames(folder), ListAndLinks());
}

void LinksAtTheTitleList(Checks& c, const Env& env) {
    // The elevated mode on its own, as the window starts it.
    PlantAroundTheTitleList(env, "C:\\linked\\", "C:\\outside\\");
    const DWORD code = RunToEnd(env.exe, "--save-title-list \"C:\\linked\\\\\"", "C:\\", 20000);
    c.ExpectEq("the mode's exit code", code, DWORD{0});
    ExpectNothingFollowed(c, env, "C:\\linked\\", "C:\\outside\\");

    // The window's own run, in a game folder its user may write.
    std::vector<Entry> entries = MixedEntries();
    InstallGame(BuildBig4(entries));
    PlantAroundTheTitleList(env, kDataDir, "C:\\outside-game\\");
    App app(c, env);
    app.Launch(kWorkDir);
    app.WaitStatus(kReady, 5000);
    app.Click(app.Control(kExtractBtn));
    app.WaitStatus(kDone, kRunMs);
    app.Settle();
    ExpectNoErrorBox(app, c);
    app.Close();
    std::vector<std::string> names = ListAndLinks();
    names.insert(names.begin(), "MapsCampaign.big");
    c.ExpectLines("the game's folder after the run", ListNames(kDataDir), names);
    ExpectLinkedFilesKept(c, "C:\\outside-game\\", "after the window's run, ");
    ExpectGoldenModStr(c, env, kModStr);

}

// The removal's mode started directly: it deletes mod.str only when it holds
// exactly the title list, sweeps the leftovers of killed writes either way,
// and refuses what the write refuses. Links at mod.str and at leftover names,
// each to a file of its name outside, are left alone with what they point to.
void RemoveTitleListMode(Checks& c, const Env& env) {
    const DWORD kRefused = 0x20000002;
    const DWORD kFolderRefused = 0x20000003;
    const DWORD kKept = 0x20000004;  // mod.str is not the list and stays
    const std::string folder = "C:\\game dir\\";
    const std::string args = "--remove-title-list \"C:\\game dir\\\\\"";
    Bytes list;
    if (!ReadFileBytes(env.golden, list)) throw Abort{"cannot read the golden mod.str " + env.golden};
    Bytes edited = list;
    edited[0] ^= 1;
    MakeDirs(folder);
    MakeDirs(kWorkDir);
    WriteFileBytes(folder + "other.str", BytesOf("someone else's"));
    struct Row {
        const char* what;
        std::string arguments;
        const Bytes* modStr;  // nullptr: none
        DWORD exitCode;
        bool kept;
        bool swept;
    };
    const Row rows[] = {
        {"the list", args, &list, 0, false, true},
        {"no mod.str", args, nullptr, 0, false, true},
        {"an edited list", args, &edited, kKept, true, true},
        {"the list, the folder without its backslash", "--remove-title-list \"C:\\game dir\"", &list, 0, false, true},
        {"no folder", "--remove-title-list", &list, kRefused, true, false},
        {"an extra argument", args + " --force", &list, kRefused, true, false},
        {"a relative folder", "--remove-title-list \"game dir\"", &list, kRefused, true, false},
        {"a device path", "--remove-title-list \"\\\\?\\C:\\game dir\\\\\"", &list, kRefused, true, false},
        {"a file, not a folder", "--remove-title-list \"C:\\game dir\\other.str\"", &list, kFolderRefused, true,
         false},
    };
    for (const Row& r : rows) {
        const std::string what = r.what;
        DeleteFileW(Widen(folder + "mod.str").c_str());
        if (r.modStr != nullptr) WriteFileBytes(folder + "mod.str", *r.modStr);
        WriteFileBytes(folder + "~000000", BytesOf("half a title list"));
        WriteFileBytes(folder + kEarlierMark + "d.str", BytesOf("half a title list of 1.0.0"));
        c.ExpectEq(what + ": exit code", RunToEnd(env.exe, r.arguments, "C:\\", 20000), r.exitCode);
        std::vector<std::string> names = {"other.str"};
        if (r.kept) names.insert(names.begin(), "mod.str");
        if (!r.swept) names.insert(names.end(), {"~000000", kEarlierMark + "d.str"});
        c.ExpectLines(what + ": the folder", ListNames(folder), names);
        Bytes now;
        if (r.kept) c.Check(ReadFileBytes(folder + "mod.str", now) && now == *r.modStr, what + ": mod.str as it was");
        DeleteFileW(Widen(folder + "~000000").c_str());
        DeleteFileW(Widen(folder + kEarlierMark + "d.str").c_str());
    }

    // A link at mod.str to a copy of the list outside, and links named as
    // leftovers: not followed, and what they point to stays.
    DeleteFileW(Widen(folder + "mod.str").c_str());
    const std::string outside = "C:\\outside\\";
    MakeDirs(outside);
    for (const std::string& name : kLinkNames) {
        WriteFileBytes(outside + name, name == "mod.str" ? list : Precious(name));
        PlantLink(env, folder + name, outside + name);
    }
    c.ExpectEq("links: exit code", RunToEnd(env.exe, args, "C:\\", 20000), kKept);
    std::vector<std::string> names = ListAndLinks();
    names.push_back("other.str");
    std::sort(names.begin(), names.end());
    c.ExpectLines("links: the folder", ListNames(folder), names);
    for (const std::string& name : kLinkNames) {
        Bytes now;
        c.Check(ReadFileBytes(outside + name, now) && now == (name == "mod.str" ? list : Precious(name)),
                "links: the file a link points to stays as it was: " + name);
    }
}

}  // namespace

void AddTitleListScenarios(std::vector<Scenario>& v) {
    Conditions ordinary;
    ordinary.ordinaryUser = true;
    v.push_back({"mod-str-protected-folder", ModStrProtectedFolder, ordinary});
    v.push_back({"elevate-title-list", ElevateTitleList, ordinary});
    v.push_back({"title-list-mode", TitleListMode});
    v.push_back({"links-at-the-title-list", LinksAtTheTitleList, ordinary});
    v.push_back({"remove-title-list-mode", RemoveTitleListMode});
}

}  // namespace e2e
