// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32_ui/take_back.h"

#include <cstdint>
#include <vector>

#include "app/removal.h"
#include "base/translatable.h"
#include "forms/list_dialog.h"
#include "platform/win32_wide.h"
#include "win32_ui/run_elevated.h"
#include "win32_ui/window_language.h"

namespace {

using quarnel::RemovalItem;
using State = RemovalItem::State;
using Kind = RemovalItem::Kind;

bool Goes(const RemovalItem& item) { return item.state == State::Removable || item.state == State::Removed; }

// One indented line for each kind that has items that go.
std::string GoingLines(const std::vector<RemovalItem>& items) {
    std::uint64_t files = 0, leftovers = 0, folders = 0;
    bool titleList = false;
    for (const RemovalItem& item : items) {
        if (!Goes(item)) continue;
        switch (item.kind) {
        case Kind::OutputFile: ++files; break;
        case Kind::Leftover: ++leftovers; break;
        case Kind::Folder: ++folders; break;
        case Kind::TitleList: titleList = true; break;
        }
    }
    const quarnel::i18n::Language& language = WindowLanguage();
    std::string lines;
    const auto add = [&](quarnel::PluralText text, std::uint64_t count) {
        if (count > 0) lines += "\n    " + language.Format(text, count, {std::to_string(count)});
    };
    add(NP_("%d map file", "%d map files"), files);
    add(NP_("%d temporary file of an interrupted run", "%d temporary files of interrupted runs"), leftovers);
    add(NP_("%d folder", "%d folders"), folders);
    if (titleList) lines += "\n    " + std::string(language.Text(N_("the title list mod.str")));
    return lines;
}

// The dialog's list: each item that stays, and below it why. What lies in
// the maps folder is named from there.
forms::ListDialogArgs Listing(const std::vector<RemovalItem>& items, const std::string& mapsPath) {
    const quarnel::i18n::Language& language = WindowLanguage();
    const std::string maps = mapsPath.ends_with('\\') ? mapsPath : mapsPath + '\\';
    forms::ListDialogArgs args;
    args.caption = language.Text(N_("Take the maps back out"));
    std::uint64_t kept = 0;
    for (const RemovalItem& item : items) {
        if (Goes(item)) continue;
        ++kept;
        args.lines.push_back(item.path.starts_with(maps) ? item.path.substr(maps.size()) : item.path);
        // Translators: the reason an item stays, on a line of its own below
        // the item; the spaces indent it.
        args.lines.push_back(language.Format(N_("    (%s)"), {std::string(language.Text(quarnel::KeptReason(item.state)))}));
    }
    args.listLabel = language.Format(NP_("%d item is kept:", "%d items are kept:"), kept, {std::to_string(kept)});
    return args;
}

// Without the archive nothing tells which files a run wrote.
void ShowNoArchive(HWND owner, quarnel::RunOutcome outcome, const std::string& archivePath) {
    const quarnel::i18n::Language& language = WindowLanguage();
    std::string text = archivePath.empty() ? std::string(language.Text(N_("The archive field is empty.")))
                                           : std::string(language.Text(outcome == quarnel::RunOutcome::NotBig4
                                                                           ? N_("This file is not a BIG4 archive:")
                                                                           : N_("No archive was found at:"))) +
                                                 "\n" + archivePath;
    text += "\n\n" + std::string(language.Text(N_("Quarnel reads MapsCampaign.big to know which files it wrote. "
                                                  "Choose it in the game's Data folder, then try again.")));
    MessageBoxW(owner, quarnel::Widen(text).c_str(), quarnel::Widen(language.Text(N_("Take the maps back out"))).c_str(),
                MB_OK | MB_ICONWARNING);
}

}  // namespace

void TakeMapsBackOut(HWND owner, quarnel::Platform& platform, const std::string& archivePath,
                     const std::string& mapsPath) {
    quarnel::Removal removal(platform, archivePath, mapsPath);
    if (removal.Outcome() != quarnel::RunOutcome::Done) return ShowNoArchive(owner, removal.Outcome(), archivePath);
    const quarnel::i18n::Language& language = WindowLanguage();
    const std::string going = GoingLines(removal.Items());
    const forms::DialogButton ok{IDOK, std::string(language.Text(N_("OK")))};

    forms::ListDialogArgs question = Listing(removal.Items(), mapsPath);
    if (going.empty()) {
        question.text = language.Text(N_("Nothing that Quarnel wrote is left to delete."));
        question.buttons = {ok};
        question.defaultButton = IDOK;
        forms::ShowListDialog(owner, question);
        return;
    }
    question.text =
        std::string(language.Text(N_("Quarnel will delete the files it wrote that nobody has changed since:"))) + going;
    question.buttons = {{IDYES, std::string(language.Text(N_("Delete")))},
                        {IDCANCEL, std::string(language.Text(N_("Cancel")))}};
    question.defaultButton = IDCANCEL;
    if (forms::ShowListDialog(owner, question) != IDYES) return;

    WindowElevatedStarter elevated(owner);
    removal.CarryOut(&elevated);
    forms::ListDialogArgs summary = Listing(removal.Items(), mapsPath);
    const std::string gone = GoingLines(removal.Items());
    summary.text = gone.empty() ? std::string(language.Text(N_("Nothing was deleted.")))
                                : std::string(language.Text(N_("Deleted:"))) + gone;
    summary.buttons = {ok};
    summary.defaultButton = IDOK;
    forms::ShowListDialog(owner, summary);
}
