// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The YAML reader on text: the mappings and scalars PyYAML writes for Lutris
// and Bottles, folded as PyYAML folds long lines, and what it reads past.
#include "discovery/yaml.h"

#include <gtest/gtest.h>

#include <string>

namespace quarnel {
namespace {

// A mapping in one line: key=value, key{...}, keys separated by ";".
std::string Dump(const YamlNode& mapping) {
    std::string text;
    for (const YamlNode& node : mapping.children) {
        if (!text.empty()) text += ";";
        text += node.key;
        text += node.isMapping ? "{" + Dump(node) + "}" : "=" + node.value;
    }
    return text;
}

TEST(Yaml, ReadsTheMappingsAndScalarsPyYamlWrites) {
    std::string deep;
    for (int depth = 0; depth <= kMaxYamlDepth; ++depth) deep += std::string(2 * depth, ' ') + "k:\n";
    deep += std::string(2 * (kMaxYamlDepth + 1), ' ') + "v: 1\nafter: 2\n";
    std::string deepTree = "k{";
    for (int depth = 1; depth < kMaxYamlDepth; ++depth) deepTree += "k{";
    deepTree += "k=" + std::string(kMaxYamlDepth, '}') + ";after=2";

    const struct {
        const char* what;
        std::string text;
        std::string tree;
    } cases[] = {
        {"a Lutris game file",
         "game:\n  arch: win64\n  exe: /home/deck/Games/ea-app/drive_c/Program Files/Electronic Arts/EA Desktop/EA\n"
         "    Desktop/EALauncher.exe\n  prefix: /home/deck/Games/ea-app\ngame_slug: ea-app\nrequires: null\n"
         "script:\n  files:\n  - setup: N/A\n    extra: x\n  game:\n    prefix: $GAMEDIR\n  installer:\n  - task:\n"
         "      name: create_prefix\n      prefix: $GAMEDIR\nsystem: {}\nwine:\n  version: lutris-7.2\n",
         "game{arch=win64;exe=/home/deck/Games/ea-app/drive_c/Program Files/Electronic Arts/EA Desktop/EA "
         "Desktop/EALauncher.exe;prefix=/home/deck/Games/ea-app};game_slug=ea-app;requires=;"
         "script{files=;game{prefix=$GAMEDIR};installer=};system=;wine{version=lutris-7.2}"},
        {"double quotes with PyYAML's escapes and folds",
         "prefix: \"/home/deck/Games/Alarmstufe Rot 3 \\xC9dition \\u20AC \\U0001F600 \\\"q\\\" \\\\\"\n"
         "exe: \"/home/deck/Games/Alarmstufe Rot 3/drive_c/Program Files/Electronic\\\n"
         "  \\ Arts/RA3.exe\"\nwrapped: \"one\n  two\n\n  three  \"\n",
         "prefix=/home/deck/Games/Alarmstufe Rot 3 \xC3\x89" "dition \xE2\x82\xAC \xF0\x9F\x98\x80 \"q\" \\;"
         "exe=/home/deck/Games/Alarmstufe Rot 3/drive_c/Program Files/Electronic Arts/RA3.exe;wrapped=one two\nthree  "},
        {"long values as PyYAML 6 folds them",
         "game:\n  p3: 'it''s ~ a ''quoted'' path: with colon  and  double  spaces and a very long\n"
         "    tail to fold over the line'\n"
         "  prefix: \"/run/media/deck/SD Card/Games/Command and Conquer Red Alert 3 Ultimate\\\n"
         "    \\ Collection \\xC9dition\"\n",
         "game{p3=it's ~ a 'quoted' path: with colon  and  double  spaces and a very long tail to fold over the line;"
         "prefix=/run/media/deck/SD Card/Games/Command and Conquer Red Alert 3 Ultimate Collection \xC3\x89" "dition}"},
        {"single quotes and their folds", "a: 'it''s # no comment'\nb: 'one\n  two'\nc: '~'\n",
         "a=it's # no comment;b=one two;c=~"},
        {"nulls and comments", "# head\na: ~\nb:\nc: NULL # gone\nd: 'x' # gone\ne: x#kept\n", "a=;b=;c=;d=x;e=x#kept"},
        {"a value on the line below", "a:\n  /mnt/games\n  /ra3\nb: 1\n", "a=/mnt/games /ra3;b=1"},
        {"quoted keys", "\"a b\": 1\n'c:d': 2\n", "a b=1;c:d=2"},
        {"Windows line ends and a byte order mark", "\xEF\xBB\xBFgame:\r\n  prefix: /p\r\n", "game{prefix=/p}"},
        {"block scalars, flows, anchors, aliases and tags read past",
         "a: |\n  text\n  more: x\nb: [1,\n  2]\nc: &id001\n  k: v\nd: *id001\ne: !!str x\nf: ok\n",
         "a=;b=;c=;d=;e=;f=ok"},
        {"an indented sequence", "a:\n  - x\n  - y: z\nb: 1\n", "a=;b=1"},
        {"lines no key is on, with what lies below them",
         "a: 1\njust text\n  b: 2\n\tc: 3\nd: 4\n  e: 5\nf:\n    g: 6\n  h: 7\ni: 8\n", "a=1;d=4 e: 5;f{g=6};i=8"},
        {"a quote left open", "a: \"open\nb: 1\n", "a="},
        {"text after the closing quote", "a: \"x\" y\nb: 1\n", "a=;b=1"},
        {"documents' marks", "---\na: 1\n...\n", "a=1"},
        {"bytes that are no UTF-8", "a: \xFF\n", "a=\xEF\xBF\xBD"},
        {"mappings past the depth limit", deep, deepTree},
        {"a sequence, not a mapping", "- a\n- b\n", ""},
        {"nothing", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Dump(ParseYaml(c.text)), c.tree) << c.what;
    }
}

TEST(Yaml, FindTakesTheLastKeyOfThatNameAsPyYamlDoes) {
    const YamlNode file = ParseYaml("Path: /first\nname: x\nPath: /last\npath: /other\n");
    ASSERT_NE(file.Find("Path"), nullptr);
    EXPECT_EQ(file.Find("Path")->value, "/last");
    EXPECT_EQ(file.Find("PATH"), nullptr);
}

}  // namespace
}  // namespace quarnel
