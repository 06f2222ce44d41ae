// A top-level window of our own class that hosts controls.
//
// Creating a form is two-phase so that whoever keeps a reference to it can set
// that reference before the form's creation handler runs: construct the
// object, publish it, then call Create(). Create makes the window (hidden),
// the derived form's controls, and then runs OnCreate; the application shows
// the window afterwards.
#pragma once

#include <windows.h>

#include <string>

#include "forms/wnd.h"

namespace forms {

struct FormArgs {
    const char* className = nullptr;
    std::string caption{};
    int width = 0;   // outer size at 96 dpi
    int height = 0;
    int iconId = 0;  // icon resource of the module; 0 for the system's default
};

class Form : public Wnd {
public:
    ~Form() override;

    void Create(const FormArgs& args);
    void Destroy();

    // 96-dpi pixels to the screen's pixels.
    int Scale(int pixels) const { return MulDiv(pixels, dpi_, 96); }
    HFONT Font() const { return font_; }

protected:
    // Called once from Create, before OnCreate, with the window in place.
    virtual void CreateControls() {}
    // The creation handler. An error it raises is shown in the error box, and
    // the form goes on being created.
    virtual void OnCreate() {}

    virtual LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
    void RestoreFocus();

    int dpi_ = 96;
    HFONT font_ = nullptr;
    HWND lastFocus_ = nullptr;
};

}  // namespace forms
