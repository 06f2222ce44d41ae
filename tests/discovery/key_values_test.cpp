// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The KeyValues reader on text: Steam's two libraryfolders.vdf forms, the
// escapes and what damaged or hostile text makes of it.
#include "discovery/key_values.h"

#include <gtest/gtest.h>

#include <string>

namespace quarnel {
namespace {

// A tree in one line: key=value, key{...}, pairs separated by ";".
std::string Dump(const KeyValue& block) {
    std::string text;
    for (const KeyValue& pair : block.children) {
        if (!text.empty()) text += ";";
        text += pair.key;
        text += pair.isBlock ? "{" + Dump(pair) + "}" : "=" + pair.value;
    }
    return text;
}

TEST(KeyValues, ReadsWhatSteamAndDamagedFilesHold) {
    const struct {
        const char* what;
        const char* text;
        const char* tree;
    } cases[] = {
        {"current libraryfolders form",
         "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"/home/deck/.local/share/Steam\"\n"
         "\t\t\"apps\"\n\t\t{\n\t\t\t\"17480\"\t\t\"7920617264\"\n\t\t}\n\t}\n}\n",
         "libraryfolders{0{path=/home/deck/.local/share/Steam;apps{17480=7920617264}}}"},
        {"old libraryfolders form",
         "\"LibraryFolders\"\r\n{\r\n\t\"TimeNextStatsReport\"\t\t\"1617384000\"\r\n"
         "\t\"1\"\t\t\"/mnt/games/SteamLibrary\"\r\n}\r\n",
         "LibraryFolders{TimeNextStatsReport=1617384000;1=/mnt/games/SteamLibrary}"},
        {"escapes", R"("k" "C:\\Games\\\"RA3\"\n\t\q")", "k=C:\\Games\\\"RA3\"\n\t\\q"},
        {"comments and bare words", "// head\nroot { k v // tail\n n \"\" }", "root{k=v;n=}"},
        {"a condition after a pair", "\"k\" \"v\" [$WIN32]\n\"l\" \"w\"", "k=v;l=w"},
        {"a quote left open", "\"k\" \"v", "k=v"},
        {"a block left open", "a { b { c d", "a{b{c=d}}"},
        {"a stray close", "} a b } c d", "a=b;c=d"},
        {"a key without its value before a close", "a { b } c d", "a{};c=d"},
        {"a block without a key", "{ a b }", "{a=b}"},
        {"nothing", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Dump(ParseKeyValues(c.text)), c.tree) << c.what;
    }
}

TEST(KeyValues, KeysMatchIgnoringCaseAndTheFirstOneWins) {
    const KeyValue file = ParseKeyValues("AppState { InstallDir first installdir second Sub { x y } }");
    const KeyValue* state = file.Find("appstate");
    ASSERT_NE(state, nullptr);
    ASSERT_NE(state->FindValue("INSTALLDIR"), nullptr);
    EXPECT_EQ(*state->FindValue("INSTALLDIR"), "first");
    EXPECT_EQ(state->FindValue("sub"), nullptr);  // a block is no value
    EXPECT_NE(state->Find("sub"), nullptr);
    EXPECT_EQ(state->Find("missing"), nullptr);
}

TEST(KeyValues, BlocksBeyondTheDepthLimitAreReadPastAndWhatFollowsStaysInPlace) {
    // k0 { k1 { ... k39 { deep value } after39 v ... } after1 v } after0 v
    const int depth = kMaxKeyValuesDepth + 8;
    std::string text;
    for (int i = 0; i < depth; ++i) text += "k" + std::to_string(i) + " { ";
    text += "deep value ";
    for (int i = depth - 1; i >= 0; --i) text += "} after" + std::to_string(i) + " v ";

    // The deepest block kept holds only the pair that follows the first
    // dropped block.
    std::string expected = "after" + std::to_string(kMaxKeyValuesDepth) + "=v";
    for (int i = kMaxKeyValuesDepth - 1; i >= 0; --i) {
        expected = "k" + std::to_string(i) + "{" + expected + "};after" + std::to_string(i) + "=v";
    }
    EXPECT_EQ(Dump(ParseKeyValues(text)), expected);
}

TEST(KeyValues, ExtremeNestingNeitherRecursesNorKeepsIt) {
    const std::string opens(1 << 20, '{');
    const KeyValue file = ParseKeyValues(opens + "a b");
    int kept = 0;
    for (const KeyValue* block = &file; !block->children.empty(); block = &block->children.front()) ++kept;
    EXPECT_EQ(kept, kMaxKeyValuesDepth);
}

}  // namespace
}  // namespace quarnel
