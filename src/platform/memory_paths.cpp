// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/memory_paths.h"

#include <cstring>
#include <vector>

#include "base/paths.h"

namespace quarnel::memory {

std::string Canonical(const std::string& path, const std::string& currentFolder) {
    std::string rest = path;
    std::string drive = currentFolder.substr(0, 2);
    bool rooted = false;
    if (rest.size() >= 2 && rest[1] == ':') {
        drive = std::string(1, AsciiUpper(rest[0])) + ":";
        rest = rest.substr(2);
        rooted = true;  // "C:name" counts as "C:\name"; nothing here keeps a per-drive folder
    }
    if (!rest.empty() && IsSeparator(rest[0])) rooted = true;
    if (!rooted) rest = currentFolder.substr(2) + "\\" + rest;

    std::vector<std::string> parts;
    std::string part;
    auto flush = [&] {
        if (part != "." && part != "..") {
            while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.pop_back();
        }
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        part.clear();
    };
    for (char c : rest) {
        if (IsSeparator(c)) {
            flush();
        } else {
            part += c;
        }
    }
    flush();

    std::string result = drive;
    for (const std::string& p : parts) result += "\\" + p;
    if (parts.empty()) result += "\\";
    return result;
}

std::string KeyOf(const std::string& canonical) {
    std::string key = canonical;
    for (char& c : key) c = AsciiUpper(c);
    return key;
}

std::string ParentOf(const std::string& canonical) {
    const auto cut = canonical.find_last_of('\\');
    return canonical.substr(0, cut == 2 ? 3 : cut);
}

std::string NameOf(const std::string& canonical) { return canonical.substr(canonical.find_last_of('\\') + 1); }

bool IsValidName(const std::string& name) {
    for (unsigned char c : name) {
        if (c < 0x20 || std::strchr("<>:\"|?*", c) != nullptr) return false;
    }
    return true;
}

}  // namespace quarnel::memory
