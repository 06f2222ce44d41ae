// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "resources.h"

#include <windows.h>

#include <cstdint>
#include <cstring>

#include "app.h"
#include "text.h"

namespace e2e {

namespace {

// The icon group's directory: three 16-bit words (reserved, type 1, count),
// then an entry of 14 bytes for each image: width, height, colour count,
// reserved (a byte each), planes and bits per pixel (16 bits each), the
// image's size in bytes (32 bits) and its RT_ICON id (16 bits).
constexpr size_t kGroupHead = 6;
constexpr size_t kGroupEntry = 14;

uint32_t Le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return Le16(p) | (Le16(p + 2) << 16); }
uint32_t Be32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

struct Resource {
    const uint8_t* data = nullptr;
    DWORD size = 0;
};

Resource Find(HMODULE module, int id, LPCWSTR type) {
    HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(id), type);
    HGLOBAL loaded = info ? LoadResource(module, info) : nullptr;
    if (!loaded) return {};
    return {static_cast<const uint8_t*>(LockResource(loaded)), SizeofResource(module, info)};
}

// A PNG starts with its 8-byte signature and then the IHDR chunk: length,
// "IHDR", width and height (32 bits, big-endian), bit depth, colour type.
// A bitmap starts with its BITMAPINFOHEADER: size, width, height (of image
// and mask together), planes, bits per pixel.
void Describe(const Resource& r, IconImage& image) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (r.size >= 26 && std::memcmp(r.data, kPng, 8) == 0 && std::memcmp(r.data + 12, "IHDR", 4) == 0) {
        image.png = true;
        image.width = static_cast<int>(Be32(r.data + 16));
        image.height = static_cast<int>(Be32(r.data + 20));
        const int channels[] = {1, 0, 3, 1, 2, 0, 4};  // by colour type
        const uint8_t type = r.data[25];
        image.bitsPerPixel = r.data[24] * (type < 7 ? channels[type] : 0);
    } else if (r.size >= 16 && Le32(r.data) >= 40) {
        image.width = static_cast<int>(Le32(r.data + 4));
        image.height = static_cast<int>(Le32(r.data + 8)) / 2;
        image.bitsPerPixel = static_cast<int>(Le16(r.data + 14));
    }
    HICON icon = CreateIconFromResourceEx(const_cast<PBYTE>(r.data), r.size, TRUE, 0x00030000,
                                          image.declaredSize, image.declaredSize, LR_DEFAULTCOLOR);
    image.loads = icon != nullptr;
    if (icon) DestroyIcon(icon);
}

}  // namespace

std::vector<IconImage> ReadIconGroup(const std::string& exe, int groupId) {
    HMODULE module = LoadLibraryExW(Widen(exe).c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) throw Abort{"cannot load the resources of " + exe};
    std::vector<IconImage> images;
    Resource group = Find(module, groupId, MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
    const size_t count = group.size >= kGroupHead ? Le16(group.data + 4) : 0;
    if (!group.data || group.size < kGroupHead + count * kGroupEntry) {
        FreeLibrary(module);
        throw Abort{"no icon group " + std::to_string(groupId) + " in " + exe};
    }
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* entry = group.data + kGroupHead + i * kGroupEntry;
        IconImage image;
        image.declaredSize = entry[0] == 0 ? 256 : entry[0];
        const int id = static_cast<int>(Le16(entry + 12));
        Resource data = Find(module, id, MAKEINTRESOURCEW(3));  // RT_ICON
        if (!data.data) {
            FreeLibrary(module);
            throw Abort{"the icon group names image " + std::to_string(id) + ", which " + exe + " lacks"};
        }
        Describe(data, image);
        images.push_back(image);
    }
    FreeLibrary(module);
    return images;
}

}  // namespace e2e
