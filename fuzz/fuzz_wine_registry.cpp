// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The system.reg reader on arbitrary bytes: it must come back, give only
// valid UTF-8, and read its own writing of the keys back as the same keys.
// The rules that turn "Install Dir" into a path run on whatever it finds.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "discovery/prefix_paths.h"
#include "discovery/wine_registry.h"
#include "fuzz_check.h"

namespace {

using quarnel::fuzz::ForEachCodePoint;
using quarnel::fuzz::IsUtf8;

// As Wine writes it: the closing character and "\" escaped, everything
// outside printable ASCII as UTF-16 units of four hex digits.
std::string Escaped(const std::string& text, char close) {
    std::string out;
    const bool valid = ForEachCodePoint(text, [&](std::uint32_t c) {
        char unit[8];
        const auto put = [&](std::uint32_t u) {
            std::snprintf(unit, sizeof unit, "\\x%04x", static_cast<unsigned>(u));
            out += unit;
        };
        if (c == '\\' || c == static_cast<unsigned char>(close)) {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else if (c < 0x10000) {
            put(c);
        } else {
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    });
    FUZZ_CHECK(valid);
    return out;
}

std::string Write(const quarnel::WineRegistry& registry) {
    std::string text = "WINE REGISTRY Version 2\n";
    if (registry.arch == quarnel::RegistryArch::Win32) text += "#arch=win32\n";
    if (registry.arch == quarnel::RegistryArch::Win64) text += "#arch=win64\n";
    for (const quarnel::RegistryKey& key : registry.keys) {
        text += "\n[" + Escaped(key.path, ']') + "] 1700000000\n";
        for (const quarnel::RegistryValue& value : key.values) {
            text += value.name.empty() ? "@" : "\"" + Escaped(value.name, '"') + "\"";
            switch (value.type) {
            case quarnel::RegistryValueType::String: text += "=\"" + Escaped(value.text, '"') + "\"\n"; break;
            case quarnel::RegistryValueType::ExpandString:
                text += "=str(2):\"" + Escaped(value.text, '"') + "\"\n";
                break;
            case quarnel::RegistryValueType::Dword: {
                char number[16];
                std::snprintf(number, sizeof number, "%08x", static_cast<unsigned>(value.number));
                text += std::string("=dword:") + number + "\n";
                break;
            }
            case quarnel::RegistryValueType::Other: text += "=hex:00\n"; break;
            }
        }
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const quarnel::WineRegistry registry = quarnel::ParseWineRegistry(text);
    if (!registry.recognised) FUZZ_CHECK(registry.keys.empty());
    for (const quarnel::RegistryKey& key : registry.keys) {
        FUZZ_CHECK(IsUtf8(key.path));
        for (const quarnel::RegistryValue& value : key.values) {
            FUZZ_CHECK(IsUtf8(value.name));
            FUZZ_CHECK(IsUtf8(value.text));
            FUZZ_CHECK(value.type != quarnel::RegistryValueType::Other || value.text.empty());
            FUZZ_CHECK(value.type == quarnel::RegistryValueType::Dword || value.number == 0);
        }
    }
    if (registry.recognised) FUZZ_CHECK(quarnel::ParseWineRegistry(Write(registry)) == registry);

    const quarnel::InstallDirLookup lookup = quarnel::FindInstallDir(registry);
    if (!lookup.installDir) return 0;
    const std::optional<quarnel::WindowsPath> path = quarnel::SplitWindowsPath(*lookup.installDir);
    if (!path) return 0;
    FUZZ_CHECK(path->drive >= 'a' && path->drive <= 'z');
    const std::string unix = quarnel::UnixPathInPrefix(
        "/p", *path, [](const std::string&) -> std::optional<std::string> { return "../drive_c"; });
    // Whatever the value says, it names a place on its drive.
    FUZZ_CHECK(unix == "/p/drive_c" || unix.rfind("/p/drive_c/", 0) == 0);
    return 0;
}
