// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// What a scenario needs of the machine beyond a fresh prefix. run.sh reads the
// conditions from `list` and sets them up before the driver starts; the driver
// verifies them, so that a runner that ignores one fails the scenario instead
// of passing it under the wrong conditions.
#pragma once

#include <string>

namespace e2e {

class Checks;

struct Conditions {
    // user=ordinary: Wine, the prefix and the driver run as an unprivileged
    // user, so that file permissions hold (Wine as root ignores them).
    bool ordinaryUser = false;
    // locale=NAME: LANG and LC_ALL of the Wine processes, from which Wine
    // takes the ANSI code page; codePage is what Quarnel.exe must then report.
    std::string locale;
    unsigned codePage = 0;
    // Whether file names outside ASCII reach the file system under that
    // locale. Under C, POSIX or a locale that is not installed Wine refuses
    // them, and the driver then checks that it does.
    bool unicodeFileNames = true;
    // dpi=N: LogPixels of the prefix; 0 leaves Wine's 96.
    int dpi = 0;
};

// " user=ordinary locale=ja_JP.UTF-8 dpi=144": one attribute for each
// condition that differs from the default, each after a space.
std::string Attributes(const Conditions& c);

// Checks, from inside the driver, that the runner set up what c asks for.
// The code page is checked again in Quarnel.exe itself when it starts.
void VerifyConditions(Checks& checks, const Conditions& c);

}  // namespace e2e
