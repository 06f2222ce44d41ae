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

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
// Calls `each` with every code point.
template <typename Each>
bool ForEachCodePoint(std::string_view text, Each each) {
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
        const std::uint8_t lead = byte(at);
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                            : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
        if (length == 0 || text.size() - at < length) return false;
        std::uint32_t c = length == 1 ? lead : lead & (0x7Fu >> length);
        for (std::size_t i = 1; i < length; ++i) {
            if ((byte(at + i) & 0xC0) != 0x80) return false;
            c = c << 6 | (byte(at + i) & 0x3Fu);
        }
        const std::uint32_t min = length == 1 ? 0 : length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        each(c);
        at += length;
    }
    return true;
}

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
        FUZZ_CHECK(ForEachCodePoint(key.path, [](std::uint32_t) {}));
        for (const quarnel::RegistryValue& value : key.values) {
            FUZZ_CHECK(ForEachCodePoint(value.name, [](std::uint32_t) {}));
            FUZZ_CHECK(ForEachCodePoint(value.text, [](std::uint32_t) {}));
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
