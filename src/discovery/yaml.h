// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The part of YAML that Lutris's game files and Bottles' placeholder.yml are
// made of, block mappings as PyYAML writes them:
//
//   game:
//     exe: /home/deck/Games/ea-app/drive_c/Program Files/Electronic Arts/EA Desktop/EA
//       Desktop/EALauncher.exe
//     prefix: "/home/deck/Games/Alarmstufe Rot 3 \xC9dition"
//   name: EA app
//
// Keys hold mappings or scalars: plain, 'single-' or "double-quoted" (with
// YAML's escapes), over several lines where PyYAML folds a long one. A plain
// null (~, null, or nothing) reads as "". What else YAML has (sequences,
// flow collections, block scalars, anchors, aliases, tags) is read past:
// such a key holds "". So is what cannot be read: a line that is no key and
// the lines indented below it. The reader never fails, takes the text as
// UTF-8 (U+FFFD for each byte that starts no valid sequence), reads each
// line once, and reads past mappings deeper than kMaxYamlDepth.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarnel {

inline constexpr int kMaxYamlDepth = 32;

struct YamlNode {
    std::string key;
    bool isMapping = false;
    std::string value;               // a scalar's text
    std::vector<YamlNode> children;  // a mapping's keys, in file order; never none

    // The mapping's last key called `name`, the one PyYAML keeps, or nullptr.
    const YamlNode* Find(std::string_view name) const;

    bool operator==(const YamlNode&) const = default;
};

// The document's mapping, as a node without a key.
YamlNode ParseYaml(std::string_view text);

}  // namespace quarnel
