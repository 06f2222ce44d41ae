# SPDX-FileCopyrightText: The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
"""The build's check of the translations (cmake/embed_translations.py): it
refuses each kind of faulty PO file with a message that names the file, the
line and the text, and builds nothing then.

    python3 -m unittest embed_translations_test   (from tests/i18n/)
"""
import os
import pathlib
import subprocess
import sys
import tempfile
import textwrap
import unittest

HERE = pathlib.Path(__file__).resolve().parent
GENERATOR = HERE.parent.parent / "cmake" / "embed_translations.py"

HEADER = """\
msgid ""
msgstr ""
"Language: {code}\\n"
"Content-Type: text/plain; charset=UTF-8\\n"
"Plural-Forms: {plural}\\n"
"""

TEMPLATE = """\
msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\\n"

#: src/archive/extraction_run.cpp:46
#, c-format
msgid "Output path for archived file \\"%s\\" is longer than %d characters"
msgstr ""

#: src/win32_ui/removal.cpp:20
#, c-format
msgid "%d map removed"
msgid_plural "%d maps removed"
msgstr[0] ""
msgstr[1] ""
"""

GERMAN_PLURAL = "nplurals=2; plural=(n != 1);"
PLURAL_ENTRY = """
msgid "%d map removed"
msgid_plural "%d maps removed"
msgstr[0] "%d Karte entfernt"
msgstr[1] "%d Karten entfernt"
"""


def run(folder, template, *po):
    output = folder / "catalogs.cpp"
    result = subprocess.run(
        [sys.executable, str(GENERATOR), "--template", str(template), "--output", str(output), *map(str, po)],
        cwd=folder, capture_output=True, text=True)
    return result, output


def german(path_translation, plural="", header_plural=GERMAN_PLURAL, code="de"):
    """A PO file of the template's two texts; the path's entry is at line 7."""
    return (HEADER.format(code=code, plural=header_plural) + "\n" +
            'msgid "Output path for archived file \\"%s\\" is longer than %d characters"\n' +
            f'msgstr "{path_translation}"\n' + (plural or PLURAL_ENTRY))


class FaultyTranslations(unittest.TestCase):
    def setUp(self):
        self.folder = pathlib.Path(tempfile.mkdtemp())
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", str(self.folder)]))
        self.template = self.folder / "messages.pot"
        self.template.write_text(TEMPLATE, encoding="utf-8")

    def check(self, po_text, expected, name="de.po"):
        po = self.folder / name
        po.write_text(po_text, encoding="utf-8")
        result, output = run(self.folder, self.template, name)
        self.assertNotEqual(result.returncode, 0, result.stderr)
        self.assertIn(expected, result.stderr)
        self.assertFalse(output.exists(), "a catalog was written from a faulty file")

    def test_every_fault_of_a_file_is_named_with_its_line_and_text(self):
        result, output = run(HERE / "bad", HERE / "bad" / "messages.pot", "ru.po")
        self.assertNotEqual(result.returncode, 0)
        for expected in [
            'ru.po: error: missing translation of "Invalid filename" (used at src/base/error.cpp:8)',
            'ru.po:12: error: "Disk full": the translation is marked fuzzy',
            'ru.po:15: error: "Status: Ready to go!": the translation is empty',
            'ru.po:19: error: "Cannot create file \\"%s\\". %s": placeholders %s differ from the English %s, %s',
            'ru.po:23: error: "Output path for archived file \\"%s\\" is longer than %d characters": '
            'placeholders %d, %s differ from the English %s, %d',
            'ru.po:27: error: "%d map removed": a plural needs msgstr[0] to msgstr[2] (nplurals=3), found 2',
        ]:
            self.assertIn(expected, result.stderr)
        # A text the program no longer uses is only a warning.
        self.assertIn('ru.po:32: warning: "Extract" is not used by the program', result.stderr)
        self.assertNotIn('error: "Browse"', result.stderr)
        self.assertFalse(output.exists())

    def test_placeholders_must_be_the_englishs(self):
        for translation, reason in [
            ("Pfad zu lang: %s", "placeholders %s differ from the English %s, %d"),
            ("Pfad %s ist länger als %d Zeichen, %d", "placeholders %s, %d, %d differ from the English %s, %d"),
            ("Pfad %s ist länger als %s Zeichen", "placeholders %s, %s differ from the English %s, %d"),
            ("Pfad %1$s ist länger als %1$d Zeichen", "placeholders %1$s, %1$d differ from the English %s, %d"),
            ("Pfad %1$s ist länger", "placeholders %1$s differ from the English %s, %d"),
            ("Pfad %1$s ist länger als %3$d Zeichen", "placeholders %1$s, %3$d differ from the English %s, %d"),
            ("Pfad %2$d ist länger als %s Zeichen", "numbered and plain placeholders are mixed"),
            ("Pfad %s ist zu 100% länger als %d Zeichen", "'% ' is no placeholder"),
            ("Pfad %s ist länger als %ld Zeichen", "'%l' is no placeholder"),
        ]:
            with self.subTest(translation=translation):
                self.check(german(translation),
                           'de.po:7: error: "Output path for archived file \\"%s\\" is longer than %d characters": '
                           + reason)

    def test_a_plural_has_the_languages_number_of_forms(self):
        for plural, reason in [
            ('msgid "%d map removed"\nmsgid_plural "%d maps removed"\nmsgstr[0] "%d Karte entfernt"\n',
             "a plural needs msgstr[0] to msgstr[1] (nplurals=2), found 1"),
            ('msgid "%d map removed"\nmsgid_plural "%d maps removed"\nmsgstr[0] "%d Karte"\n'
             'msgstr[1] "%d Karten"\nmsgstr[2] "%d Karten"\n',
             "a plural needs msgstr[0] to msgstr[1] (nplurals=2), found 3"),
            ('msgid "%d map removed"\nmsgstr "%d Karten entfernt"\n',
             "the program shows it with a count: it needs msgid_plural and msgstr[N]"),
            ('msgid "%d map removed"\nmsgid_plural "%d maps removed"\nmsgstr[0] "Eine Karte entfernt"\n'
             'msgstr[1] "%d Karten entfernt"\n',
             "msgstr[0]: placeholders none differ from the English %d"),
        ]:
            with self.subTest(plural=plural):
                self.check(german("Pfad %s zu lang (%d)", plural=plural), '"%d map removed": ' + reason)

    def test_a_plural_rule_that_cannot_be_checked_fails(self):
        for header, reason in [
            ("nplurals=2; plural=system(n);",
             "Plural-Forms expression \"system(n)\" cannot be checked: 's' at column 1 is not n, a number"),
            ("nplurals=2; plural=n != 1 ? m : 0;", "cannot be checked: 'm' at column 10 is not n"),
            ("nplurals=2; plural=(n != 1;", "cannot be checked: the expression ends too early"),
            ("nplurals=2; plural=n, 1;", "cannot be checked: ',' at column 2 is not n"),
            ("nplurals=2; plural=n / (n - 1);", "cannot be checked: '/' must divide by a number other than 0"),
            ("nplurals=2; plural=n % 0;", "cannot be checked: '%' must divide by a number other than 0"),
            ("nplurals=2; plural=n;", "Plural-Forms expression gives form 2 for n=2, but nplurals=2"),
            ("nplurals=2; plural=n > 99999999999999999999;", "does not fit in 64 bits"),
            ("nplurals=0; plural=0;", "Plural-Forms: nplurals=0 is not between 1 and 6"),
            ("plural=(n != 1);", "Plural-Forms \"plural=(n != 1);\" is not \"nplurals=N; plural=EXPRESSION;\""),
        ]:
            with self.subTest(header=header):
                self.check(german("Pfad %s zu lang (%d)", header_plural=header), "de.po:1: error: ")
                self.check(german("Pfad %s zu lang (%d)", header_plural=header), reason)

    def test_the_header_must_be_usable(self):
        for po, reason in [
            (german("x %s %d").replace('"Language: de\\n"\n', '"Language: fr\\n"\n'),
             "de.po:1: error: the header's Language is fr, the file's name says de"),
            (german("x %s %d").replace("charset=UTF-8", "charset=ISO-8859-1"),
             "de.po:1: error: the header's Content-Type must say charset=UTF-8"),
            ("#, fuzzy\n" + german("x %s %d"), "de.po:2: error: the header entry is marked fuzzy"),
            (german("x %s %d").replace(f'"Plural-Forms: {GERMAN_PLURAL}\\n"\n', ""),
             "de.po:1: error: the header has no Plural-Forms"),
        ]:
            with self.subTest(reason=reason):
                self.check(po, reason)


class SoundTranslations(unittest.TestCase):
    def test_a_sound_file_becomes_a_catalog(self):
        folder = pathlib.Path(tempfile.mkdtemp())
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", str(folder)]))
        (folder / "messages.pot").write_text(TEMPLATE, encoding="utf-8")
        (folder / "de.po").write_text(german("Pfad %2$d zu lang: %1$s"), encoding="utf-8")
        result, output = run(folder, folder / "messages.pot", "de.po")
        self.assertEqual(result.returncode, 0, result.stderr)
        source = output.read_text(encoding="utf-8")
        self.assertIn('"Pfad %2$d zu lang: %1$s"', source)
        self.assertIn("std::span<const Catalog> EmbeddedCatalogs()", source)
        # Written again only when it changes, so the build compiles it only then.
        before = os.stat(output).st_mtime_ns
        os.utime(output, ns=(before - 10**9, before - 10**9))
        run(folder, folder / "messages.pot", "de.po")
        self.assertEqual(os.stat(output).st_mtime_ns, before - 10**9)


if __name__ == "__main__":
    unittest.main()
