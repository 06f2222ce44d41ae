// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The driver's hands and eyes on the running Quarnel.exe: it finds the main
// window and its controls, types into fields, presses buttons, reads the
// status line, the progress bar and the error box, and waits for conditions.
// Every wait is bounded; a window that stops answering aborts the scenario.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "conditions.h"
#include "debuggee.h"

namespace e2e {

// A function of a system DLL that older Windows lack, or null.
template <typename Fn>
Fn SystemFunction(const char* dll, const char* name) {
    HMODULE module = GetModuleHandleA(dll);
    return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                  : nullptr;
}

// Thrown when a scenario cannot go on (a timeout, a missing window).
struct Abort {
    std::string why;
};

// Collects the failed checks of one scenario.
class Checks {
public:
    void Check(bool ok, const std::string& what);
    void ExpectEq(const std::string& what, const std::string& actual, const std::string& expected);
    void ExpectEq(const std::string& what, long long actual, long long expected);
    // Compares two line lists and names the first line that differs.
    void ExpectLines(const std::string& what, const std::vector<std::string>& actual,
                     const std::vector<std::string>& expected);
    const std::vector<std::string>& Failures() const { return failures_; }

private:
    std::vector<std::string> failures_;
};

struct Env {
    std::string exe;        // Quarnel.exe, as a Windows path
    // The same program with an elevation query that says "not elevated",
    // which Wine never does; for the scenarios of the elevated step.
    std::string exeNotElevated;
    std::string golden;     // the expected mod.str
    std::string shotsDir;   // where screenshot requests go; empty: no screenshots
    std::string sampleDir;  // mkbig's sample: MapsCampaign.big and tree\ (expected maps folder)
    std::string plantedDll; // a DLL that leaves a marker where it is loaded (planted/planted_dll.cpp)
    Conditions conditions;  // what the runner set up for the scenario
};

// Starts a program with the given arguments (one command-line text) in
// workDir and waits for it to end on its own; aborts the scenario when it has
// not ended within ms. Returns its exit code.
DWORD RunToEnd(const std::string& exe, const std::string& arguments, const std::string& workDir, DWORD ms);

// A command line split into its arguments as a program splits it
// (CommandLineToArgvW), the program's name first.
std::vector<std::string> SplitCommandLine(const std::string& line);

class App {
public:
    App(Checks& checks, const Env& env) : checks_(checks), env_(env) {}

    // Starts Quarnel.exe and waits until its main window is shown or an
    // error box is up, whichever comes first. Checks the program's code page
    // when the scenario's conditions name one.
    void Launch(const std::string& workDir);

    HWND Main() const { return main_; }
    // Looks for the shown main window; false when it is not up within ms.
    bool WaitMainWindow(DWORD ms);
    HWND Control(int id);
    e2e::Debuggee& Debuggee() { return debuggee_; }
    // The trace lines since the window came up, and those it sent while it
    // came up (FormCreate's): a debuggee's line reaches the driver before
    // the program goes on, so all of the latter are in when it shows.
    std::vector<std::string> Trace() const;
    std::vector<std::string> StartupTrace() const;

    // A control's text in UTF-8, read and written with the wide messages.
    std::string Text(HWND w);
    void SetText(HWND w, const std::string& s);
    // Posts the click: the handler may run long or open a modal box, and the
    // driver must stay free to watch it.
    void Click(HWND button);
    bool Enabled(HWND w) const { return IsWindowEnabled(w) != FALSE; }
    bool ReadOnly(HWND edit) const;
    // Whether the program asked for the UAC shield on a button: the button
    // keeps that as its window property "QuarnelShield" (Wine draws none).
    bool Shield(HWND button) const;
    // The control that has the keyboard focus in the program's thread.
    HWND Focus() const;
    // Waits until the focus is in the control with the given id; false when
    // it is not there within ms.
    bool WaitFocus(int id, DWORD ms = 5000);
    // The name that a screen reader gives a window, through oleacc
    // (AccessibleObjectFromWindow, accName). Aborts when oleacc has no
    // object for it.
    std::string AccessibleName(HWND w);
    // Sends the main window WM_DPICHANGED as Windows does when the window
    // moves to a screen of another scale: both halves of wParam hold dpi,
    // lParam points to the suggested rectangle, which is written into the
    // program's own memory for the message.
    void SendDpiChanged(int dpi, const RECT& suggested);
    std::pair<int, int> ProgressRange();
    int ProgressPos();
    std::string Status();

    // Types keys into the program as real keyboard input (SendInput), which
    // goes to the focused control of the foreground window like a user's
    // typing; the program's window must be in the foreground. keys are
    // separated by spaces, each a key name with optional modifiers:
    // "Tab", "shift+Tab", "Return", "space", "Escape", "Up", "alt+space", and
    // a letter or digit ("T").
    // The keys are only queued: wait for their effect.
    void PressKeys(const std::string& keys);

    // Brings a window of the driver's own to the front, as a player switches
    // to another program, and then the program's main window again, which
    // Wine then sends WM_ACTIVATE. Aborts when either does not come to the
    // front.
    void SwitchAwayAndBack();

    // The ANSI code page that Quarnel.exe runs under: GetACP called in the
    // program itself, on a thread of its own.
    unsigned CodePage();

    // The error box of the program, or null.
    HWND ErrorBox() const;
    // Any shown top-level window of the program besides its main window (a
    // box or a dialog), or null.
    HWND OtherWindow() const;
    std::string ErrorBoxText(HWND box);
    HWND WaitErrorBox(DWORD ms);
    void PressOk(HWND box);

    // Polls cond every 20 ms; false on timeout.
    bool WaitFor(const std::function<bool()>& cond, DWORD ms);
    // Waits for the status text; an error box that appears meanwhile, or
    // the timeout, aborts the scenario.
    void WaitStatus(const std::string& expected, DWORD ms);
    // Waits until the trace has stayed the same for quietMs.
    void Settle(DWORD quietMs = 400);

    // Asks the runner script for a screenshot of the screen.
    void Screenshot(const std::string& name);

    // Closes the window and expects the program to end cleanly.
    void Close();

private:
    bool FindShownMain();
    void SendText(HWND w, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);

    Checks& checks_;
    const Env& env_;
    e2e::Debuggee debuggee_;
    HWND main_ = nullptr;
    std::size_t startupLines_ = 0;  // the trace lines sent before the window came up
};

}  // namespace e2e
