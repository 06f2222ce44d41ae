// SPDX-FileCopyrightText: The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "discovery/yaml.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "discovery/utf8_text.h"

namespace quarnel {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimStart(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    return text;
}

std::string_view TrimEnd(std::string_view text) {
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool IsEmptyLine(std::string_view line) { return TrimStart(line).empty(); }

// Where a comment starts: a "#" at the start or after white space.
std::string_view BeforeComment(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '#' && (i == 0 || IsBlank(text[i - 1]))) return text.substr(0, i);
    }
    return text;
}

bool IsSequenceItem(std::string_view rest) { return rest == "-" || (rest.size() > 1 && rest[0] == '-' && IsBlank(rest[1])); }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The character a double-quoted scalar's escape stands for; nothing for an
// escape YAML does not have. `at` is behind the backslash and moves past the
// escape when it is one.
std::optional<std::uint32_t> Escape(std::string_view line, std::size_t& at) {
    static constexpr std::pair<char, std::uint32_t> kSingle[] = {
        {'0', 0},     {'a', 7},      {'b', 8},      {'t', 9},       {'\t', 9},      {'n', 10},  {'v', 11},
        {'f', 12},    {'r', 13},     {'e', 27},     {' ', 32},      {'"', 34},      {'/', 47},  {'\\', 92},
        {'N', 0x85},  {'_', 0xA0},   {'L', 0x2028}, {'P', 0x2029},
    };
    const char e = line[at];
    for (const auto& [letter, character] : kSingle) {
        if (e == letter) {
            ++at;
            return character;
        }
    }
    const std::size_t digits = e == 'x' ? 2 : e == 'u' ? 4 : e == 'U' ? 8 : 0;
    if (digits == 0 || line.size() - at - 1 < digits) return std::nullopt;
    std::uint32_t character = 0;
    for (std::size_t i = 1; i <= digits; ++i) {
        const int digit = HexDigit(line[at + i]);
        if (digit < 0) return std::nullopt;
        character = character << 4 | static_cast<std::uint32_t>(digit);
    }
    at += digits + 1;
    return character;
}

class Parser {
public:
    explicit Parser(std::string_view text) {
        if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        for (std::size_t start = 0; start < text.size();) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            std::string_view line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            lines_.push_back(line);
            start = end + 1;
        }
    }

    YamlNode Document() {
        struct Open {
            YamlNode node;
            std::size_t indent;
        };
        std::vector<Open> open;
        open.push_back({YamlNode{.key = {}, .isMapping = true, .value = {}, .children = {}}, 0});
        bool rootIndentKnown = false;
        bool pending = false;  // the innermost mapping's last key has no value yet
        constexpr std::size_t kNothing = std::string_view::npos;
        std::size_t readPastBelow = kNothing;  // lines indented deeper than this are read past
        const auto close = [&open] {
            YamlNode done = std::move(open.back().node);
            open.pop_back();
            open.back().node.children.push_back(std::move(done));
        };

        while (next_ < lines_.size()) {
            const std::string_view line = lines_[next_++];
            const std::size_t indent = std::min(line.find_first_not_of(' '), line.size());
            const std::string_view rest = line.substr(indent);
            if (IsEmptyLine(rest) || rest.front() == '#') continue;
            if (indent == 0 && (rest.starts_with("---") || rest.starts_with("..."))) continue;
            if (readPastBelow != kNothing && indent > readPastBelow) continue;
            readPastBelow = kNothing;

            while (open.size() > 1 && indent < open.back().indent) {
                close();
                pending = false;
            }
            Open& top = open.back();
            if (!rootIndentKnown) {
                top.indent = indent;
                rootIndentKnown = true;
            }
            const bool keyLine = SplitKey(rest).has_value();
            if (indent > top.indent && pending && keyLine && open.size() <= kMaxYamlDepth) {
                // The key before opens a mapping, whose first key this is.
                YamlNode node = std::move(top.node.children.back());
                top.node.children.pop_back();
                node.isMapping = true;
                open.push_back({std::move(node), indent});
            } else if (indent > top.indent && pending && !keyLine && !IsSequenceItem(rest)) {
                // The value of the key before starts on this line.
                pending = false;
                if (!Value(rest, top.indent, top.node.children.back().value)) readPastBelow = top.indent;
                continue;
            } else if (indent != top.indent || rest.front() == '\t' || !keyLine) {
                // A sequence, a tab, a line that is no key, or one indented as
                // no mapping is: read past with what lies below it.
                pending = false;
                readPastBelow = std::min(indent, top.indent);
                continue;
            }
            const auto [key, valuePart] = *SplitKey(rest);
            YamlNode& node = open.back().node.children.emplace_back();
            node.key = key;
            pending = valuePart.empty() || valuePart.front() == '#';
            if (!pending && !Value(valuePart, indent, node.value)) readPastBelow = indent;
        }
        while (open.size() > 1) close();
        return std::move(open.front().node);
    }

private:
    // "key: value" or "key:" as the key and what follows the colon, without
    // the white space around it; the key may be quoted.
    std::optional<std::pair<std::string, std::string_view>> SplitKey(std::string_view rest) {
        std::string key;
        std::size_t colon = 0;
        if (rest.front() == '"' || rest.front() == '\'') {
            std::size_t at = 1;
            std::optional<std::string> quoted = QuotedOnLine(rest, at);
            if (!quoted) return std::nullopt;
            key = std::move(*quoted);
            colon = at;
            while (colon < rest.size() && IsBlank(rest[colon])) ++colon;
            if (colon >= rest.size() || rest[colon] != ':') return std::nullopt;
        } else {
            if (std::string_view("-?:,[]{}#&*!|>%@`").find(rest.front()) != std::string_view::npos) return std::nullopt;
            const std::string_view text = BeforeComment(rest);
            for (colon = 0; colon < text.size(); ++colon) {
                if (text[colon] == ':' && (colon + 1 == text.size() || IsBlank(text[colon + 1]))) break;
            }
            if (colon >= text.size()) return std::nullopt;
            key = TrimEnd(text.substr(0, colon));
        }
        if (colon + 1 < rest.size() && !IsBlank(rest[colon + 1])) return std::nullopt;
        return std::pair{std::move(key), TrimEnd(TrimStart(rest.substr(colon + 1)))};
    }

    // A quoted scalar that closes on the line, from behind its opening quote
    // to behind its closing one.
    static std::optional<std::string> QuotedOnLine(std::string_view line, std::size_t& at) {
        const char quote = line[at - 1];
        std::string text;
        while (at < line.size()) {
            const char c = line[at++];
            if (c == quote && quote == '\'' && at < line.size() && line[at] == '\'') {
                text += '\'';
                ++at;
            } else if (c == quote) {
                return text;
            } else if (c == '\\' && quote == '"' && at < line.size()) {
                const std::optional<std::uint32_t> character = Escape(line, at);
                if (!character) return std::nullopt;
                AppendCharacter(text, *character);
            } else {
                text += c;
            }
        }
        return std::nullopt;
    }

    // The scalar that starts with `first` and goes on over the lines indented
    // deeper than `keyIndent`; false for what is read past.
    bool Value(std::string_view first, std::size_t keyIndent, std::string& value) {
        if (first.front() == '"' || first.front() == '\'') return Quoted(first, value);
        if (std::string_view("|>[{&*!%@`").find(first.front()) != std::string_view::npos) return false;
        std::string text(TrimEnd(BeforeComment(first)));
        std::size_t breaks = 0;
        bool commented = BeforeComment(first).size() != first.size();  // a comment ends the scalar
        while (!commented && next_ < lines_.size()) {
            const std::string_view line = lines_[next_];
            const std::size_t indent = line.find_first_not_of(' ');
            if (IsEmptyLine(line)) {
                ++breaks;
                ++next_;
                continue;
            }
            if (indent <= keyIndent || line[indent] == '#') break;
            text += breaks == 0 ? std::string(" ") : std::string(breaks, '\n');
            breaks = 0;
            const std::string_view part = TrimEnd(TrimStart(line));
            text += TrimEnd(BeforeComment(part));
            commented = BeforeComment(part).size() != part.size();
            ++next_;
        }
        if (text == "~" || text == "null" || text == "Null" || text == "NULL") text.clear();
        value = std::move(text);
        return true;
    }

    // A quoted scalar over as many lines as it takes, folded as YAML folds
    // them: a line break between two lines is a space, each empty line
    // between them a line break, and the white space around a break goes; in
    // double quotes, a backslash at the end of a line joins the lines.
    bool Quoted(std::string_view first, std::string& value) {
        const char quote = first.front();
        std::string text;
        std::size_t literalBlanks = 0;  // at the end of `text`, which a line break takes away
        std::string_view line = first;
        std::size_t at = 1;
        while (true) {
            bool joined = false;
            while (at < line.size()) {
                const char c = line[at++];
                if (c == quote && quote == '\'' && at < line.size() && line[at] == '\'') {
                    text += '\'';
                    ++at;
                    literalBlanks = 0;
                } else if (c == quote) {
                    if (!TrimStart(line.substr(at)).empty() && TrimStart(line.substr(at)).front() != '#') return false;
                    value = std::move(text);
                    return true;
                } else if (c == '\\' && quote == '"' && at == line.size()) {
                    joined = true;
                } else if (c == '\\' && quote == '"') {
                    const std::optional<std::uint32_t> character = Escape(line, at);
                    AppendCharacter(text, character.value_or('\\'));
                    literalBlanks = 0;
                } else {
                    text += c;
                    literalBlanks = IsBlank(c) ? literalBlanks + 1 : 0;
                }
            }
            std::size_t breaks = 0;
            while (next_ < lines_.size() && IsEmptyLine(lines_[next_])) {
                ++breaks;
                ++next_;
            }
            if (next_ >= lines_.size()) return false;
            if (!joined) {
                text.resize(text.size() - literalBlanks);
                text += breaks == 0 ? std::string(" ") : std::string(breaks, '\n');
            } else {
                text += std::string(breaks, '\n');
            }
            literalBlanks = 0;
            line = TrimStart(lines_[next_++]);
            at = 0;
        }
    }

    std::vector<std::string_view> lines_;
    std::size_t next_ = 0;
};

}  // namespace

const YamlNode* YamlNode::Find(std::string_view name) const {
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        if (child->key == name) return &*child;
    }
    return nullptr;
}

YamlNode ParseYaml(std::string_view text) {
    const std::string valid = ValidUtf8(text);
    return Parser(valid).Document();
}

}  // namespace quarnel
