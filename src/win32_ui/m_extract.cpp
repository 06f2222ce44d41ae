// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32_ui/m_extract.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app/access_key.h"
#include "app/install_dir.h"
#include "app/main_layout.h"
#include "app/readiness.h"
#include "app/title_list_step.h"
#include "archive/extraction_host.h"
#include "archive/extraction_run.h"
#include "archive/trace.h"
#include "base/error_advice.h"
#include "base/paths.h"
#include "base/translatable.h"
#include "forms/application.h"
#include "game/game_facts.h"
#include "game/user_maps.h"
#include "platform/win32_wide.h"
#include "win32_ui/about.h"
#include "win32_ui/control_ids.h"
#include "win32_ui/res/resource.h"
#include "win32_ui/run_elevated.h"
#include "win32_ui/start_up_defaults.h"
#include "win32_ui/take_back.h"
#include "win32_ui/window_language.h"

TMainForm* MainForm = nullptr;

namespace {

using quarnel::StatusCheck;
namespace ids = quarnel::ids;

const std::string kGameKey = "SOFTWARE\\" + std::string(quarnel::kGameKeyUnderSoftware);
const std::string kTraceStart(quarnel::trace::kLineStart);

// The status line's mode for what the run says of itself.
quarnel::StatusMode StatusModeOf(quarnel::RunStatus status) {
    switch (status) {
    case quarnel::RunStatus::ArchiveNotFound: return quarnel::StatusArchiveError;
    case quarnel::RunStatus::Extracting: return quarnel::StatusExtracting;
    case quarnel::RunStatus::Done: return quarnel::StatusDone;
    }
    return StatusCheck;
}

// What the extraction run asks of the window, answered at the moment it asks:
// a path edited in the middle of a run reaches the rest of that run.
class WindowHost final : public quarnel::ExtractionHost {
public:
    explicit WindowHost(TMainForm& form) : form_(form) {}

    std::string ArchivePath() override { return form_.bigPath.Text(); }
    std::string MapsPath() override { return form_.mapsPath.Text(); }
    void ShowStatus(quarnel::RunStatus status) override {
        const quarnel::StatusMode mode = StatusModeOf(status);
        UpdateStatus(mode);
        form_.Runs().StatusRequested(mode);
    }
    // The run keeps the range rule (archive/progress_range.h); the bar only shows.
    void SetProgressMax(std::int32_t max) override {
        form_.bigProgress.SetRange(form_.bigProgress.Min(), max);
        form_.RunProgressShown();
    }
    void SetProgressMin(std::int32_t min) override {
        form_.bigProgress.SetRange(min, form_.bigProgress.Max());
        form_.RunProgressShown();
    }
    void SetProgressPosition(std::int32_t position) override {
        form_.bigProgress.SetPosition(position);
        form_.RunProgressShown();
    }
    void ProcessMessages() override { forms::App().ProcessMessages(); }
    // Where the user may not create the title list, the program's elevated mode
    // writes it (app/title_list_step.h).
    void SaveTitleList(const std::string& archivePath) override {
        WindowElevatedStarter elevated(form_.Hwnd());
        try {
            quarnel::SaveTitleListStep(form_.Platform(), archivePath, elevated);
        } catch (...) {
            titleListFailed_ = true;
            throw;
        }
    }
    // The maps are written by then: the box says so.
    bool TitleListFailed() const { return titleListFailed_; }

private:
    TMainForm& form_;
    bool titleListFailed_ = false;
};

// The box for the error being handled, with what to do: for the title list's
// step, or for whatever else a run or the take-back of the archive at
// `archivePath` raised. Call only inside a catch block.
void ShowFailure(const std::string& archivePath, bool titleListStep = false) {
    try {
        throw;
    } catch (const quarnel::Error& error) {
        std::vector<quarnel::Advice> advice;
        if (titleListStep) {
            // Its path is absolute: "C:\game\Data", but "C:\".
            std::string folder = quarnel::FolderPart(error.Path());
            if (folder.size() > 3) folder.pop_back();
            advice = quarnel::TitleListAdvice(error, folder);
        } else if (std::optional<quarnel::Advice> line = quarnel::AdviceFor(error, archivePath)) {
            advice.push_back(*line);
        }
        forms::App().ShowError(error, advice);
    } catch (...) {
        forms::App().ShowException();
    }
}

// A marked text in the window's language.
std::string Translated(const char* id) { return std::string(WindowLanguage().Text(id)); }

// https://learn.microsoft.com/windows/win32/api/winuser/nf-winuser-charupperw
char32_t FoldCase(char32_t c) {
    if (c > 0xFFFF) return c;
    return static_cast<char32_t>(reinterpret_cast<std::uintptr_t>(CharUpperW(reinterpret_cast<LPWSTR>(c))));
}

// Below the system's entries, as small Windows utilities put their own, each
// with an access key that the menu's other entries leave free.
void AddSystemMenuEntries(HWND window) {
    HMENU menu = GetSystemMenu(window, FALSE);
    if (menu == nullptr) return;
    std::vector<std::string> entries;
    for (int i = 0, count = GetMenuItemCount(menu); i < count; ++i) {
        wchar_t text[256] = {};
        if (GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION) > 0) entries.push_back(quarnel::Narrow(text));
    }
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    const auto add = [&](unsigned id, const char* english) {
        entries.push_back(quarnel::WithAccessKey(WindowLanguage().Text(english), english, WindowLanguageIsEastAsian(),
                                                 entries, FoldCase));
        AppendMenuW(menu, MF_STRING, id, quarnel::Widen(entries.back()).c_str());
    };
    add(ids::kTakeBackCommand, N_("Take the maps back out…"));
    add(ids::kAboutCommand, N_("About Quarnel"));
}

quarnel::ProgressState ShownProgress(const forms::ProgressBar& bar) {
    return {.min = bar.Min(), .max = bar.Max(), .position = bar.Position()};
}

}  // namespace

TMainForm::TMainForm(quarnel::Platform& platform) : platform_(platform) {}

void TMainForm::Create() {
    // The caption is the application title, so that the taskbar button (this
    // window's own) names the program "Quarnel".
    // Tahoma has no Chinese, Japanese or Korean glyphs; the message font of
    // a system that shows them has.
    forms::Form::Create({.className = "TMainForm",
                         .caption = "Quarnel",
                         .width = 617,
                         .height = quarnel::kFormHeight,
                         .iconId = IDI_QUARNEL,
                         .fontFace = WindowLanguageIsEastAsian() ? forms::MessageFontFace() : "Tahoma"});
}

// Room for the texts in the font the window draws with (app/main_layout.h):
// every status line and hint is measured, so that none moves the layout later.
void TMainForm::LayOut() {
    int widestLabel = std::max(TextWidth(lblMaps.Text()), TextWidth(lblBig.Text()));
    // "W": as wide as a drive letter gets.
    for (const std::string& status : quarnel::StatusTexts(WindowLanguage(), "W"))
        widestLabel = std::max(widestLabel, TextWidth(status));
    const quarnel::MainLayout layout = quarnel::LayOutMainWindow({.browseCaption = TextWidth(mapsBrowseBtn.Text()),
                                                                  .extractCaption = TextWidth(extractBtn.Text()),
                                                                  .widestLabel = widestLabel,
                                                                  .versionLabel = TextWidth(lblAuthor.Text())});
    mapsPath.Place(layout.mapsPath);
    mapsBrowseBtn.Place(layout.mapsBrowse);
    bigPath.Place(layout.bigPath);
    bigBrowseBtn.Place(layout.bigBrowse);
    bigProgress.Place(layout.progress);
    extractBtn.Place(layout.extract);
    SetWidth(layout.formWidth);
}

// In tab order; each field's label comes just before the field, so that a
// screen reader names the field after it (labels are no tab stops). LayOut
// places the fields, the buttons and the bar.
void TMainForm::CreateControls() {
    using quarnel::kHintRow;
    extractBtn.Create(*this, {.id = ids::kExtractBtn, .caption = Translated(N_("Extract && Rebuild Campaign Maps!")), .enabled = false});
    lblMaps.Create(*this, {.id = ids::kLblMaps, .left = 24, .top = 16, .text = Translated(N_("Custom Maps Folder Path:"))});
    mapsPath.Create(*this, {.id = ids::kMapsPath});
    mapsBrowseBtn.Create(*this, {.id = ids::kMapsBrowseBtn, .caption = Translated(N_("Browse"))});
    bigBrowseBtn.Create(*this, {.id = ids::kBigBrowseBtn, .caption = Translated(N_("Browse"))});
    lblBig.Create(*this, {.id = ids::kLblBig, .left = 24, .top = 64 + kHintRow, .text = Translated(N_("\"MapsCampaign.big\"  File Path:"))});
    bigPath.Create(*this, {.id = ids::kBigPath});
    bigProgress.Create(*this, {.id = ids::kBigProgress});
    lblAuthor.Create(*this, {.id = ids::kLblAuthor, .left = 24, .top = 160 + 2 * kHintRow, .text = "Quarnel " QUARNEL_VERSION, .enabled = false});
    lblStatus.Create(*this, {.id = ids::kLblStatus, .left = 24, .top = 110 + 2 * kHintRow, .text = ""});
    // Three pixels below each field; the archive's lies 48 + kHintRow below the maps folder's.
    lblMapsHint.Create(*this, {.id = ids::kLblMapsHint, .left = 24, .top = 59});
    lblBigHint.Create(*this, {.id = ids::kLblBigHint, .left = 24, .top = 59 + 48 + kHintRow});

    bigOpenDialog.title = Translated(N_("Select \"MapsCampaign.big\" file..."));
    bigOpenDialog.filters = {{"MapsCampaign.big", "MapsCampaign.big"}, {Translated(N_("Big4 Files")), "*.big"}};

    extractBtn.onClick = [this] { extractBtnClick(); };
    mapsPath.onChange = [this] { mapsPathChange(); };
    mapsBrowseBtn.onClick = [this] { mapsBrowseBtnClick(); };
    bigBrowseBtn.onClick = [this] { bigBrowseBtnClick(); };
    bigPath.onChange = [this] { bigPathChange(); };
    LayOut();
}

// Each change of a path below runs the check at once; only the outcome of the
// last call is ever seen, as the window is shown afterwards.
// The game's key names the folder of its user data, the maps folder's
// parent; the trace tells which name was taken and why, and what
// UseLocalUserMaps holds, which the window only reports.
void TMainForm::FormCreate() {
    // Nothing when the game's key cannot be opened.
    const auto read = [this](std::string_view name) { return ReadMachineValue(kGameKey, std::string(name)); };
    const auto gameValue = [&](std::string_view name) { return read(name).value_or(quarnel::MachineValue{}); };
    const quarnel::UserDataFolder userData =
        quarnel::ChooseUserDataFolder(gameValue(quarnel::kUserDataLeafNameValue));
    platform_.Trace(kTraceStart + quarnel::UserDataFolderLine(userData));
    platform_.Trace(kTraceStart + quarnel::UseLocalUserMapsLine(gameValue(quarnel::kUseLocalUserMapsValue),
                                                                gameValue(quarnel::kUseLocalUserMapTypo)));
    const std::string appData = AppDataFolder();
    if (!appData.empty() && platform_.KindOf(appData) == quarnel::EntryKind::Folder) {
        mapsPath.SetText(appData + "\\" + userData.name + "\\" + std::string(quarnel::kMapsInUserData) + "\\");
    }
    if (const auto installDir = quarnel::InstallDirFolder(read(quarnel::kInstallDirValue))) {
        bigPath.SetText(quarnel::ArchivePathInInstallDir(*installDir));
        if (platform_.KindOf(bigPath.Text()) != quarnel::EntryKind::File) bigPath.SetText("");
        // The dialog starts in the folder as the value names it.
        bigOpenDialog.initialDir = *installDir;
    }
    AddSystemMenuEntries(Hwnd());
    UpdateStatus(StatusCheck);
}

void TMainForm::mapsPathChange() {
    afterFailedRun_ = false;
    UpdateStatus(StatusCheck);
}

void TMainForm::bigPathChange() {
    afterFailedRun_ = false;
    UpdateStatus(StatusCheck);
}

// The check runs even when the chosen path equals the text already there, so
// the status is refreshed though no change event fired.
void TMainForm::mapsBrowseBtnClick() {
    const auto folder = forms::BrowseForFolder(Hwnd(), Translated(N_("Select Custom Maps Folder")));
    if (!folder) return;
    mapsPath.SetText(*folder);
    UpdateStatus(StatusCheck);
}

void TMainForm::bigBrowseBtnClick() {
    HWND owner = GetActiveWindow();
    if (!bigOpenDialog.Execute(owner != nullptr ? owner : Hwnd())) return;
    bigPath.SetText(bigOpenDialog.fileName);
    UpdateStatus(StatusCheck);
}

// The run asks the window for everything through the host. Its quiet endings
// (archive not found, not a BIG4 file) have already said all the window says.
// An error it raises ends it here: the box shows it, with the taskbar button
// red while the box is up, and then the window is set to what the user can do
// next.
void TMainForm::extractBtnClick() {
    if (takingBack_) return;
    WindowHost host(*this);
    quarnel::ExtractionRun run(platform_, host);
    runs_.Begin();
    quarnel::RunEnding ending = quarnel::RunEnding::Normally;
    // The archive the run reads: it asks for it first, before any message
    // could change the field.
    const std::string archivePath = bigPath.Text();
    try {
        run.Run();
    } catch (...) {
        ending = quarnel::RunEnding::WithError;
        const quarnel::ProgressState::Share share = ShownProgress(bigProgress).Covered();
        taskbar_.ShowError(Hwnd(), share.done, share.total);
        ShowFailure(archivePath, host.TitleListFailed());
    }
    RunEnded(ending);
}

// The dialogs are modal and the extract button is disabled meanwhile; a
// click that reaches it anyway finds takingBack_ set. The status line then
// shows what the check finds.
void TMainForm::takeBackCommand() {
    if (runs_.Running() || takingBack_) return;
    takingBack_ = true;
    extractBtn.SetEnabled(false);
    const std::string archivePath = bigPath.Text();
    try {
        TakeMapsBackOut(Hwnd(), platform_, archivePath, mapsPath.Text());
    } catch (...) {
        ShowFailure(archivePath);
    }
    takingBack_ = false;
    UpdateStatus(StatusCheck);
    FocusControl(extractBtn.Enabled() ? extractBtn.Hwnd() : nullptr);
}

LRESULT TMainForm::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_SYSCOMMAND:
        // https://learn.microsoft.com/windows/win32/menurc/wm-syscommand: the
        // low four bits are the system's.
        switch (wparam & 0xFFF0) {
        case ids::kTakeBackCommand: takeBackCommand(); return 0;
        case ids::kAboutCommand: ShowAbout(Hwnd()); return 0;
        default: break;
        }
        break;
    case WM_ACTIVATE:
        if (LOWORD(wparam) != WA_INACTIVE) Returned();
        break;  // the form puts the focus back
    case WM_INITMENUPOPUP:
        if (HIWORD(lparam) != 0) {  // the system menu
            const bool available = !runs_.Running() && !takingBack_;
            EnableMenuItem(reinterpret_cast<HMENU>(wparam), ids::kTakeBackCommand,
                           MF_BYCOMMAND | (available ? MF_ENABLED : MF_GRAYED));
        }
        break;
    default: break;
    }
    return forms::Form::HandleMessage(message, wparam, lparam);
}

// A failing check is the one outcome with a hint. A modal dialog of the
// program disables this window while it is open.
void TMainForm::Returned() {
    const bool failing = !lblMapsHint.Text().empty() || !lblBigHint.Text().empty();
    if (failing && !afterFailedRun_ && !runs_.Running() && !takingBack_ && IsWindowEnabled(Hwnd()))
        UpdateStatus(StatusCheck);
}

void TMainForm::RunProgressShown() {
    runs_.ProgressShown(ShownProgress(bigProgress));
    ShowProgressOnTaskbar();
}

void TMainForm::ShowProgressOnTaskbar() {
    const quarnel::ProgressState::Share share = ShownProgress(bigProgress).Covered();
    taskbar_.ShowProgress(Hwnd(), share.done, share.total);
}

// The one place where a run of the extract button ends, however it ended.
// After an error the status line and the controls would still say what the
// run last set, "Status: Extracting Maps..." with everything locked, for a run
// that has stopped. When no other run goes on, the check shows the real state;
// when this run was started inside another, that one still writes, and its
// state comes back. The taskbar button goes back to no progress, unless that
// outer run goes on. The keyboard gets a place to start from: the extract
// button when it may be pressed, the first enabled control otherwise.
void TMainForm::RunEnded(quarnel::RunEnding ending) {
    const quarnel::AfterRun after = runs_.End(ending);
    if (ending == quarnel::RunEnding::WithError) afterFailedRun_ = true;
    if (after.progress) {
        bigProgress.SetRange(after.progress->min, after.progress->max);
        bigProgress.SetPosition(after.progress->position);
    }
    if (after.status) UpdateStatus(*after.status);
    if (runs_.Running()) {
        ShowProgressOnTaskbar();
    } else {
        taskbar_.Clear(Hwnd());
    }
    FocusControl(extractBtn.Enabled() ? extractBtn.Hwnd() : nullptr);
}

void UpdateStatus(std::int32_t mode) {
    if (MainForm == nullptr) return;
    TMainForm& form = *MainForm;
    const quarnel::ControlStates current{.extractEnabled = form.extractBtn.Enabled(),
                                         .mapsBrowseEnabled = form.mapsBrowseBtn.Enabled(),
                                         .bigBrowseEnabled = form.bigBrowseBtn.Enabled(),
                                         .mapsPathReadOnly = form.mapsPath.ReadOnly(),
                                         .extractShield = form.extractBtn.Shield()};
    const quarnel::StatusDecision decision = quarnel::DecideStatus(
        mode, form.bigPath.Text(), form.mapsPath.Text(), current, form.Platform(), WindowLanguage());
    form.extractBtn.SetEnabled(decision.controls.extractEnabled);
    form.extractBtn.SetShield(decision.controls.extractShield);
    form.mapsBrowseBtn.SetEnabled(decision.controls.mapsBrowseEnabled);
    form.bigBrowseBtn.SetEnabled(decision.controls.bigBrowseEnabled);
    form.mapsPath.SetReadOnly(decision.controls.mapsPathReadOnly);
    form.lblMapsHint.SetText(decision.mapsHint);
    form.lblBigHint.SetText(decision.archiveHint);
    form.lblStatus.SetText(decision.statusText);
}
