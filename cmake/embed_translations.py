#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
"""Turns the translations into a C++ source that the program carries.

    embed_translations.py --template quarnel.pot --output catalogs.cpp
                          [--function quarnel::i18n::EmbeddedCatalogs] PO...

The template lists the texts the program marks (xgettext over src/). Each PO
file (po/<code>.po, UTF-8) becomes one catalog of src/i18n/catalog.h. The
build fails, naming the file, the line and the text, on: a text of the
template that a PO file lacks, a fuzzy or empty translation, placeholders
that differ from the English (count, type, or order unless positional), a
plural without the language's number of forms, and a Plural-Forms header it
cannot check: the expression may hold only n, integers, C's operators and
parentheses. A translation of a text the program no longer uses is only
warned about. The output is written only when it changes, so that the build
compiles it again only then. See docs/languages.md.
"""
import argparse
import os
import re
import sys

MAX_PLURAL_FORMS = 6


def place(path, line=0):
    return f"{path}:{line}" if line else path


class Failure(Exception):
    """A fault that ends the reading of a file, at a place in it."""

    def __init__(self, path, line, message):
        super().__init__(f"{place(path, line)}: error: {message}")


# --- PO files -------------------------------------------------------------

class Entry:
    def __init__(self, line):
        self.line = line
        self.context = None
        self.msgid = None
        self.plural = None
        self.msgstr = {}
        self.flags = set()
        self.references = []


ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "a": "\a", "b": "\b", "f": "\f", "v": "\v",
           "\\": "\\", "\"": "\"", "?": "?", "'": "'"}


def unquote(text, path, number):
    """The value of one quoted PO string, its escapes resolved."""
    if len(text) < 2 or text[0] != '"' or text[-1] != '"':
        raise Failure(path, number, "expected a quoted string")
    body, out, i = text[1:-1], [], 0
    while i < len(body):
        c = body[i]
        if c == '"':
            raise Failure(path, number, "a quote inside a string must be written \\\"")
        if c != "\\":
            out.append(c)
            i += 1
            continue
        if i + 1 == len(body):
            raise Failure(path, number, "a string ends in a lone backslash")
        e = body[i + 1]
        if e in ESCAPES:
            out.append(ESCAPES[e])
            i += 2
        elif e in "01234567":
            digits = re.match(r"[0-7]{1,3}", body[i + 1:]).group()
            out.append(chr(int(digits, 8)))
            i += 1 + len(digits)
        else:
            raise Failure(path, number, f"unknown escape \\{e}")
    return "".join(out)


KEYWORD = re.compile(r'^(msgctxt|msgid_plural|msgid|msgstr(?:\[(\d+)\])?)\s+(".*")\s*$')


def read_po(path):
    """The entries of a PO or POT file, obsolete ones (#~) left out."""
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except UnicodeDecodeError as error:
        raise Failure(path, 0, f"is not UTF-8 ({error.reason} at byte {error.start})")
    entries, entry, field = [], None, None

    def close():
        nonlocal entry, field
        if entry is not None and entry.msgid is not None:
            if not entry.msgstr:
                raise Failure(path, entry.line, "msgid without msgstr")
            entries.append(entry)
        elif entry is not None and (entry.msgstr or entry.context is not None):
            raise Failure(path, entry.line, "an entry without msgid")
        entry, field = None, None

    for number, raw in enumerate(lines, 1):
        line = raw.strip()
        if not line:
            close()
            continue
        if line.startswith("#~"):
            continue
        if line.startswith("#"):
            if entry is not None and entry.msgid is not None:
                close()
            if entry is None:
                entry = Entry(number)
            if line.startswith("#,"):
                entry.flags.update(f.strip() for f in line[2:].split(",") if f.strip())
            elif line.startswith("#:"):
                entry.references.extend(line[2:].split())
            continue
        if line.startswith('"'):
            if field is None:
                raise Failure(path, number, "a string that continues no keyword")
            value = unquote(line, path, number)
            kind, index = field
            if kind == "msgstr":
                entry.msgstr[index] += value
            else:
                setattr(entry, kind, getattr(entry, kind) + value)
            continue
        m = KEYWORD.match(line)
        if not m:
            raise Failure(path, number, f"cannot read this line: {line[:40]}")
        keyword, index, value = m.group(1), m.group(2), unquote(m.group(3), path, number)
        if keyword in ("msgctxt", "msgid") and entry is not None and entry.msgid is not None:
            close()
        if entry is None:
            entry = Entry(number)
        if keyword == "msgctxt":
            entry.context, field = value, ("context", None)
        elif keyword == "msgid":
            entry.msgid, entry.line, field = value, number, ("msgid", None)
        elif keyword == "msgid_plural":
            entry.plural, field = value, ("plural", None)
        else:
            position = int(index) if index is not None else None
            if position in entry.msgstr:
                raise Failure(path, number, f"{keyword} appears twice")
            entry.msgstr[position] = value
            field = ("msgstr", position)
    close()
    return entries


def quoted(text):
    """A text as a PO file writes it, for messages."""
    escaped = text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n").replace("\t", "\\t")
    return f'"{escaped}"'


def header_fields(entry):
    fields = {}
    for line in entry.msgstr.get(None, "").split("\n"):
        name, colon, value = line.partition(":")
        if colon:
            fields[name.strip().lower()] = value.strip()
    return fields


# --- Placeholders -----------------------------------------------------------

PLACEHOLDER = re.compile(r"%(?:(%)|([sd])|([1-9][0-9]{0,2})\$([sd]))")


def placeholders(text):
    """[(argument index, type, as written)] in order, as base/text_format.h
    reads them. Raises ValueError for a '%' that starts no placeholder or for
    numbered and plain placeholders mixed."""
    found, next_index, i, kinds = [], 0, 0, set()
    while True:
        i = text.find("%", i)
        if i < 0:
            break
        m = PLACEHOLDER.match(text, i)
        if not m:
            raise ValueError(f"'{text[i:i + 2]}' is no placeholder (%s, %d, %1$s, %2$d or %%)")
        if m.group(2):
            found.append((next_index, m.group(2), m.group()))
            next_index += 1
            kinds.add("plain")
        elif m.group(3):
            found.append((int(m.group(3)) - 1, m.group(4), m.group()))
            kinds.add("numbered")
        i = m.end()
    if len(kinds) > 1:
        raise ValueError("numbered and plain placeholders are mixed")
    return found


def english_arguments(found):
    """The type of each argument of an English text, by index."""
    types = {}
    for index, kind, _ in found:
        types.setdefault(index, kind)
    return types


def compare_placeholders(english, translation):
    """A reason why a translation's placeholders do not fit the English, or None."""
    english_list = placeholders(english)
    theirs = placeholders(translation)
    written = ", ".join(p[2] for p in theirs) or "none"
    expected = ", ".join(p[2] for p in english_list) or "none"
    difference = f"placeholders {written} differ from the English {expected}"
    if not any("$" in p[2] for p in theirs):
        return None if [p[1] for p in theirs] == [p[1] for p in english_list] else difference
    types = english_arguments(english_list)
    used = {}
    for index, kind, _ in theirs:
        if types.get(index) != kind:
            return difference
        used[index] = kind
    return None if used.keys() == types.keys() else difference


# --- Plural-Forms -----------------------------------------------------------

TOKEN = re.compile(r"\s*(?:(\d+)|(n)|(\|\||&&|==|!=|<=|>=|[<>+\-*/%!?:()]))")
MASK = (1 << 64) - 1


class PluralExpression:
    """A Plural-Forms expression read as C reads it: n and integers, unsigned
    and 64 bits wide, gettext's own arithmetic. Division only by a number
    other than 0, so that no count can divide by zero."""

    BINARY = [["||"], ["&&"], ["==", "!="], ["<", ">", "<=", ">="], ["+", "-"], ["*", "/", "%"]]

    def __init__(self, text):
        self.text = text
        self.tokens = []
        position = 0
        while position < len(text):
            m = TOKEN.match(text, position)
            if not m:
                rest = text[position:].strip()
                if not rest:
                    break
                raise ValueError(f"'{rest[0]}' at column {len(text) - len(rest) + 1} is not n, a number, "
                                 "an operator or a parenthesis")
            self.tokens.append(m.group(1) or m.group(2) or m.group(3))
            position = m.end()
        self.at = 0
        self.tree = self.conditional()
        if self.at != len(self.tokens):
            raise ValueError(f"'{self.tokens[self.at]}' after a whole expression")

    def peek(self):
        return self.tokens[self.at] if self.at < len(self.tokens) else None

    def take(self, expected=None):
        token = self.peek()
        if token is None:
            raise ValueError("the expression ends too early")
        if expected is not None and token != expected:
            raise ValueError(f"expected '{expected}', found '{token}'")
        self.at += 1
        return token

    def conditional(self):
        condition = self.binary(0)
        if self.peek() != "?":
            return condition
        self.take("?")
        yes = self.conditional()
        self.take(":")
        return ("?", condition, yes, self.conditional())

    def binary(self, level):
        if level == len(self.BINARY):
            return self.unary()
        left = self.binary(level + 1)
        while self.peek() in self.BINARY[level]:
            operator = self.take()
            right = self.binary(level + 1)
            if operator in ("/", "%") and (right[0] != "int" or right[1] == 0):
                raise ValueError(f"'{operator}' must divide by a number other than 0")
            left = (operator, left, right)
        return left

    def unary(self):
        token = self.take()
        if token in ("!", "-"):
            return ("unary" + token, self.unary())
        if token == "(":
            inner = self.conditional()
            self.take(")")
            return inner
        if token == "n":
            return ("n",)
        if token.isdigit():
            value = int(token)
            if value > MASK:
                raise ValueError(f"{token} does not fit in 64 bits")
            return ("int", value)
        raise ValueError(f"unexpected '{token}'")

    def evaluate(self, n, node=None):
        node = self.tree if node is None else node
        kind = node[0]
        if kind == "n":
            return n & MASK
        if kind == "int":
            return node[1]
        if kind == "unary!":
            return int(not self.evaluate(n, node[1]))
        if kind == "unary-":
            return -self.evaluate(n, node[1]) & MASK
        if kind == "?":
            return self.evaluate(n, node[2] if self.evaluate(n, node[1]) else node[3])
        a = self.evaluate(n, node[1])
        if kind == "&&":
            return int(bool(a) and bool(self.evaluate(n, node[2])))
        if kind == "||":
            return int(bool(a) or bool(self.evaluate(n, node[2])))
        b = self.evaluate(n, node[2])
        return {
            "==": lambda: int(a == b), "!=": lambda: int(a != b), "<": lambda: int(a < b),
            ">": lambda: int(a > b), "<=": lambda: int(a <= b), ">=": lambda: int(a >= b),
            "+": lambda: (a + b) & MASK, "-": lambda: (a - b) & MASK, "*": lambda: (a * b) & MASK,
            "/": lambda: a // b, "%": lambda: a % b,
        }[kind]()

    def cpp(self, node=None):
        """The expression as C++ over std::uint64_t n: every value is unsigned
        and 64 bits wide, a truth value made one by U()."""
        node = self.tree if node is None else node
        kind = node[0]
        if kind == "n":
            return "n"
        if kind == "int":
            return f"{node[1]}ULL"
        if kind == "unary!":
            return f"U(!{self.cpp(node[1])})"
        if kind == "unary-":
            return f"(0ULL - {self.cpp(node[1])})"
        if kind == "?":
            return f"({self.cpp(node[1])} ? {self.cpp(node[2])} : {self.cpp(node[3])})"
        a, b = self.cpp(node[1]), self.cpp(node[2])
        if kind in ("&&", "||", "==", "!=", "<", ">", "<=", ">="):
            return f"U({a} {kind} {b})"
        return f"({a} {kind} {b})"


# Counts at which a rule is checked to give one of its forms: every count up
# to 1000, and around the powers of ten and the ends of 32 and 64 bits.
CHECKED_COUNTS = sorted(set(range(1001)) | {p + d for p in [10 ** k for k in range(3, 20)] + [1 << 32, 1 << 63]
                                            for d in range(-2, 122)} | {MASK - d for d in range(122)})


def plural_rule(value, path, line):
    m = re.fullmatch(r"\s*nplurals\s*=\s*(\d+)\s*;\s*plural\s*=\s*(.*?)\s*;?\s*", value)
    if not m:
        raise Failure(path, line, f"Plural-Forms {quoted(value)} is not \"nplurals=N; plural=EXPRESSION;\"")
    count = int(m.group(1))
    if not 1 <= count <= MAX_PLURAL_FORMS:
        raise Failure(path, line, f"Plural-Forms: nplurals={count} is not between 1 and {MAX_PLURAL_FORMS}")
    try:
        expression = PluralExpression(m.group(2))
    except ValueError as error:
        raise Failure(path, line, f"Plural-Forms expression {quoted(m.group(2))} cannot be checked: {error}")
    for n in CHECKED_COUNTS:
        form = expression.evaluate(n)
        if form >= count:
            raise Failure(path, line, f"Plural-Forms expression gives form {form} for n={n}, "
                                      f"but nplurals={count}")
    return count, expression


# --- Checking a catalog -----------------------------------------------------

def key(entry):
    return (entry.context, entry.msgid)


def where_used(entry):
    return f" (used at {', '.join(entry.references)})" if entry.references else ""


def read_template(path):
    """The messages the program marks, each checked for its placeholders."""
    messages, errors = {}, []
    for entry in read_po(path):
        if entry.msgid == "" and entry.context is None:
            continue
        fault = None
        try:
            placeholders(entry.msgid)
            if entry.context is not None:
                fault = "the program marks no text with a context"
            elif entry.plural is not None and compare_placeholders(entry.msgid, entry.plural):
                fault = "the plural's placeholders differ from the singular's"
        except ValueError as error:
            fault = str(error)
        if fault:
            errors.append(f"{place(path, entry.line)}: error: {quoted(entry.msgid)}{where_used(entry)}: {fault}")
        messages[key(entry)] = entry
    return messages, errors


def check_catalog(path, template):
    """(code, form count, rule, texts by key), and the faults and warnings."""
    errors, warnings = [], []
    code = os.path.splitext(os.path.basename(path))[0]
    if not re.fullmatch(r"[a-z]{2,3}(_[A-Z]{2}|_[A-Z][a-z]{3})?", code):
        raise Failure(path, 0, f"'{code}' is not a language code such as de, pt_BR or zh_CN")
    entries = read_po(path)
    header = next((e for e in entries if e.msgid == "" and e.context is None), None)
    if header is None:
        raise Failure(path, 0, "has no header entry (msgid \"\")")
    if "fuzzy" in header.flags:
        raise Failure(path, header.line, "the header entry is marked fuzzy")
    fields = header_fields(header)
    charset = re.search(r"charset=([\w-]+)", fields.get("content-type", ""))
    if not charset or charset.group(1).upper() != "UTF-8":
        raise Failure(path, header.line, "the header's Content-Type must say charset=UTF-8")
    language = (fields.get("language") or code).replace("-", "_")
    if language != code:
        raise Failure(path, header.line, f"the header's Language is {language}, the file's name says {code}")
    if "plural-forms" not in fields:
        raise Failure(path, header.line, "the header has no Plural-Forms")
    form_count, rule = plural_rule(fields["plural-forms"], path, header.line)

    by_key = {}
    for entry in entries:
        if entry is header:
            continue
        if key(entry) in by_key:
            errors.append(f"{place(path, entry.line)}: error: {quoted(entry.msgid)} is translated twice "
                          f"(first at line {by_key[key(entry)].line})")
        by_key.setdefault(key(entry), entry)

    texts = {}
    for k, message in template.items():
        entry = by_key.get(k)
        name = quoted(message.msgid)
        if entry is None:
            errors.append(f"{path}: error: missing translation of {name}{where_used(message)}")
            continue
        at = f"{place(path, entry.line)}: error: {name}"
        if "fuzzy" in entry.flags:
            errors.append(f"{at}: the translation is marked fuzzy")
            continue
        if (message.plural is None) != (entry.plural is None):
            errors.append(f"{at}: " + ("the program shows it with a count: it needs msgid_plural and msgstr[N]"
                                       if message.plural is not None else
                                       "the program shows it without a count: it takes one msgstr"))
            continue
        if message.plural is None:
            if list(entry.msgstr) != [None]:
                errors.append(f"{at}: a text without a count takes one msgstr")
                continue
            forms = [entry.msgstr[None]]
        else:
            indexes = sorted(i for i in entry.msgstr if i is not None)
            if None in entry.msgstr or indexes != list(range(form_count)):
                errors.append(f"{at}: a plural needs msgstr[0] to msgstr[{form_count - 1}] "
                              f"(nplurals={form_count}), found {len(indexes)}")
                continue
            forms = [entry.msgstr[i] for i in indexes]
        if any(form == "" for form in forms):
            errors.append(f"{at}: the translation is empty")
            continue
        english = message.msgid if message.plural is None else message.plural
        faults = []
        for i, form in enumerate(forms):
            try:
                reason = compare_placeholders(english, form)
            except ValueError as error:
                reason = str(error)
            if reason:
                faults.append(reason if len(forms) == 1 else f"msgstr[{i}]: {reason}")
        if faults:
            errors.append(f"{at}: " + "; ".join(faults))
            continue
        texts[k] = forms

    for k, entry in by_key.items():
        if k not in template:
            warnings.append(f"{place(path, entry.line)}: warning: {quoted(entry.msgid)} is not used by the program")
    return (code, form_count, rule, texts), errors, warnings


# --- The C++ source -----------------------------------------------------------

def cpp_string(text):
    out = []
    for byte in text.encode("utf-8"):
        c = chr(byte)
        if c in '"\\':
            out.append("\\" + c)
        elif 0x20 <= byte < 0x7F:
            out.append(c)
        else:
            out.append(f"\\{byte:03o}")
    return '"' + "".join(out) + '"'


def generate(template, catalogs, function):
    namespace, _, name = function.rpartition("::")
    ids = sorted(template.values(), key=lambda e: e.msgid.encode("utf-8"))
    lines = [
        "// Made by cmake/embed_translations.py from the program's marked texts and",
        "// the PO files; edit those instead.",
        "#include <cstddef>",
        "#include <cstdint>",
        "#include <span>",
        "#include <string_view>",
        "",
        '#include "i18n/catalog.h"',
        "",
        f"namespace {namespace} {{",
        "namespace {",
        "",
        "using ::quarnel::i18n::Catalog;",
        "using ::quarnel::i18n::MessageId;",
        "",
    ]
    if ids:
        lines.append("constexpr MessageId kIds[] = {")
        lines += [f"    {{{cpp_string(e.msgid)}, {cpp_string(e.plural or '')}}}," for e in ids]
        lines += ["};", ""]
    if catalogs:
        lines += ["constexpr std::uint64_t U(bool truth) { return truth; }", ""]
    for code, form_count, rule, texts in catalogs:
        lines += [
            f"std::size_t FormFor_{code}([[maybe_unused]] std::uint64_t n) {{",
            f"    return static_cast<std::size_t>({rule.cpp()});",
            "}",
            "",
        ]
        if not ids:
            continue
        first, flat = [], []
        for e in ids:
            first.append(len(flat))
            flat.extend(texts[key(e)])
        lines.append(f"constexpr std::uint32_t kFirst_{code}[] = {{{', '.join(map(str, first))}}};")
        lines.append(f"constexpr std::string_view kTexts_{code}[] = {{")
        lines += [f"    {cpp_string(t)}," for t in flat]
        lines += ["};", ""]
    if catalogs:
        lines.append("constexpr Catalog kCatalogs[] = {")
        for code, form_count, _, _ in catalogs:
            data = f"kIds, kFirst_{code}, kTexts_{code}" if ids else "{}, {}, {}"
            lines.append(f"    {{{cpp_string(code)}, {form_count}, FormFor_{code}, {data}}},")
        lines += ["};", ""]
    lines += ["}  // namespace", ""]
    lines.append(f"std::span<const Catalog> {name}() {{ return {'kCatalogs' if catalogs else '{}'}; }}")
    lines += ["", f"}}  // namespace {namespace}", ""]
    return "\n".join(lines)


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--template", required=True, help="the .pot file that xgettext made of the sources")
    parser.add_argument("--output", required=True, help="the C++ source to write")
    parser.add_argument("--function", default="quarnel::i18n::EmbeddedCatalogs",
                        help="the function it defines, with its namespace")
    parser.add_argument("po", nargs="*", help="the PO files, one per language")
    args = parser.parse_args()

    errors, warnings, catalogs = [], [], []
    try:
        template, template_errors = read_template(args.template)
        errors += template_errors
    except Failure as failure:
        sys.exit(str(failure))
    for path in sorted(args.po, key=lambda p: os.path.basename(p)):
        try:
            catalog, catalog_errors, catalog_warnings = check_catalog(path, template)
        except Failure as failure:
            errors.append(str(failure))
            continue
        errors += catalog_errors
        warnings += catalog_warnings
        catalogs.append(catalog)
    for warning in warnings:
        print(warning, file=sys.stderr)
    if errors:
        for error in errors:
            print(error, file=sys.stderr)
        sys.exit(f"embed_translations: {len(errors)} fault(s) in the translations; see docs/languages.md")
    write_if_changed(args.output, generate(template, catalogs, args.function))


if __name__ == "__main__":
    main()
