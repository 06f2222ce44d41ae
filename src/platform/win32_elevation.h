// Whether this process runs elevated, the answer behind Win32's
// Platform::IsElevated.
//
// It lives in a file of its own, outside quarnel_platform, so that each
// program links its own answer: Quarnel.exe links win32_elevation.cpp, and
// the end-to-end tests build a second program from the same sources whose
// answer is "not elevated", the one Wine never gives (it makes every process
// elevated).
#pragma once

namespace quarnel {

// True when the process token is elevated: a full administrator's token,
// whether UAC raised it or an administrator runs with UAC off.
bool ProcessIsElevated();

}  // namespace quarnel
