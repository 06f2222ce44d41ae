// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// What the driver reads of Quarnel.exe's own resources, without running it.
#pragma once

#include <string>
#include <vector>

namespace e2e {

// One image of an icon group, as the group's directory declares it and as
// its own header says it is.
struct IconImage {
    int declaredSize = 0;  // the directory's width; 0 there stands for 256
    int width = 0;
    int height = 0;        // of the image itself, its mask not counted
    int bitsPerPixel = 0;
    bool png = false;      // PNG-compressed rather than a bitmap
    bool loads = false;    // Windows makes an icon of it at its size
};

// The images of the icon group groupId in the program file exe (a Windows
// path in UTF-8). Aborts the scenario when the file or the group is missing or
// the group names an image the file lacks.
std::vector<IconImage> ReadIconGroup(const std::string& exe, int groupId);

}  // namespace e2e
