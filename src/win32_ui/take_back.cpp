// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32_ui/take_back.h"

#include <cstdint>
#include <vector>

#include "app/removal.h"
#include "base/translatable.h"
#include "forms/list_dialog.h"
#include "win32_ui/run_elevated.h"
#include "win32_ui/window_language.h"

namespace {

using quarnel::RemovalItem;
using State = RemovalItem::State;
using Kind = RemovalItem::Kind;

bool Goes(const RemovalItem& item) { return item.state == State::Removable || item.state == State::Removed; }

// Why an item stays; it follows the path in parentheses.
const char* Reason(State state) {
    switch (state) {
    case State::Removable:
    case State::Removed: break;
    case State::Differs: return N_("changed since a run wrote it");
    case State::Link: return N_("a link, or behind one; not followed");
    case State::NotAFile: return N_("a folder where a run writes a file");
    case State::InUse: return N_("in use by another program");
    case State::Unreadable: return N_("could not be read");
    case State::HoldsOthers: return N_("holds what is kept");
    case State::DeleteFailed: return N_("could not be deleted");
    case State::Declined: return N_("needs an administrator; the prompt was declined");
    }
    return "";
}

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

// The dialog's list: each item that stays, and why. What lies in the maps
// folder is named from there, so that the reason fits beside it.
forms::ListDialogArgs Listing(const std::vector<RemovalItem>& items, const std::string& mapsPath) {
    const quarnel::i18n::Language& language = WindowLanguage();
    const std::string maps = mapsPath.ends_with('\\') ? mapsPath : mapsPath + '\\';
    forms::ListDialogArgs args;
    args.caption = language.Text(N_("Take the maps back out"));
    for (const RemovalItem& item : items) {
        if (Goes(item)) continue;
        const std::string name = item.path.starts_with(maps) ? item.path.substr(maps.size()) : item.path;
        args.lines.push_back(name + "  (" + std::string(language.Text(Reason(item.state))) + ")");
    }
    const std::uint64_t kept = args.lines.size();
    args.listLabel = language.Format(NP_("%d item is kept:", "%d items are kept:"), kept, {std::to_string(kept)});
    return args;
}

}  // namespace

quarnel::RunOutcome TakeMapsBackOut(HWND owner, quarnel::Platform& platform, const std::string& archivePath,
                                    const std::string& mapsPath) {
    quarnel::Removal removal(platform, archivePath, mapsPath);
    if (removal.Outcome() != quarnel::RunOutcome::Done) return removal.Outcome();
    const quarnel::i18n::Language& language = WindowLanguage();
    const std::string going = GoingLines(removal.Items());
    const forms::DialogButton ok{IDOK, std::string(language.Text(N_("OK")))};

    forms::ListDialogArgs question = Listing(removal.Items(), mapsPath);
    if (going.empty()) {
        question.text = language.Text(N_("Nothing that a run wrote is left to delete."));
        question.buttons = {ok};
        question.defaultButton = IDOK;
        forms::ShowListDialog(owner, question);
        return quarnel::RunOutcome::Done;
    }
    question.text = std::string(language.Text(N_("Quarnel will delete what its runs wrote and nobody changed:"))) + going;
    question.buttons = {{IDYES, std::string(language.Text(N_("Delete")))},
                        {IDCANCEL, std::string(language.Text(N_("Cancel")))}};
    question.defaultButton = IDCANCEL;
    if (forms::ShowListDialog(owner, question) != IDYES) return quarnel::RunOutcome::Done;

    WindowElevatedStarter elevated(owner);
    removal.CarryOut(&elevated);
    forms::ListDialogArgs summary = Listing(removal.Items(), mapsPath);
    const std::string gone = GoingLines(removal.Items());
    summary.text = gone.empty() ? std::string(language.Text(N_("Nothing was deleted.")))
                                : std::string(language.Text(N_("Deleted:"))) + gone;
    summary.buttons = {ok};
    summary.defaultButton = IDOK;
    forms::ShowListDialog(owner, summary);
    return quarnel::RunOutcome::Done;
}
