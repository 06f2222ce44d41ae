#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
"""Turns the compiled translations into a C++ source that the program carries.

    embed_translations.py --english DIR/english.mo --output catalogs.cpp
                          [--function quarnel::i18n::EmbeddedCatalogs] PO...

gettext has checked each PO file (msgfmt --check --check-format, msgcmp
against the template) and compiled it to DIR/<code>.mo; english.mo holds the
template's texts as their own translations (msginit). This adds what gettext
does not check, and fails naming the file and the text: a file name that is
not the header's Language, a placeholder other than %s, %d, %N$s and %N$d, or
one that differs from the English in any form, c-format or not, a text shown
with a count translated without one or the reverse, and a Plural-Forms
expression that is not safe to paste into C++. The output is written only
when it changes, so that the build compiles it again only then. See
docs/languages.md.
"""
import argparse
import gettext
import os
import re
import sys

LANGUAGE_CODE = re.compile(r"[a-z]{2,3}(_[A-Z]{2}|_[A-Z][a-z]{3})?")
# What base/text_format.h reads: %s, %d, %1$s to %999$d, and %%.
PLACEHOLDER = re.compile(r"%(?:([1-9][0-9]{0,2})\$([sd])|([sd%]))")
PLURAL_FORMS = re.compile(r"\s*nplurals\s*=\s*(\d+)\s*;\s*plural\s*=\s*(.*?)\s*;?\s*")
# What may be pasted into C++: n, numbers that fit in 64 bits, C's operators
# and parentheses; and division only by a number other than 0, so that no
# count divides by zero.
PLURAL_TOKENS = re.compile(r"(?:\s|n|\d{1,19}(?!\d)|==|!=|<=|>=|&&|\|\||[-+*/%!?:()<>])*")
DIVISOR_NOT_A_NUMBER = re.compile(r"[/%](?!\s*0*[1-9])")


def placeholders(text):
    """[(argument index, type, as written)] in order. Raises ValueError for a
    '%' that starts none, or for numbered and plain placeholders mixed."""
    found, plain, i = [], 0, 0
    while (i := text.find("%", i)) >= 0:
        m = PLACEHOLDER.match(text, i)
        if not m:
            raise ValueError(f"'{text[i:i + 2]}' is no placeholder (%s, %d, %1$s, %2$d or %%)")
        if m[2]:
            found.append((int(m[1]) - 1, m[2], m[0]))
        elif m[3] != "%":
            found.append((plain, m[3], m[0]))
            plain += 1
        i = m.end()
    if 0 < plain < len(found):
        raise ValueError("numbered and plain placeholders are mixed")
    return found


def placeholder_fault(english, text):
    """Why a text's placeholders do not take the English one's arguments, each
    with its type, or None."""
    try:
        theirs, ours = placeholders(text), placeholders(english)
    except ValueError as error:
        return str(error)
    if {p[:2] for p in theirs} == {p[:2] for p in ours}:
        return None
    return (f"placeholders {', '.join(p[2] for p in theirs) or 'none'} differ from the English "
            f"{', '.join(p[2] for p in ours) or 'none'}")


def quoted(text):
    escaped = text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n").replace("\t", "\\t")
    return f'"{escaped}"'


def check(where, catalog, ids, count):
    """The texts of a catalog by id, and its faults."""
    texts, faults = {}, []
    for message, plural in ids.items():
        found = [catalog.get((message, i)) for i in range(count)] if plural else [catalog.get(message)]
        if None in found:
            faults.append(f"{where}: error: {quoted(message)}: " +
                          (f"the program shows it with a count: it needs msgstr[0] to msgstr[{count - 1}]"
                           if plural else "the program shows it without a count: it takes one msgstr"))
            continue
        reasons = [(f"msgstr[{i}]: " if plural else "") + reason
                   for i, text in enumerate(found) if (reason := placeholder_fault(plural or message, text))]
        if reasons:
            faults.append(f"{where}: error: {quoted(message)}: " + "; ".join(reasons))
        texts[message] = found
    return texts, faults


def read_catalog(path, code):
    """(plural count, Plural-Forms expression, texts) of the .mo file of a
    language, the texts as gettext keeps them: by msgid, and by (msgid, form)
    for a text with a count. Raises ValueError for a fault."""
    with open(path, "rb") as f:
        translations = gettext.GNUTranslations(f)
    language = (translations.info().get("language") or code).replace("-", "_")
    if not LANGUAGE_CODE.fullmatch(code):
        raise ValueError(f"'{code}' is not a language code such as de, pt_BR or zh_CN")
    if language != code:
        raise ValueError(f"the header's Language is {language}, the file's name says {code}")
    rule = PLURAL_FORMS.fullmatch(translations.info().get("plural-forms", ""))
    if not rule:
        raise ValueError("the header has no Plural-Forms \"nplurals=N; plural=EXPRESSION;\"")
    if not PLURAL_TOKENS.fullmatch(rule[2]):
        raise ValueError(f"Plural-Forms expression {quoted(rule[2])} may hold only n, numbers of up to 19 "
                         "digits, C's operators and parentheses")
    if DIVISOR_NOT_A_NUMBER.search(rule[2]):
        raise ValueError(f"Plural-Forms expression {quoted(rule[2])} may divide only by a number other than 0")
    return int(rule[1]), rule[2], translations._catalog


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


def generate(ids, catalogs, function):
    namespace, _, name = function.rpartition("::")
    order = sorted(ids, key=lambda message: message.encode("utf-8"))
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
        "// The plural rules are C as gettext reads them, where && within || needs",
        "// no parentheses.",
        '#pragma GCC diagnostic ignored "-Wparentheses"',
        "",
        f"namespace {namespace} {{",
        "namespace {",
        "",
        "using ::quarnel::i18n::Catalog;",
        "using ::quarnel::i18n::MessageId;",
        "",
        "constexpr MessageId kIds[] = {",
        *(f"    {{{cpp_string(message)}, {cpp_string(ids[message])}}}," for message in order),
        "};",
        "",
    ]
    for code, _, expression, texts in catalogs:
        # Every number unsigned and 64 bits wide, as gettext computes.
        rule = re.sub(r"[0-9]+", r"\g<0>ULL", expression)
        first, flat = [], []
        for message in order:
            first.append(len(flat))
            flat.extend(texts[message])
        lines += [
            f"std::size_t FormFor_{code}([[maybe_unused]] const std::uint64_t n) {{",
            f"    return static_cast<std::size_t>({rule});",
            "}",
            "",
            f"constexpr std::uint32_t kFirst_{code}[] = {{{', '.join(map(str, first))}}};",
            f"constexpr std::string_view kTexts_{code}[] = {{",
            *(f"    {cpp_string(text)}," for text in flat),
            "};",
            "",
        ]
    lines += [
        "constexpr Catalog kCatalogs[] = {",
        *(f"    {{{cpp_string(code)}, {count}, FormFor_{code}, kIds, kFirst_{code}, kTexts_{code}}},"
          for code, count, _, _ in catalogs),
        "};",
        "",
        "}  // namespace",
        "",
        f"std::span<const Catalog> {name}() {{ return kCatalogs; }}",
        "",
        f"}}  // namespace {namespace}",
        "",
    ]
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
    parser.add_argument("--english", required=True,
                        help="the template compiled with its texts as their translations; the PO files' "
                             "<code>.mo lie beside it")
    parser.add_argument("--output", required=True, help="the C++ source to write")
    parser.add_argument("--function", default="quarnel::i18n::EmbeddedCatalogs",
                        help="the function it defines, with its namespace")
    parser.add_argument("po", nargs="+", help="the PO files, one per language")
    args = parser.parse_args()

    try:
        english = read_catalog(args.english, "en")[2]
    except (OSError, ValueError) as error:
        sys.exit(f"{args.english}: error: {error}")
    ids = {}
    for key in english:
        if isinstance(key, tuple):
            ids[key[0]] = english[(key[0], 1)]
        elif key:
            ids[key] = ""
    _, faults = check(args.english, english, ids, 2)
    catalogs = []
    for path in sorted(args.po, key=os.path.basename):
        code = os.path.splitext(os.path.basename(path))[0]
        try:
            count, expression, catalog = read_catalog(os.path.join(os.path.dirname(args.english), f"{code}.mo"), code)
        except (OSError, ValueError) as error:
            faults.append(f"{path}: error: {error}")
            continue
        texts, catalog_faults = check(path, catalog, ids, count)
        faults += catalog_faults
        catalogs.append((code, count, expression, texts))
    if faults:
        print("\n".join(faults), file=sys.stderr)
        sys.exit(f"embed_translations: {len(faults)} fault(s) in the translations; see docs/languages.md")
    write_if_changed(args.output, generate(ids, catalogs, args.function))


if __name__ == "__main__":
    main()
