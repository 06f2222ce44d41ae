// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/taskbar.h"

#include <shobjidl.h>

namespace forms {

void TaskbarProgress::Releaser::operator()(ITaskbarList3* list) const { list->Release(); }

// Made at the first use, not at start-up: a program that never runs costs the
// shell nothing, and by the first run the window has long been shown and its
// taskbar button exists. Windows announces the button with the registered
// message "TaskbarButtonCreated"; the program does not wait for it, as Wine
// never sends it.
ITaskbarList3* TaskbarProgress::List() {
    if (list_ != nullptr || unavailable_) return list_.get();
    ITaskbarList3* list = nullptr;
    if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                reinterpret_cast<void**>(&list))) ||
        list == nullptr) {
        unavailable_ = true;
        return nullptr;
    }
    if (FAILED(list->HrInit())) {
        list->Release();
        unavailable_ = true;
        return nullptr;
    }
    list_.reset(list);
    return list;
}

// A failed call leaves the button as it was; the bar is only a picture of the
// progress, so nothing else depends on it.
void TaskbarProgress::ShowProgress(HWND window, std::uint64_t done, std::uint64_t total) {
    ITaskbarList3* list = List();
    if (list == nullptr) return;
    list->SetProgressState(window, TBPF_NORMAL);
    list->SetProgressValue(window, done, total);
    shown_ = true;
}

void TaskbarProgress::ShowError(HWND window, std::uint64_t done, std::uint64_t total) {
    ITaskbarList3* list = List();
    if (list == nullptr) return;
    list->SetProgressValue(window, done, total);
    list->SetProgressState(window, TBPF_ERROR);
    shown_ = true;
}

void TaskbarProgress::Clear(HWND window) {
    if (!shown_ || list_ == nullptr) return;
    list_->SetProgressState(window, TBPF_NOPROGRESS);
    shown_ = false;
}

}  // namespace forms
