// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/application.h"

#include <exception>

#include "base/error.h"
#include "base/translatable.h"
#include "forms/form.h"
#include "platform/win32_wide.h"

namespace forms {

Application& App() {
    static Application application;
    return application;
}

void Application::SetMainForm(Form& form) { mainForm_ = &form; }

void Application::Run(int showCommand) {
    if (mainForm_ == nullptr) return;
    ShowWindow(mainForm_->Hwnd(), showCommand);
    UpdateWindow(mainForm_->Hwnd());
    MSG message;
    while (!terminated_) {
        if (GetMessageW(&message, nullptr, 0, 0) <= 0) break;
        Dispatch(message);
    }
    mainForm_->Destroy();
}

void Application::Terminate() {
    terminated_ = true;
    // A close sent from another thread is handled inside GetMessageW, which
    // would then wait for some unrelated message before the loop looks at the
    // flag again.
    if (mainForm_ != nullptr && mainForm_->Hwnd() != nullptr) PostMessageW(mainForm_->Hwnd(), WM_NULL, 0, 0);
}

void Application::ProcessMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            terminated_ = true;
            return;
        }
        Dispatch(message);
    }
}

void Application::Dispatch(MSG& message) {
    // The dialog manager gives the main form Tab and arrow-key navigation.
    HWND main = mainForm_ != nullptr ? mainForm_->Hwnd() : nullptr;
    if (main != nullptr && IsDialogMessageW(main, &message)) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

void Application::ShowError(const std::string& text) const {
    HWND owner = GetActiveWindow();
    UINT flags = MB_OK | MB_ICONSTOP;
    // Without an active window, keep every window of the thread disabled instead.
    if (owner == nullptr) flags |= MB_TASKMODAL;
    MessageBoxW(owner, quarnel::Widen(text).c_str(), quarnel::Widen(title_).c_str(), flags);
}

void Application::ShowError(const quarnel::Error& error, const std::vector<quarnel::Advice>& advice) const {
    ShowError(language_.ErrorBoxText(error, advice));
}

void Application::ShowException() const {
    try {
        throw;
    } catch (const quarnel::Error& error) {
        ShowError(error, {});
    } catch (const std::exception& error) {
        ShowError(quarnel::WithFullStop(error.what()));
    } catch (...) {
        ShowError(language_.ErrorText(N_("Unexpected error"), {}));
    }
}

}  // namespace forms
