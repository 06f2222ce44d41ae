// The program entry. Without arguments, and with any the program does not
// know, it starts its window; the one option it has starts the title-list
// mode that the window asks for with an administrator's rights
// (ui/title_list_step.h), which shows nothing.
#include <windows.h>

#include <commctrl.h>
#include <ole2.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "forms/application.h"
#include "platform/win32_dll_search.h"
#include "platform/win32_wide.h"
#include "ui/m_extract.h"
#include "ui/title_list_step.h"

namespace {

// The arguments after the program's name, split as CommandLineToArgvW splits
// them, in UTF-8.
std::vector<std::string> CommandLineArguments() {
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (words == nullptr) return {};
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i) args.push_back(quarnel::Narrow(words[i]));
    LocalFree(words);
    return args;
}

int SaveTitleListMode(const std::string& folder) {
    const auto platform = quarnel::MakeNativePlatform();
    return quarnel::SaveTitleListInto(*platform, folder);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand) {
    // Before anything can load a DLL by name (platform/win32_dll_search.h).
    quarnel::RestrictDllSearchToSystem32();
    const quarnel::ProgramArguments arguments = quarnel::ParseProgramArguments(CommandLineArguments());
    switch (arguments.mode) {
    case quarnel::ProgramArguments::Mode::SaveTitleList:
        return SaveTitleListMode(arguments.folder);
    case quarnel::ProgramArguments::Mode::Refused:
        return quarnel::kTitleListArgumentsRefused;
    case quarnel::ProgramArguments::Mode::Window:
        break;
    }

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
