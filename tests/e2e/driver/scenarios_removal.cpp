// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The system menu: taking back what a run wrote, and the About box.
#include "scenario_common.h"

#include <cstdio>
#include <functional>
#include <set>

namespace e2e {

namespace {

// The system menu's entries (src/win32_ui/control_ids.h) and the removal
// dialog's texts (src/forms/list_dialog.h).
constexpr WPARAM kTakeBackCommand = 0x0010;
constexpr WPARAM kAboutCommand = 0x0020;
constexpr int kDialogText = 100;
constexpr int kDialogLabel = 101;
constexpr int kDialogList = 102;

const std::string kTakeBackCaption = "Take the maps back out";
const std::string kDeleteHead = "Quarnel will delete the files it wrote that nobody has changed since:";
const std::string kEdited = "edited by the player\r\n";

// A shown window of the program with this caption, other than the main one.
HWND WaitWindow(App& app, const std::string& caption, DWORD ms = 10000) {
    HWND found = nullptr;
    const bool up = app.WaitFor(
        [&] {
            HWND w = app.OtherWindow();
            if (w == nullptr) return false;
            wchar_t text[128] = {};
            GetWindowTextW(w, text, 128);
            if (Narrow(text) != caption) return false;
            found = w;
            return true;
        },
        ms);
    if (!up) throw Abort{"no window \"" + caption + "\" within " + std::to_string(ms) + " ms"};
    return found;
}

// Posted: the command opens a modal dialog, which a sent message would wait for.
void SystemCommand(App& app, WPARAM command) { PostMessageW(app.Main(), WM_SYSCOMMAND, command, 0); }

// The system menu from the keyboard, and one of its entries by its access key.
void OpenByAccessKey(App& app, const char* key) {
    app.PressKeys("alt+space");
    if (!app.WaitFor([&] { return app.OtherWindow() != nullptr; }, 5000)) throw Abort{"Alt+Space opened no menu"};
    app.PressKeys(key);
}

void Press(App& app, HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    if (button == nullptr) throw Abort{"the dialog has no button " + std::to_string(id)};
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    if (!app.WaitFor([&] { return !IsWindow(dialog); }, 10000)) throw Abort{"the dialog did not close"};
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

struct Dialog {
    std::string text;
    std::string label;
    std::vector<std::string> list;
    bool listed = false;  // a list and its label are there
};

// A dialog without kept items has no list and no label over it.
Dialog Read(App& app, HWND dialog) {
    HWND text = GetDlgItem(dialog, kDialogText);
    if (text == nullptr) throw Abort{"the dialog has no text"};
    HWND label = GetDlgItem(dialog, kDialogLabel);
    HWND list = GetDlgItem(dialog, kDialogList);
    if ((label == nullptr) != (list == nullptr)) throw Abort{"the dialog has a list without its label, or a label alone"};
    if (list == nullptr) return {app.Text(text), "", {}, false};
    return {app.Text(text), app.Text(label), Lines(app.Text(list)), true};
}

// A kept item's lines in the list: its name, and below it why.
std::vector<std::string> KeptLines(const std::vector<std::pair<std::string, std::string>>& items) {
    std::vector<std::string> lines;
    for (const auto& [name, why] : items) {
        lines.push_back(name);
        lines.push_back("    (" + why + ")");
    }
    return lines;
}

// What the entries put under the maps folder: the files, and the folders
// right under it.
struct Written {
    std::vector<std::string> files;
    std::set<std::string> folders;
};

Written WrittenBy(const std::vector<Entry>& entries, const std::string& maps) {
    Written w;
    for (const Entry& e : entries) {
        if (!e.written) continue;
        const std::string path = OutputPath(e, maps);
        w.files.push_back(path);
        w.folders.insert(path.substr(0, path.find('\\', maps.size())));
    }
    return w;
}

std::string MapFiles(size_t n) { return "    " + std::to_string(n) + (n == 1 ? " map file" : " map files"); }
std::string Folders(size_t n) { return "    " + std::to_string(n) + (n == 1 ? " folder" : " folders"); }

void LaunchAndRun(App& app) {
    app.Launch(kWorkDir);
    app.WaitStatus(kReady, 5000);
    app.Click(app.Control(kExtractBtn));
    app.WaitStatus(kDone, kRunMs);
    app.Settle();
}

// A run, a map edited afterwards, and the removal confirmed: everything
// else the run wrote goes, the edited map and its folder stay and are listed.
// A second removal has nothing left to delete.
void TakeBackConfirmed(Checks& c, const Env& env) {
    std::vector<Entry> entries = MixedEntries();
    InstallGame(BuildBig4(entries));
    const std::string maps = MapsFolder();
    App app(c, env);
    LaunchAndRun(app);

    const std::string edited = OutputPath(entries[0], maps);
    const std::string editedFolder = edited.substr(0, edited.rfind('\\'));
    WriteFileBytes(edited, BytesOf(kEdited));
    const Written written = WrittenBy(entries, maps);

    SystemCommand(app, kTakeBackCommand);
    HWND question = WaitWindow(app, kTakeBackCaption);
    const Dialog asked = Read(app, question);
    c.ExpectEq("confirmation text", asked.text,
               kDeleteHead + "\n" + MapFiles(written.files.size() - 1) + "\n" + Folders(written.folders.size() - 1) +
                   "\n    the title list mod.str");
    // Named from the maps folder.
    const std::vector<std::string> kept = KeptLines({{edited.substr(maps.size()), "differs from what Quarnel writes"},
                                                     {editedFolder.substr(maps.size()) + "\\", "holds files that stay"}});
    c.ExpectEq("confirmation list label", asked.label, "2 items are kept:");
    c.ExpectLines("confirmation list", asked.list, kept);
    for (const std::string& file : written.files) c.Check(FileExists(file), "nothing deleted before the yes: " + file);
    c.Check(FileExists(kModStr), "mod.str stays before the yes");
    app.Screenshot("take-back-confirmation");

    Press(app, question, IDYES);
    HWND summary = WaitWindow(app, kTakeBackCaption);
    const Dialog told = Read(app, summary);
    c.ExpectEq("summary text", told.text,
               "Deleted:\n" + MapFiles(written.files.size() - 1) + "\n" + Folders(written.folders.size() - 1) +
                   "\n    the title list mod.str");
    c.ExpectEq("summary list label", told.label, "2 items are kept:");
    c.ExpectLines("summary list", told.list, kept);
    app.Screenshot("take-back-summary");
    // What the summary counts as deleted is gone while it is shown: the
    // removal let go of each folder before it deleted it.
    c.ExpectLines("files under the maps folder", ListFiles(maps.substr(0, maps.size() - 1)),
                  {edited.substr(maps.size())});
    Bytes bytes;
    c.Check(ReadFileBytes(edited, bytes) && bytes == BytesOf(kEdited), "the edited map keeps its bytes");
    for (const std::string& folder : written.folders) {
        if (folder != editedFolder)
            c.Check(GetFileAttributesW(Widen(folder).c_str()) == INVALID_FILE_ATTRIBUTES,
                    "folder gone while the summary is up: " + folder);
    }
    c.Check(!FileExists(kModStr), "mod.str is gone");
    Press(app, summary, IDOK);
    c.Check(FileExists(kArchive), "the archive stays");
    app.WaitStatus(kReady, 5000);
    ExpectUnlocked(app, c, "after the removal");
    ExpectNoErrorBox(app, c);

    // Once more: nothing is left to delete, so there is nothing to confirm.
    SystemCommand(app, kTakeBackCommand);
    HWND nothing = WaitWindow(app, kTakeBackCaption);
    const Dialog again = Read(app, nothing);
    c.ExpectEq("second removal's text", again.text, "Nothing that Quarnel wrote is left to delete.");
    c.ExpectLines("second removal's list", again.list, kept);
    c.Check(GetDlgItem(nothing, IDYES) == nullptr, "no Delete button when nothing goes");
    Press(app, nothing, IDOK);
    c.ExpectLines("files after the second removal", ListFiles(maps.substr(0, maps.size() - 1)),
                  {edited.substr(maps.size())});
    app.Close();
}

// A first run killed in the middle of its first map leaves that map's folder
// with its temporary file alone in it, and one beside the archive for the
// title list (written here as a killed run leaves them). The take-back
// finds both and the folder, and leaves nothing of the run.
void TakeBackInterruptedRun(Checks& c, const Env& env) {
    std::vector<Entry> entries = MixedEntries();
    InstallGame(BuildBig4(entries));
    const std::string maps = MapsFolder();
    const std::string map = OutputPath(entries[0], maps);
    const std::string folder = map.substr(0, map.rfind('\\'));
    MakeDirs(folder);
    WriteFileBytes(folder + "\\~abcdefgh" + map.substr(map.rfind('\\') + 10), BytesOf("half a map"));
    WriteFileBytes(kDataDir + "~abcdef", BytesOf("half a list"));
    App app(c, env);
    app.Launch(kWorkDir);
    app.WaitStatus(kReady, 5000);

    SystemCommand(app, kTakeBackCommand);
    HWND question = WaitWindow(app, kTakeBackCaption);
    const std::string going = "\n    2 temporary files of interrupted runs\n    1 folder";
    c.ExpectEq("confirmation text", Read(app, question).text, kDeleteHead + going);
    Press(app, question, IDYES);
    HWND summary = WaitWindow(app, kTakeBackCaption);
    const Dialog told = Read(app, summary);
    c.ExpectEq("summary text", told.text, "Deleted:" + going);
    c.Check(!told.listed, "nothing is kept");
    c.ExpectLines("the maps folder while the summary is up", ListNames(maps), {});
    c.ExpectLines("the game's data folder while the summary is up", ListNames(kDataDir), {"MapsCampaign.big"});
    Press(app, summary, IDOK);
    ExpectNoErrorBox(app, c);
    app.Close();
}

// From the keyboard: Alt+Space, Up to the entry, Enter; Enter again answers
// the default button, Cancel, and nothing is deleted.
void TakeBackCancelled(Checks& c, const Env& env) {
    std::vector<Entry> entries = MixedEntries();
    InstallGame(BuildBig4(entries));
    const std::string maps = MapsFolder();
    App app(c, env);
    LaunchAndRun(app);

    app.PressKeys("alt+space");
    if (!app.WaitFor([&] { return app.OtherWindow() != nullptr; }, 5000)) throw Abort{"Alt+Space opened no menu"};
    app.PressKeys("Up Up Return");
    HWND question = WaitWindow(app, kTakeBackCaption);
    const LRESULT defId = SendMessageW(question, DM_GETDEFID, 0, 0);
    c.Check(HIWORD(defId) == DC_HASDEFID && LOWORD(defId) == IDCANCEL, "Cancel is the default button");
    c.Check(app.WaitFor([&] { return app.Focus() == GetDlgItem(question, IDCANCEL); }, 5000),
            "the focus starts on Cancel");
    HWND yes = GetDlgItem(question, IDYES);
    c.Check(yes != nullptr && app.Text(yes) == "Delete", "the confirming button is Delete, answering IDYES");

    // No run starts while the dialog is up: the extract button is disabled,
    // and a click that reaches it once a path edit has enabled it does nothing.
    c.Check(!app.Enabled(app.Control(kExtractBtn)), "the extract button is disabled while the dialog is up");
    const size_t traced = app.Trace().size();
    app.SetText(app.Control(kBigPath), "c:\\GAME\\data\\mapscampaign.big");
    if (!app.WaitFor([&] { return app.Enabled(app.Control(kExtractBtn)); }, 5000))
        throw Abort{"the path edit did not enable the extract button"};
    app.Click(app.Control(kExtractBtn));
    // Keys come after posted messages: the click is handled before Enter.
    app.PressKeys("Return");
    if (!app.WaitFor([&] { return !IsWindow(question); }, 10000)) throw Abort{"Enter did not close the dialog"};
    app.WaitStatus(kReady, 5000);
    c.Check(app.OtherWindow() == nullptr, "no summary after a cancel");
    app.Settle();
    c.ExpectEq("trace lines after the click", static_cast<long long>(app.Trace().size()),
               static_cast<long long>(traced));
    ExpectFiles(c, entries, maps);
    ExpectMapsTree(c, entries, maps);
    ExpectGoldenModStr(c, env, kModStr);
    ExpectUnlocked(app, c, "after the cancel");
    app.Close();
}

// The command that arrives in the middle of a run is refused: the run goes
// on to its end and no dialog opens.
void TakeBackDuringRun(Checks& c, const Env& env) {
    const int n = 1500;
    std::vector<Entry> entries = BulkEntries(n);
    InstallGame(BuildBig4(entries));
    App app(c, env);
    app.Launch(kWorkDir);
    app.WaitStatus(kReady, 5000);
    app.Click(app.Control(kExtractBtn));
    app.WaitStatus(kExtracting, kRunMs);
    SystemCommand(app, kTakeBackCommand);
    const int position = app.ProgressPos();
    if (position >= n / 2) throw Abort{"the run was nearly done when the command went; make it longer"};
    app.WaitStatus(kDone, kRunMs);
    app.Settle();
    c.Check(app.OtherWindow() == nullptr, "no removal dialog during or after the run");
    ExpectFiles(c, entries, MapsFolder());
    ExpectGoldenModStr(c, env, kModStr);
    app.Close();
}

// An archive cut short: the removal raises what the run raises, in the same
// box, and deletes nothing. No archive, or a file that is not BIG4: a box of
// the removal's own says so and names the path; the status line is the
// check's, not the run's archive error.
void TakeBackUnreadableArchive(Checks& c, const Env& env) {
    std::vector<Entry> entries = MixedEntries();
    Bytes archive = BuildBig4(entries);
    InstallGame(archive);
    const std::string maps = MapsFolder();
    App app(c, env);
    LaunchAndRun(app);
    archive.resize(archive.size() - 4);
    WriteFileBytes(kArchive, archive);

    SystemCommand(app, kTakeBackCommand);
    HWND box = app.WaitErrorBox(10000);
    const std::string removalText = app.ErrorBoxText(box);
    app.PressOk(box);
    ExpectFiles(c, entries, maps);
    ExpectGoldenModStr(c, env, kModStr);
    app.WaitStatus(kReady, 5000);

    app.Click(app.Control(kExtractBtn));
    box = app.WaitErrorBox(kRunMs);
    const std::string runText = app.ErrorBoxText(box);
    app.Screenshot("error-box-cut-archive");
    app.PressOk(box);
    std::printf("  error box: %s\n", runText.c_str());
    c.ExpectEq("the run's error box", runText, "Read beyond end of file.\n" + kArchive + "\n\n" + kDamagedAdvice);
    c.ExpectEq("the removal's error box", removalText, runText);

    const std::string advice =
        "\n\nQuarnel reads MapsCampaign.big to know which files it wrote. Choose it in the game's Data folder, then try "
        "again.";
    const struct {
        const char* what;
        std::function<void()> make;
        std::string text;
        const std::string& status;
    } rows[] = {
        {"not BIG4", [] { WriteFileBytes(kArchive, BytesOf("BIGF and no more")); },
         "This file is not a BIG4 archive:\n" + kArchive + advice, kReady},
        {"no archive", [] { DeleteFileW(Widen(kArchive).c_str()); }, "No archive was found at:\n" + kArchive + advice,
         kAwaiting},
    };
    for (const auto& row : rows) {
        row.make();
        SystemCommand(app, kTakeBackCommand);
        HWND said = WaitWindow(app, kTakeBackCaption);
        HWND text = GetDlgItem(said, 0xFFFF);
        if (text == nullptr) throw Abort{std::string(row.what) + ": the box has no text"};
        c.ExpectEq(std::string(row.what) + ": the box", app.Text(text), row.text);
        if (std::string(row.what) == "no archive") app.Screenshot("take-back-no-archive");
        app.PressOk(said);
        app.WaitStatus(row.status, 5000);
        ExpectFiles(c, entries, maps);
    }
    app.Close();
}

// At 120 and 144 dpi the dialog takes its layout's scale and stays on the
// screen; the screenshots show whether every text fits.
void TakeBackAtDpi(Checks& c, const Env& env) {
    const int dpi = env.conditions.dpi;
    std::vector<Entry> entries = MixedEntries();
    InstallGame(BuildBig4(entries));
    App app(c, env);
    LaunchAndRun(app);
    WriteFileBytes(OutputPath(entries[0], MapsFolder()), BytesOf(kEdited));
    SystemCommand(app, kTakeBackCommand);
    HWND question = WaitWindow(app, kTakeBackCaption);
    RECT button{}, dialog{}, screen{};
    GetWindowRect(GetDlgItem(question, IDCANCEL), &button);
    GetWindowRect(question, &dialog);
    GetWindowRect(GetDesktopWindow(), &screen);
    c.ExpectEq("Cancel's height", button.bottom - button.top, (23 * dpi + 48) / 96);
    c.Check(dialog.left >= screen.left && dialog.top >= screen.top && dialog.right <= screen.right &&
                dialog.bottom <= screen.bottom,
            "the dialog lies on the screen");
    app.Screenshot("take-back-dpi-" + std::to_string(dpi));
    Press(app, question, IDCANCEL);
    app.Close();
}

// The dialog in the player's language, for the screenshots: German words are
// long, Japanese needs its own font. What a run writes is laid out by hand,
// so that nothing waits for the main window's (English) status texts.
struct Translated {
    const char* locale;
    const char* caption;
    const char* head;  // the text's first line
    const char* key;   // the entry's access key, beside the system's entries in that language
};

const Translated kTranslated[] = {
    {"de_DE.UTF-8", "Karten wieder entfernen",
     "Quarnel löscht die Dateien, die es geschrieben hat und die seitdem niemand geändert hat:", "K"},
    {"ja_JP.UTF-8", "展開したマップを削除", "Quarnel が書き込み、その後だれも変更していないファイルを削除します:", "T"},
};

void TakeBackTranslated(Checks& c, const Env& env) {
    const Translated* language = nullptr;
    for (const Translated& t : kTranslated) {
        if (env.conditions.locale == t.locale) language = &t;
    }
    if (language == nullptr) throw Abort{"no translation row for locale " + env.conditions.locale};
    std::vector<Entry> entries = MixedEntries();
    InstallGame(BuildBig4(entries));
    const std::string maps = MapsFolder();
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string path = OutputPath(entries[i], maps);
        MakeDirs(path.substr(0, path.rfind('\\')));
        WriteFileBytes(path, i == 0 ? BytesOf(kEdited) : entries[i].expected);
    }
    Bytes golden;
    if (!ReadFileBytes(env.golden, golden)) throw Abort{"cannot read the golden mod.str"};
    WriteFileBytes(kModStr, golden);

    App app(c, env);
    app.Launch(kWorkDir);
    OpenByAccessKey(app, language->key);
    HWND question = WaitWindow(app, language->caption);
    const Dialog asked = Read(app, question);
    c.ExpectEq("the text's first line", asked.text.substr(0, asked.text.find('\n')), language->head);
    c.ExpectEq("kept items' lines, each with its reason", static_cast<long long>(asked.list.size()), 4);
    app.Screenshot(std::string("take-back-") + std::string(language->locale).substr(0, 2));
    Press(app, question, IDCANCEL);
    ExpectFiles(c, std::vector<Entry>(entries.begin() + 1, entries.end()), maps);
    app.Close();
}

// mod.str in a game folder that only an administrator may change, after a
// run's maps laid out by hand in the user's folder: the maps go, mod.str stays
// byte for byte and is listed with its reason. The program that believes it
// is not elevated asks for its removal mode, which under Wine has the user's
// rights and is refused too; Quarnel.exe, elevated under Wine, asks nothing.
void TakeBackProtectedModStr(Checks& c, const Env& env) {
    if (env.exeNotElevated.empty()) throw Abort{"no --exe-not-elevated program given"};
    std::vector<Entry> entries = MixedEntries();
    InstallGame(BuildBig4(entries));
    Bytes golden;
    if (!ReadFileBytes(env.golden, golden)) throw Abort{"cannot read the golden mod.str"};
    WriteFileBytes(kModStr, golden);
    ProtectFolder(env, kGameDir);
    const std::string maps = MapsFolder();
    const Written written = WrittenBy(entries, maps);

    for (const bool notElevated : {true, false}) {
        const std::string which = notElevated ? "not elevated: " : "elevated: ";
        for (const Entry& e : entries) {
            if (!e.written) continue;
            const std::string path = OutputPath(e, maps);
            MakeDirs(path.substr(0, path.rfind('\\')));
            WriteFileBytes(path, e.expected);
        }
        Env run = env;
        if (notElevated) run.exe = env.exeNotElevated;
        App app(c, run);
        app.Launch(kWorkDir);
        app.WaitStatus(kReady, 5000);

        SystemCommand(app, kTakeBackCommand);
        HWND question = WaitWindow(app, kTakeBackCaption);
        const Dialog asked = Read(app, question);
        const std::string going = MapFiles(written.files.size()) + "\n" + Folders(written.folders.size());
        c.ExpectEq(which + "confirmation text", asked.text, kDeleteHead + "\n" + going + "\n    the title list mod.str");
        c.Check(!asked.listed, which + "no list, and no \"0 items\" heading, when nothing is kept");
        Press(app, question, IDYES);

        HWND summary = WaitWindow(app, kTakeBackCaption);
        const Dialog told = Read(app, summary);
        c.ExpectEq(which + "summary text", told.text, "Deleted:\n" + going);
        c.ExpectEq(which + "summary list label", told.label, "1 item is kept:");
        c.ExpectLines(which + "summary list", told.list, KeptLines({{kModStr, "could not be deleted"}}));
        if (notElevated) app.Screenshot("take-back-protected-mod-str");
        Press(app, summary, IDOK);

        std::vector<ChildProcess> children = app.Debuggee().Children();
        c.ExpectEq(which + "processes the program started", static_cast<long long>(children.size()),
                   notElevated ? 1 : 0);
        if (notElevated && !children.empty()) {
            const ChildProcess& child = children[0];
            c.Check(lstrcmpiW(Widen(child.image).c_str(), Widen(env.exeNotElevated).c_str()) == 0,
                    which + "the program started itself, not " + child.image);
            std::vector<std::string> args = SplitCommandLine(child.commandLine);
            if (!args.empty()) args.erase(args.begin());
            c.ExpectLines(which + "its arguments", args, {"--remove-title-list", kDataDir});
            c.Check(child.exited, which + "it ended before the summary");
            c.ExpectEq(which + "its exit code", child.exitCode, ERROR_ACCESS_DENIED);
        }
        c.ExpectLines(which + "files under the maps folder", ListFiles(maps.substr(0, maps.size() - 1)), {});
        Bytes now;
        c.Check(ReadFileBytes(kModStr, now) && now == golden, which + "mod.str stays byte for byte");
        c.ExpectLines(which + "the game's data folder", ListNames(kDataDir), {"MapsCampaign.big", "mod.str"});
        app.WaitStatus(kReady, 5000);
        ExpectUnlocked(app, c, which + "after the removal");
        ExpectNoErrorBox(app, c);
        app.Close();
    }
}

void AboutBox(Checks& c, const Env& env) {
    std::vector<Entry> entries = MixedEntries();
    InstallGame(BuildBig4(entries));
    App app(c, env);
    app.Launch(kWorkDir);
    app.WaitStatus(kReady, 5000);
    // Wine's system menu has "&About Wine" of its own: A is taken, and the
    // entry takes the Q of "About &Quarnel".
    OpenByAccessKey(app, "Q");
    HWND box = WaitWindow(app, "About Quarnel");
    HWND text = GetDlgItem(box, 0xFFFF);
    if (text == nullptr) throw Abort{"the About box has no text"};
    c.ExpectEq("About text", app.Text(text),
               "Quarnel\nVersion " QUARNEL_VERSION "\nBuilt from commit " QUARNEL_COMMIT
               "\n\nThe guide is README.txt, beside the program.");
    c.Check(std::string(QUARNEL_COMMIT) != "unknown", "the build knows its commit");
    app.Screenshot("about");
    app.PressOk(box);
    ExpectUnlocked(app, c, "after the About box");
    app.Close();
}

}  // namespace

void AddRemovalScenarios(std::vector<Scenario>& v) {
    v.push_back({"take-back-confirmed", TakeBackConfirmed});
    v.push_back({"take-back-interrupted-run", TakeBackInterruptedRun});
    v.push_back({"take-back-cancelled", TakeBackCancelled});
    v.push_back({"take-back-during-run", TakeBackDuringRun});
    v.push_back({"take-back-unreadable-archive", TakeBackUnreadableArchive});
    Conditions ordinary;
    ordinary.ordinaryUser = true;
    v.push_back({"take-back-protected-mod-str", TakeBackProtectedModStr, ordinary});
    v.push_back({"about-box", AboutBox});
    const LocaleCase translated[] = {{"take-back-german", "de_DE.UTF-8", 1252},
                                     {"take-back-japanese", "ja_JP.UTF-8", 932}};
    AddUnderLocales(v, translated, TakeBackTranslated);
    for (int dpi : {120, 144}) {
        Conditions cond;
        cond.dpi = dpi;
        v.push_back({"take-back-dpi-" + std::to_string(dpi), TakeBackAtDpi, cond});
    }
}

}  // namespace e2e
