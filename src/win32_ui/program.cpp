// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32_ui/program.h"

#include <windows.h>

#include <commctrl.h>
#include <ole2.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "app/elevated_modes.h"
#include "app/elevated_process.h"
#include "app/program_arguments.h"
#include "forms/application.h"
#include "platform/win32_wide.h"
#include "win32_ui/m_extract.h"
#include "win32_ui/window_language.h"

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

// Every file call of the elevated modes goes relative to the folder they
// checked once.
int TitleListMode(const quarnel::ProgramArguments& arguments, quarnel::ElevationQuery isElevated) {
    int openError = 0;
    const auto platform = quarnel::MakeRootedWin32Platform(isElevated, arguments.folder, openError);
    if (platform == nullptr) return openError != 0 ? openError : quarnel::kTitleListFolderRefused;
    return arguments.mode == quarnel::ProgramArguments::Mode::RemoveTitleList
               ? quarnel::RemoveTitleListFrom(*platform, arguments.folder)
               : quarnel::SaveTitleListInto(*platform, arguments.folder);
}

}  // namespace

int RunProgram(int showCommand, quarnel::ElevationQuery isElevated) {
    const quarnel::ProgramArguments arguments = quarnel::ParseProgramArguments(CommandLineArguments());
    switch (arguments.mode) {
    case quarnel::ProgramArguments::Mode::SaveTitleList:
    case quarnel::ProgramArguments::Mode::RemoveTitleList:
        return TitleListMode(arguments, isElevated);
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
    app.SetLanguage(WindowLanguage());
    int exitCode = 0;
    try {
        auto platform = quarnel::MakeWin32Platform(isElevated);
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
