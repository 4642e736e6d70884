"""The user guide, in English and in German, names what the user sees: every text it quotes is a text of
the programs (a menu item, a button, a caption, a setting, a file), so that a renamed control cannot
leave the guide behind; the defaults it describes are those the configuration program writes; and the
two guides have the same pages for the programs' help."""
import glob
import os
import re
import unittest

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# Quoted texts that are Windows' own, not the programs', by the guide's language.
SYSTEM_TEXTS = {
    "en": {
        ":",
        "There is not enough space on the disk.",
        "The filename or extension is too long.",
        "This program cannot display the webpage",
        "Unblock",
    },
    "de": {
        ":",
        "Auf dem Datentr\u00e4ger ist nicht gen\u00fcgend Speicherplatz vorhanden.",
        "Der Dateiname oder die Erweiterung ist zu lang.",
        "Zulassen",
        "Ja",
    },
}
# Each guide's file and the way it quotes.
GUIDES = {
    "en": ("USER-GUIDE.md", r'"([^"]+)"'),
    "de": ("USER-GUIDE-DE.md", "\u201e([^\u201c]+)\u201c"),
}


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def c_text(literal):
    """The text of a C string literal: its escapes resolved, "\\x96" and "\\226" read in the ANSI code
    page."""
    def byte(value):
        return bytes([value]).decode("cp1252")

    text = re.sub(r"\\x([0-9A-Fa-f]{2})", lambda m: byte(int(m.group(1), 16)), literal)
    text = re.sub(r"\\([0-7]{3})", lambda m: byte(int(m.group(1), 8)), text)
    return text.replace("\\\\", "\\").replace('\\"', '"')


def program_texts():
    """The texts of the programs' sources, as patterns: a printf format matches what it prints."""
    sources = []
    for program in ("monitor", "config"):
        for ext in ("cpp", "h", "rc"):
            sources += glob.glob(os.path.join(REPO, program, "**", "*." + ext), recursive=True)
    patterns = set()
    for path in sources:
        # Literals side by side are one text ("\\xDC" "berwachung"): joined first.
        source = re.sub(r'"\s+"', "", read(path))
        for literal in re.findall(r'"((?:[^"\\]|\\.)*)"', source):
            text = c_text(literal).replace("&", "").strip()
            for variant in (text, text.rstrip(":"), text.rsplit("\\", 1)[-1]):  # a label; a file in a folder
                parts = re.split(r"%[-0-9.]*[a-z]+|%[1-9]", variant)  # printf, or the settings' %1
                if len(re.findall(r"[A-Za-z]", "".join(parts))) < 2:
                    continue  # "%s\\%s" and the like would match any text
                patterns.add("^" + ".+".join(re.escape(p) for p in parts) + "$")
    return [re.compile(p) for p in patterns]


class UserGuideTest(unittest.TestCase):
    def guide(self, language):
        return " ".join(read(os.path.join(REPO, "docs", GUIDES[language][0])).split())

    def test_every_quoted_text_is_one_the_programs_show(self):
        known = program_texts()
        for language, (_, quote) in GUIDES.items():
            with self.subTest(language=language):
                prose = re.sub(r"`[^`]*`", "", self.guide(language))  # quotes inside code are the user's own
                quoted = set(re.findall(quote, prose))
                self.assertTrue(quoted)
                unknown = [q for q in quoted
                           if q not in SYSTEM_TEXTS[language] and not any(p.match(q) for p in known)]
                self.assertEqual(sorted(unknown), [])

    def test_the_dated_folder_default_is_told_as_the_template_has_it(self):
        template = read(os.path.join(REPO, "config", "templates", "nt.ini"))
        self.assertIn("DATE=Y", template.splitlines())
        told = {
            "en": '"Adding current date at the name of the backup folder" (ticked at first)',
            "de": "\u201eJeden Tag einen eigenen Ordner anlegen (Datum am Namen)\u201c (anfangs eingeschaltet)",
        }
        for language, text in told.items():
            self.assertTrue(text in self.guide(language), "the %s guide says that dated folders are on at first"
                            % language)

    def test_both_guides_have_the_same_help_pages_in_the_same_order(self):
        def markers(language):
            text = read(os.path.join(REPO, "docs", GUIDES[language][0]))
            return [(len(m.group(1)), int(m.group(2))) for m in
                    re.finditer(r"^(#+) .*\n<!-- help (\d+) -->$", text, re.M)]

        self.assertTrue(markers("en"))
        self.assertEqual(markers("en"), markers("de"))
        headings = {language: re.findall(r"^#+ ", read(os.path.join(REPO, "docs", GUIDES[language][0])), re.M)
                    for language in GUIDES}
        self.assertEqual(headings["en"], headings["de"], "a page for every page")


if __name__ == "__main__":
    unittest.main()
