# SPDX-FileCopyrightText: The Quarnel authors
# SPDX-License-Identifier: GPL-3.0-or-later
"""The build's own checks of the translations (cmake/embed_translations.py),
over files that gettext's checks pass: each kind of fault is refused with a
message that names the file and the text, and nothing is built then.

    python3 -m unittest embed_translations_test   (from tests/i18n/)
"""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = pathlib.Path(__file__).resolve().parent
GENERATOR = HERE.parent.parent / "cmake" / "embed_translations.py"

TEMPLATE = """\
msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\\n"

#, c-format
msgid "Output path for archived file \\"%s\\" is longer than %d characters"
msgstr ""

#, c-format
msgid "%d map removed"
msgid_plural "%d maps removed"
msgstr[0] ""
msgstr[1] ""
"""

PATH_ID = '"Output path for archived file \\"%s\\" is longer than %d characters"'


def german(path_translation, plural=None, rule="nplurals=2; plural=(n != 1);", language="de"):
    """A PO file of the template's two texts. The path's entry is not marked
    c-format, so that gettext leaves its placeholders to the build."""
    return (f'msgid ""\nmsgstr ""\n"Language: {language}\\n"\n"Content-Type: text/plain; charset=UTF-8\\n"\n'
            f'"Plural-Forms: {rule}\\n"\n\n'
            f'msgid {PATH_ID}\nmsgstr "{path_translation}"\n\n' +
            (plural or '#, c-format\nmsgid "%d map removed"\nmsgid_plural "%d maps removed"\n'
                       'msgstr[0] "%d Karte entfernt"\nmsgstr[1] "%d Karten entfernt"\n'))


def build(folder, template, *po):
    """The build's steps (cmake/QuarnelTranslations.cmake) over PO files in
    folder: gettext's tools must pass them; then the generator's result."""
    compiled = folder / "compiled"
    compiled.mkdir(exist_ok=True)
    steps = [["msginit", "--no-translator", "--locale=en", f"--input={template}",
              f"--output-file={compiled / 'english.po'}"],
             ["msgfmt", f"--output-file={compiled / 'english.mo'}", str(compiled / "english.po")]]
    for name in po:
        steps += [["msgcmp", name, str(template)],
                  ["msgfmt", "--check", "--check-format", f"--output-file={compiled / (pathlib.Path(name).stem + '.mo')}",
                   name]]
    for step in steps:
        result = subprocess.run(step, cwd=folder, capture_output=True, text=True)
        assert result.returncode == 0, f"{' '.join(step)}: {result.stderr}"
    output = folder / "catalogs.cpp"
    result = subprocess.run([sys.executable, str(GENERATOR), "--english", str(compiled / "english.mo"),
                             "--output", str(output), *po], cwd=folder, capture_output=True, text=True)
    return result, output


class Generator(unittest.TestCase):
    def setUp(self):
        self.folder = pathlib.Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, self.folder)
        self.template = self.folder / "messages.pot"
        self.template.write_text(TEMPLATE, encoding="utf-8")

    def refuses(self, po_text, expected, name="de.po"):
        (self.folder / name).write_text(po_text, encoding="utf-8")
        (self.folder / "catalogs.cpp").unlink(missing_ok=True)
        result, output = build(self.folder, self.template, name)
        self.assertNotEqual(result.returncode, 0, result.stderr)
        self.assertIn(f"{name}: error: {expected}", result.stderr)
        self.assertFalse(output.exists(), "a catalog was written from a faulty file")

    def test_each_fault_of_the_fixtures_is_named_with_its_file_and_text(self):
        folder = self.folder / "bad"
        shutil.copytree(HERE / "bad", folder)
        result, output = build(folder, folder / "messages.pot", "de.po", "pt_BR.po", "cs.po")
        self.assertNotEqual(result.returncode, 0)
        for expected in [
            'de.po: error: "%d map removed": msgstr[0]: placeholders none differ from the English %d',
            'de.po: error: "Output path for archived file \\"%s\\" is longer than %d characters": '
            "'%i' is no placeholder (%s, %d, %1$s, %2$d or %%)",
            'de.po: error: "Cannot create file \\"%s\\". %s": placeholders %s differ from the English %s, %s',
            'de.po: error: "Disk full": the program shows it without a count: it takes one msgstr',
            "pt_BR.po: error: the header's Language is pt, the file's name says pt_BR",
            'cs.po: error: Plural-Forms expression "(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2 + n / (n + 1)" '
            "may divide only by a number other than 0",
        ]:
            self.assertIn(expected, result.stderr)
        self.assertNotIn('"Browse"', result.stderr)
        self.assertFalse(output.exists())

    def test_placeholders_must_be_the_englishs(self):
        for translation, reason in [
            ("Pfad zu lang: %s", "placeholders %s differ from the English %s, %d"),
            ("Pfad %s ist länger als %d Zeichen, %d", "placeholders %s, %d, %d differ from the English %s, %d"),
            ("Pfad %s ist länger als %s Zeichen", "placeholders %s, %s differ from the English %s, %d"),
            ("Länger als %d Zeichen: %s", "placeholders %d, %s differ from the English %s, %d"),
            ("Pfad %1$s ist länger als %1$d Zeichen", "placeholders %1$s, %1$d differ from the English %s, %d"),
            ("Pfad %1$s ist länger", "placeholders %1$s differ from the English %s, %d"),
            ("Pfad %1$s ist länger als %3$d Zeichen", "placeholders %1$s, %3$d differ from the English %s, %d"),
            ("Pfad %2$d ist länger als %s Zeichen", "numbered and plain placeholders are mixed"),
            ("Pfad %s ist zu 100% länger als %d Zeichen", "'% ' is no placeholder"),
            ("Pfad %s ist länger als %ld Zeichen", "'%l' is no placeholder"),
            ("Pfad %s ist länger als %i Zeichen", "'%i' is no placeholder"),
            ("Pfad %0$s ist länger als %2$d Zeichen", "'%0' is no placeholder"),
            ("Pfad %s ist länger als %d Zeichen %", "'%' is no placeholder"),
        ]:
            with self.subTest(translation=translation):
                self.refuses(german(translation), f"{PATH_ID}: {reason}")

    def test_each_form_of_a_count_has_the_englishs_placeholders(self):
        for plural, reason in [
            ('#, c-format\nmsgid "%d map removed"\nmsgid_plural "%d maps removed"\n'
             'msgstr[0] "Eine Karte entfernt"\nmsgstr[1] "%d Karten entfernt"\n',
             "msgstr[0]: placeholders none differ from the English %d"),
            ('msgid "%d map removed"\nmsgid_plural "%d maps removed"\n'
             'msgstr[0] "%d Karte entfernt"\nmsgstr[1] "Karten entfernt"\n',
             "msgstr[1]: placeholders none differ from the English %d"),
            ('msgid "%d map removed"\nmsgstr "%d Karten entfernt"\n',
             "the program shows it with a count: it needs msgstr[0] to msgstr[1]"),
        ]:
            with self.subTest(plural=plural):
                self.refuses(german("Pfad %s zu lang (%d)", plural=plural), '"%d map removed": ' + reason)

    def test_the_english_texts_are_checked_too(self):
        self.template.write_text(TEMPLATE.replace('msgid_plural "%d maps removed"', 'msgid_plural "%s maps removed"'),
                                 encoding="utf-8")
        (self.folder / "de.po").write_text(german("Pfad %s zu lang (%d)"), encoding="utf-8")
        result, _ = build(self.folder, self.template, "de.po")
        self.assertIn('english.mo: error: "%d map removed": msgstr[0]: placeholders %d differ from the English %s',
                      result.stderr)

    def test_a_plural_rule_is_pasted_into_cpp_only_when_safe(self):
        # Each divides by zero, or reads a number C++ cannot hold, only beyond
        # the counts that msgfmt tries.
        for expression, reason in [
            ("n / (n + 1)", "may divide only by a number other than 0"),
            ("(n != 1) + 0 % (n - 2000)", "may divide only by a number other than 0"),
            ("n > 99999999999999999999 ? 0 : n != 1",
             "may hold only n, numbers of up to 19 digits, C's operators and parentheses"),
        ]:
            with self.subTest(expression=expression):
                self.refuses(german("Pfad %s zu lang (%d)", rule=f"nplurals=2; plural={expression};"),
                             f'Plural-Forms expression "{expression}" {reason}')

    def test_the_file_is_named_after_its_language(self):
        for name, language, reason in [
            ("de.po", "fr", "the header's Language is fr, the file's name says de"),
            ("german.po", "german", "'german' is not a language code such as de, pt_BR or zh_CN"),
        ]:
            with self.subTest(name=name):
                self.refuses(german("Pfad %s zu lang (%d)", language=language), reason, name=name)

    def test_a_sound_file_becomes_a_catalog(self):
        rule = "nplurals=3; plural=n%10==1 && n%100!=11 ? 0 : n % 10 >= 2 ? 1 : 2;"
        (self.folder / "ru.po").write_text(german("Pfad %2$d zu lang: %1$s, 100%%", rule=rule, language="ru").replace(
            'msgstr[1] "%d Karten entfernt"\n', 'msgstr[1] "%d Karten entfernt"\nmsgstr[2] "%d Karten"\n'),
            encoding="utf-8")
        result, output = build(self.folder, self.template, "ru.po")
        self.assertEqual(result.returncode, 0, result.stderr)
        source = output.read_text(encoding="utf-8")
        self.assertIn('"Pfad %2$d zu lang: %1$s, 100%%"', source)
        self.assertIn('{"ru", 3, FormFor_ru, kIds, kFirst_ru, kTexts_ru}', source)
        self.assertIn("return static_cast<std::size_t>(n%10ULL==1ULL && n%100ULL!=11ULL ? 0ULL : n % 10ULL >= 2ULL "
                      "? 1ULL : 2ULL);", source)
        self.assertIn("std::span<const Catalog> EmbeddedCatalogs()", source)
        # Written again only when it changes, so the build compiles it only then.
        before = os.stat(output).st_mtime_ns
        os.utime(output, ns=(before - 10**9, before - 10**9))
        build(self.folder, self.template, "ru.po")
        self.assertEqual(os.stat(output).st_mtime_ns, before - 10**9)


if __name__ == "__main__":
    unittest.main()
