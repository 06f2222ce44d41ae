// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The driver's text is UTF-8, as Quarnel.exe's is; it meets the program's
// windows, files and registry through the wide calls and converts here. It
// keeps its own conversions, so that a fault in the program's cannot hide in
// the driver's.
#pragma once

#include <string>

namespace e2e {

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& utf16);

// Bytes in this process's ANSI code page as UTF-8; the driver runs under the
// code page the scenario gives Quarnel.exe.
std::string FromAnsi(const std::string& ansi);

// A trace line as a debugger receives it: Windows hands text sent with
// OutputDebugStringW to a debugger that does not ask for UTF-16 in the ANSI
// code page, where every character the code page lacks is "?". This is that
// line as the driver then reads it (FromAnsi).
std::string AsDebuggerReceives(const std::string& utf8);

}  // namespace e2e
