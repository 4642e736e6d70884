"""The user guide names what the user sees: every text it quotes is a text of the programs (a menu item,
a button, a caption, a setting, a file), so that a renamed control cannot leave the guide behind; and
the defaults it describes are those the configuration program writes."""
import glob
import os
import re
import unittest

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# Quoted texts that are Windows' own, not the programs'.
SYSTEM_TEXTS = {
    ":",
    "There is not enough space on the disk.",
    "The filename or extension is too long.",
    "This program cannot display the webpage",
    "Unblock",
}


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def c_text(literal):
    """The text of a C string literal: its escapes resolved, "\\x96" read in the ANSI code page."""
    text = re.sub(r"\\x([0-9A-Fa-f]{2})", lambda m: bytes([int(m.group(1), 16)]).decode("cp1252"), literal)
    return text.replace("\\\\", "\\").replace('\\"', '"')


def program_texts():
    """The texts of the programs' sources, as patterns: a printf format matches what it prints."""
    sources = []
    for program in ("monitor", "config"):
        for ext in ("cpp", "h", "rc"):
            sources += glob.glob(os.path.join(REPO, program, "**", "*." + ext), recursive=True)
    patterns = set()
    for path in sources:
        for literal in re.findall(r'"((?:[^"\\]|\\.)*)"', read(path)):
            text = c_text(literal).replace("&", "").strip()
            for variant in (text, text.rstrip(":"), text.rsplit("\\", 1)[-1]):  # a label; a file in a folder
                parts = re.split(r"%[-0-9.]*[a-z]+|%[1-9]", variant)  # printf, or the settings' %1
                if len(re.findall(r"[A-Za-z]", "".join(parts))) < 2:
                    continue  # "%s\\%s" and the like would match any text
                patterns.add("^" + ".+".join(re.escape(p) for p in parts) + "$")
    return [re.compile(p) for p in patterns]


class UserGuideTest(unittest.TestCase):
    def setUp(self):
        self.guide = " ".join(read(os.path.join(REPO, "docs", "USER-GUIDE.md")).split())

    def test_every_quoted_text_is_one_the_programs_show(self):
        known = program_texts()
        prose = re.sub(r"`[^`]*`", "", self.guide)  # quotes inside code are the user's own text
        quoted = set(re.findall(r'"([^"]+)"', prose))
        self.assertTrue(quoted)
        unknown = [q for q in quoted if q not in SYSTEM_TEXTS and not any(p.match(q) for p in known)]
        self.assertEqual(sorted(unknown), [])

    def test_the_dated_folder_default_is_told_as_the_template_has_it(self):
        template = read(os.path.join(REPO, "config", "templates", "nt.ini"))
        self.assertIn("DATE=Y", template.splitlines())
        told = '"Adding current date at the name of the backup folder" (ticked at first)'
        self.assertTrue(told in self.guide, "the guide says that dated folders are on at first")


if __name__ == "__main__":
    unittest.main()
