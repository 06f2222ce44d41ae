// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Thin wrappers over the system's controls. Each is created on a form from
// its CreateArgs (name the fields: {.id = ..., .enabled = false}), keeps
// nothing the control itself does not hold, and reports its events through a
// callback.
//
// Controls are created in tab order: the z-order follows creation, and the
// dialog manager's Tab key follows the z-order. A label that names a field is
// created just before it: a screen reader names a field after the static
// text that precedes it in the z-order, and labels are no tab stops.
//
// Every control keeps its 96-dpi place and takes it, and its form's font,
// again when the form's DPI changes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "forms/form.h"
#include "forms/wnd.h"

namespace forms {

class Control : public Wnd {
public:
    void OnDpiChanged() override;
    // A new place and size at 96 dpi.
    void Place(Bounds bounds);

protected:
    // Ids 1 and 2 are IDOK and IDCANCEL, which Enter and Esc send.
    void CreateControl(Form& parent, const wchar_t* windowClass, DWORD style, DWORD exStyle, int id,
                       Bounds bounds, const std::string& text);
    void BeforeDisabling() override;

    Form* parent_ = nullptr;
    Bounds bounds_{};  // at 96 dpi
};

// A single-line text that always takes the size of its text.
class Label : public Control {
public:
    struct CreateArgs {
        int id = 0;
        int left = 0;  // the size follows the text
        int top = 0;
        std::string text{};
        bool enabled = true;
    };

    void Create(Form& parent, const CreateArgs& args);
    void SetText(const std::string& text);
    void OnDpiChanged() override;

private:
    void AutoSize();
};

// A single-line edit field. onChange fires on every change of its text: the
// user's edits, and text set by the program that differs from the text there.
class Edit : public Control {
public:
    std::function<void()> onChange;

    struct CreateArgs {
        int id = 0;
        Bounds bounds{};
    };

    void Create(Form& parent, const CreateArgs& args);
    void SetText(const std::string& text);
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);

    void OnCommand(WORD code) override;
};

class Button : public Control {
public:
    std::function<void()> onClick;

    struct CreateArgs {
        int id = 0;
        Bounds bounds{};
        std::string caption{};
        bool enabled = true;
    };

    void Create(Form& parent, const CreateArgs& args);
    void OnCommand(WORD code) override;
    // Enter presses the focused button, as Space does; no button is the
    // default, so Enter elsewhere presses none.
    void OnEnter() override;

    // The UAC shield beside the caption (BCM_SETSHIELD): pressing the button
    // will ask for an administrator's rights. The control cannot be asked for
    // it, so the button keeps it as the window property "QuarnelShield",
    // which another process can read too (Wine draws no shield).
    bool Shield() const;
    void SetShield(bool shield);
};

// A smooth bar, 0 to 100 until told otherwise. The control keeps the
// position inside the range.
class ProgressBar : public Control {
public:
    struct CreateArgs {
        int id = 0;
        Bounds bounds{};
    };

    void Create(Form& parent, const CreateArgs& args);
    std::int32_t Min() const;
    std::int32_t Max() const;
    std::int32_t Position() const;
    void SetRange(std::int32_t min, std::int32_t max);
    void SetPosition(std::int32_t position);
};

}  // namespace forms
