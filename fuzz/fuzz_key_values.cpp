// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
// The KeyValues reader on arbitrary bytes: it must come back, keep no block
// deeper than its limit, and read its own writing of the tree back as the
// same tree. What the search takes from Steam's files must stay inside
// steamapps/common.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "discovery/key_values.h"
#include "discovery/steam_files.h"
#include "fuzz_check.h"

namespace {

std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '\\' || c == '"') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

void Write(const quarnel::KeyValue& block, std::string& text) {
    for (const quarnel::KeyValue& pair : block.children) {
        text += Quoted(pair.key);
        if (pair.isBlock) {
            text += " {\n";
            Write(pair, text);
            text += "}\n";
        } else {
            text += " " + Quoted(pair.value) + "\n";
        }
    }
}

int Depth(const quarnel::KeyValue& root) {
    int deepest = 0;
    std::vector<std::pair<const quarnel::KeyValue*, int>> open = {{&root, 0}};
    while (!open.empty()) {
        const auto [block, depth] = open.back();
        open.pop_back();
        deepest = std::max(deepest, depth);
        for (const quarnel::KeyValue& child : block->children) {
            FUZZ_CHECK(child.isBlock || child.children.empty());
            if (child.isBlock) open.push_back({&child, depth + 1});
        }
    }
    return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const quarnel::KeyValue file = quarnel::ParseKeyValues(text);
    FUZZ_CHECK(Depth(file) <= quarnel::kMaxKeyValuesDepth);

    std::string written;
    Write(file, written);
    FUZZ_CHECK(quarnel::ParseKeyValues(written) == file);

    for (const std::string& path : quarnel::SteamLibraryPaths(text)) FUZZ_CHECK(!path.empty());
    const std::string dir = quarnel::SteamInstallDir(text);
    FUZZ_CHECK(!dir.empty() && dir != "." && dir != ".." && dir.find_first_of("/\\") == std::string::npos);
    return 0;
}
