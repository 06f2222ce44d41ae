// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// Wine's system.reg on text: the game's key in each kind of prefix, the
// string escapes, and the lines that are not values.
#include "discovery/wine_registry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "discovery/prefix_paths.h"

namespace quarnel {
namespace {

const std::string kHead = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n";

std::string WithCrlf(std::string text) {
    for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2) text.insert(at, "\r");
    return text;
}

std::string Registry(const std::string& arch, const std::string& body) {
    return kHead + (arch.empty() ? "" : "#arch=" + arch + "\n") + "\n" + body;
}

TEST(FindInstallDir, TheGamesKeyOfThePrefixsArchitecture) {
    const std::string wow = "[Software\\\\Wow6432Node\\\\Electronic Arts\\\\Electronic Arts\\\\Red Alert 3] 1700000000\n";
    const std::string doubled =
        "[Software\\\\Wow6432Node\\\\Wow6432Node\\\\Electronic Arts\\\\Electronic Arts\\\\Red Alert 3] 1700000000\n";
    const std::string plain = "[Software\\\\Electronic Arts\\\\Electronic Arts\\\\Red Alert 3] 1700000000\n";
    const std::string value = "#time=1d9f0e2a4b6c8d0\n\"Install Dir\"=\"C:\\\\Games\\\\RA3\\\\\"\n\n";
    const struct {
        const char* what;
        std::string text;
        bool keyFound;
        std::optional<std::string> installDir;
    } cases[] = {
        {"64-bit", Registry("win64", wow + value), true, "C:\\Games\\RA3\\"},
        {"64-bit, doubled Wow6432Node", Registry("win64", doubled + value), true, "C:\\Games\\RA3\\"},
        {"64-bit, the first key without the value", Registry("win64", wow + "\n" + doubled + value), true,
         "C:\\Games\\RA3\\"},
        {"32-bit", Registry("win32", plain + value), true, "C:\\Games\\RA3\\"},
        {"64-bit prefix, key of a 32-bit one", Registry("win64", plain + value), false, std::nullopt},
        {"32-bit prefix, key of a 64-bit one", Registry("win32", wow + value), false, std::nullopt},
        {"no #arch line: every key", Registry("", doubled + value), true, "C:\\Games\\RA3\\"},
        {"key in another case",
         Registry("win64", "[SOFTWARE\\\\wow6432node\\\\ELECTRONIC ARTS\\\\electronic arts\\\\red alert 3] 1\n" +
                               value),
         true, "C:\\Games\\RA3\\"},
        {"value name in another case", Registry("win32", plain + "\"install dir\"=\"D:\\\\RA3\"\n"), true, "D:\\RA3"},
        {"expandable string", Registry("win32", plain + "\"Install Dir\"=str(2):\"C:\\\\RA3\\\\\"\n"), true,
         "C:\\RA3\\"},
        {"value missing", Registry("win64", wow + "\"Language\"=\"english\"\n"), true, std::nullopt},
        {"value of another type", Registry("win32", plain + "\"Install Dir\"=dword:00000001\n"), true, std::nullopt},
        {"a key named like it but longer",
         Registry("win32", "[Software\\\\Electronic Arts\\\\Electronic Arts\\\\Red Alert 3\\\\ergc] 1\n" + value), false,
         std::nullopt},
        {"CRLF line ends", WithCrlf(Registry("win64", wow + value)), true, "C:\\Games\\RA3\\"},
        {"no registry header", "REGEDIT4\n\n" + wow + value, false, std::nullopt},
    };
    for (const auto& c : cases) {
        const InstallDirLookup lookup = FindInstallDir(ParseWineRegistry(c.text));
        EXPECT_EQ(lookup.keyFound, c.keyFound) << c.what;
        EXPECT_EQ(lookup.installDir, c.installDir) << c.what;
    }
}

// UserDataLeafName and UseLocalUserMaps come from the key that holds
// "Install Dir", or, where none does, from the first key there is.
TEST(FindInstallDir, TheUserMapsValuesOfTheSameKey) {
    const std::string wow = "[Software\\\\Wow6432Node\\\\Electronic Arts\\\\Electronic Arts\\\\Red Alert 3] 1\n";
    const std::string doubled =
        "[Software\\\\Wow6432Node\\\\Wow6432Node\\\\Electronic Arts\\\\Electronic Arts\\\\Red Alert 3] 1\n";
    const std::string installDir = "\"Install Dir\"=\"C:\\\\RA3\\\\\"\n";
    const InstallDirLookup second = FindInstallDir(ParseWineRegistry(Registry(
        "win64", wow + "\"UseLocalUserMaps\"=dword:00000000\n\n" + doubled + installDir +
                     "\"UserDataLeafName\"=\"RA3 Uprising\"\n\"UseLocalUserMaps\"=dword:00000001\n"
                     "\"UseLocalUserMap\"=dword:00000000\n")));
    EXPECT_EQ(second.userDataLeafName.type, MachineValue::Type::Text);
    EXPECT_EQ(second.userDataLeafName.text, "RA3 Uprising");
    EXPECT_EQ(second.useLocalUserMaps.type, MachineValue::Type::Number);
    EXPECT_EQ(second.useLocalUserMaps.number, 1u);
    EXPECT_EQ(second.useLocalUserMap.type, MachineValue::Type::Number);
    EXPECT_EQ(second.useLocalUserMap.number, 0u);

    const InstallDirLookup first = FindInstallDir(
        ParseWineRegistry(Registry("win64", wow + "\"UserDataLeafName\"=hex:00\n\n" + doubled)));
    EXPECT_FALSE(first.installDir);
    EXPECT_EQ(first.userDataLeafName.type, MachineValue::Type::Other);
    EXPECT_EQ(first.useLocalUserMaps.type, MachineValue::Type::Missing);

    EXPECT_EQ(FindInstallDir(ParseWineRegistry(Registry("win64", ""))).userDataLeafName.type,
              MachineValue::Type::Missing);
}

TEST(WineRegistry, StringEscapesGiveUtf8) {
    const struct {
        const char* what;
        const char* escaped;
        std::string text;
    } cases[] = {
        {"backslash and quote", R"(C:\\Games\\\"RA3\"\\)", "C:\\Games\\\"RA3\"\\"},
        {"unit above 127", R"(C:\\Spiele\\Alarmstufe Rot 3 \x00e9dition)", "C:\\Spiele\\Alarmstufe Rot 3 \xC3\xA9" "dition"},
        {"short unit before a non-digit", R"(\xe9-)", "\xC3\xA9-"},
        {"four digits at most", R"(\x00e90)", "\xC3\xA9" "0"},
        {"CJK", R"(C:\\\x30b2\x30fc\x30e0)", "C:\\\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0"},
        {"surrogate pair", R"(\xd83c\xdfae)", "\xF0\x9F\x8E\xAE"},
        {"high surrogate alone", R"(\xd83cx)", "\xEF\xBF\xBDx"},
        {"low surrogate alone", R"(a\xdfae)", "a\xEF\xBF\xBD"},
        {"high surrogate at the end", R"(\xd83c)", "\xEF\xBF\xBD"},
        {"C and octal escapes", R"(a\tb\nc\033\1)", "a\tb\nc\x1B\x01"},
        {"\\x without digits", R"(\xg)", "xg"},
        {"raw UTF-8", "caf\xC3\xA9", "caf\xC3\xA9"},
        {"bytes that are not UTF-8", "a\xFF\xC3(", "a\xEF\xBF\xBD\xEF\xBF\xBD("},
        {"overlong form", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        const WineRegistry registry =
            ParseWineRegistry(kHead + "[Key] 1\n\"v\"=\"" + std::string(c.escaped) + "\"\n");
        ASSERT_EQ(registry.keys.size(), 1u) << c.what;
        ASSERT_EQ(registry.keys[0].values.size(), 1u) << c.what;
        EXPECT_EQ(registry.keys[0].values[0].text, c.text) << c.what;
    }
}

TEST(WineRegistry, KeysValuesAndTheLinesBetweenThem) {
    const WineRegistry registry = ParseWineRegistry(kHead +
                                                    "#arch=win32\n"
                                                    "\"Orphan\"=\"before any key\"\n"
                                                    "\n"
                                                    "[A\\\\B\\] \\x00e9] 1700000000\n"
                                                    "#time=1d9f0e2a4b6c8d0\n"
                                                    "@=\"default\"\n"
                                                    "\"Data\"=hex:01,02,03,\\\n"
                                                    "  \"Fake\"=\"continued\"\n"
                                                    "\"Broken\"=\"no closing quote\n"
                                                    "\"Count\"=dword:0000002a\n"
                                                    "\"Name=\\\"q\\\"\"=\"x\"\n"
                                                    "#arch=win64\n"
                                                    "[C] 1\n");
    EXPECT_TRUE(registry.recognised);
    EXPECT_EQ(registry.arch, RegistryArch::Win32);  // the header's, not a later line's
    ASSERT_EQ(registry.keys.size(), 2u);
    EXPECT_EQ(registry.keys[0].path, "A\\B] \xC3\xA9");
    EXPECT_EQ(registry.keys[1].path, "C");
    EXPECT_EQ(registry.keys[0].values,
              (std::vector<RegistryValue>{{"", RegistryValueType::String, "default"},
                                          {"Data", RegistryValueType::Other, ""},
                                          {"Count", RegistryValueType::Dword, "", 42},
                                          {"Name=\"q\"", RegistryValueType::String, "x"}}));
    EXPECT_NE(registry.FindKey("a\\b] \xC3\xA9"), nullptr);
    EXPECT_EQ(registry.FindKey("A\\B"), nullptr);
}

// Numbers as Wine writes them and as a hand-made .reg file may; anything
// else after "dword:" is no number Windows would read.
TEST(WineRegistry, DwordsAreReadOnlyWhenTheyAreOneToEightHexDigits) {
    const struct {
        const char* data;
        RegistryValueType type;
        std::uint32_t number;
    } cases[] = {
        {"dword:00000000", RegistryValueType::Dword, 0},
        {"dword:00000001", RegistryValueType::Dword, 1},
        {"dword:ffffffff", RegistryValueType::Dword, 0xFFFFFFFF},
        {"dword:DEADBEEF", RegistryValueType::Dword, 0xDEADBEEF},
        {"dword:1", RegistryValueType::Dword, 1},
        {"dword:", RegistryValueType::Other, 0},
        {"dword:100000000", RegistryValueType::Other, 0},
        {"dword:0000000g", RegistryValueType::Other, 0},
        {"dword: 1", RegistryValueType::Other, 0},
        {"dword:-1", RegistryValueType::Other, 0},
        {"DWORD:00000001", RegistryValueType::Other, 0},
        {"hex(4):01,00,00,00", RegistryValueType::Other, 0},
    };
    for (const auto& c : cases) {
        const WineRegistry registry = ParseWineRegistry(kHead + "[K] 1\n\"UseLocalUserMaps\"=" + c.data + "\n");
        ASSERT_EQ(registry.keys.size(), 1u);
        ASSERT_EQ(registry.keys[0].values.size(), 1u) << c.data;
        EXPECT_EQ(registry.keys[0].values[0].type, c.type) << c.data;
        EXPECT_EQ(registry.keys[0].values[0].number, c.number) << c.data;
    }
}

}  // namespace
}  // namespace quarnel
