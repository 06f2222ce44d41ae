// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: the two paths, the status line, the extract button and the
// progress bar; and UpdateStatus, the routine that writes the status line.
#pragma once

#include <cstdint>

#include "app/runs_in_progress.h"
#include "forms/controls.h"
#include "forms/dialogs.h"
#include "forms/form.h"
#include "forms/taskbar.h"
#include "platform/platform.h"

class TMainForm : public forms::Form {
public:
    explicit TMainForm(quarnel::Platform& platform);

    // Makes the window (hidden), its controls, and runs FormCreate.
    void Create();
    quarnel::Platform& Platform() { return platform_; }
    // The extract button's runs that are going on; a run can start inside
    // another while messages are processed.
    quarnel::RunsInProgress& Runs() { return runs_; }

    // Declared in the order of creation: tab order, with each field's label
    // just before the field. The hints come last, so that no field is named
    // after the hint above it.
    forms::Button extractBtn;
    forms::Label lblMaps;
    forms::Edit mapsPath;
    forms::Button mapsBrowseBtn;
    forms::Button bigBrowseBtn;
    forms::Label lblBig;
    forms::Edit bigPath;
    forms::ProgressBar bigProgress;
    forms::Label lblAuthor;
    forms::Label lblStatus;
    forms::Label lblMapsHint;
    forms::Label lblBigHint;
    forms::OpenDialog bigOpenDialog;

    void FormCreate();
    void mapsPathChange();
    void bigPathChange();
    void mapsBrowseBtnClick();
    void bigBrowseBtnClick();
    void extractBtnClick();
    // The system menu's "Take the maps back out…"; nothing during a run.
    void takeBackCommand();

    // The run that goes on has set bigProgress: the run remembers it, and the
    // taskbar button's bar follows it.
    void RunProgressShown();

protected:
    void CreateControls() override;
    void OnCreate() override { FormCreate(); }
    LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
    void OnDpiChanged() override { LayOut(); }

private:
    // Sizes the controls and the window for the texts in the window's font.
    void LayOut();
    // The player comes back to the window: while it shows a failing check
    // that a path asked for, the check runs again, so that a folder made
    // meanwhile (the game's first start) is seen. Not during a run or the
    // take-back, nor while a dialog of the program is open.
    void Returned();
    // The one place where a run of the extract button ends, however it ended;
    // an error has been shown in the box by then.
    void RunEnded(quarnel::RunEnding ending);
    void ShowProgressOnTaskbar();

    quarnel::Platform& platform_;
    quarnel::RunsInProgress runs_;
    forms::TaskbarProgress taskbar_;
    bool takingBack_ = false;
    // Set when a run ended in an error, until a path changes: its check
    // stands, and coming back does not run it again.
    bool afterFailedRun_ = false;
};

// The one main window. It is set before the window's creation handler runs,
// since UpdateStatus reaches the window through it from inside that handler.
extern TMainForm* MainForm;

// Applies a status mode (StatusCheck, StatusArchiveError, StatusExtracting or
// StatusDone; any other value acts as StatusCheck) to MainForm's controls and
// status line. Raises nothing.
void UpdateStatus(std::int32_t mode);
