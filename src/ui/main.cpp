// The program entry: no command-line arguments are used.
#include <windows.h>

#include <commctrl.h>
#include <ole2.h>

#include "forms/application.h"
#include "ui/m_extract.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand) {
    // The folder dialog's new style needs OLE on this thread.
    OleInitialize(nullptr);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    forms::Application& app = forms::App();
    app.SetTitle("Quarnel");
    int exitCode = 0;
    try {
        auto platform = quarnel::MakeNativePlatform();
        TMainForm form(*platform);
        MainForm = &form;
        app.SetMainForm(form);
        form.Create();
        app.Run(showCommand);
        MainForm = nullptr;
    } catch (...) {
        app.ShowException();
        exitCode = 1;
    }
    OleUninitialize();
    return exitCode;
}
