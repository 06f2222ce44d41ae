// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: its title, its main form and its message loop.
//
// Everything runs on one thread. A handler may drain the queue in the middle
// of its work (ProcessMessages), so a close request can arrive while a handler
// still runs: it only marks the application to end, and the loop ends once
// that handler has returned.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "base/error_advice.h"
#include "i18n/language.h"

namespace forms {

class Form;

class Application {
public:
    // The error box's caption.
    void SetTitle(const std::string& title) { title_ = title; }
    // The language of the error box's texts; English until set.
    void SetLanguage(const quarnel::i18n::Language& language) { language_ = language; }

    // The form that Run shows and destroys; closing it ends the loop.
    void SetMainForm(Form& form);
    // Shows the main form and dispatches messages until Terminate.
    void Run(int showCommand);
    // Dispatches every message that is waiting; returns when none is left.
    // Both loops give the main form the dialog manager's keyboard (Tab,
    // Shift+Tab, Space, Enter), so the keys work in the middle of a run too.
    void ProcessMessages();
    // Marks the application to end; the loop ends once the handler running
    // now (a whole extraction, perhaps) has returned.
    void Terminate();

    // The error box: the text as given, the title as caption, an OK button
    // and the stop icon, modal to our windows.
    void ShowError(const std::string& text) const;
    // The error box for an error in the application's language, with the
    // file or folder it concerns and what to do (Language::ErrorBoxText).
    void ShowError(const quarnel::Error& error, const std::vector<quarnel::Advice>& advice) const;
    // Shows the exception that is being handled, a quarnel::Error with its
    // path but no advice. Call only inside a catch block.
    void ShowException() const;

private:
    void Dispatch(MSG& message);

    std::string title_;
    quarnel::i18n::Language language_;
    Form* mainForm_ = nullptr;
    bool terminated_ = false;
};

// The one application object.
Application& App();

}  // namespace forms
