// Thin wrappers over the system's controls. Each is created on a form from
// its CreateArgs (name the fields: {.id = ..., .enabled = false}), keeps
// nothing the control itself does not hold (except the progress bar's range,
// which it checks), and reports its events through a callback.
//
// Controls are created in tab order: the z-order follows creation, and the
// dialog manager's Tab key follows the z-order.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "forms/form.h"
#include "forms/progress_range.h"
#include "forms/wnd.h"

namespace forms {

class Control : public Wnd {
protected:
    // Ids 1 and 2 are IDOK and IDCANCEL, which Enter and Esc send.
    void CreateControl(Form& parent, const wchar_t* windowClass, DWORD style, DWORD exStyle, int id,
                       Bounds bounds, const std::string& text);

    Form* parent_ = nullptr;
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

    // The UAC shield beside the caption (BCM_SETSHIELD): pressing the button
    // will ask for an administrator's rights. The control cannot be asked for
    // it, so the button keeps it as the window property "QuarnelShield",
    // which another process can read too (Wine draws no shield).
    bool Shield() const;
    void SetShield(bool shield);
};

// A smooth bar. The range is checked here, as the run relies on it, by the
// ProgressRange rule: a maximum below the minimum raises
// quarnel::Error(kProgressRangeError), and a position outside the range is
// clamped into it.
class ProgressBar : public Control {
public:
    struct CreateArgs {
        int id = 0;
        Bounds bounds{};
    };

    void Create(Form& parent, const CreateArgs& args);
    std::int32_t Min() const { return range_.Min(); }
    std::int32_t Max() const { return range_.Max(); }
    std::int32_t Position() const { return range_.Position(); }
    void SetMin(std::int32_t min);
    void SetMax(std::int32_t max);
    void SetPosition(std::int32_t position);

private:
    void ShowRange();     // the range, then the position clamped into it
    void ShowPosition();

    ProgressRange range_;
};

// A multi-line text of lines, without word wrap.
class Memo : public Control {
public:
    struct CreateArgs {
        int id = 0;
        Bounds bounds{};
        bool visible = true;
    };

    void Create(Form& parent, const CreateArgs& args);
    void SetLines(const std::vector<std::string>& lines);
};

}  // namespace forms
