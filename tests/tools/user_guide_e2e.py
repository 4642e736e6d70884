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


def program_texts():
    sources = []
    for pattern in ("monitor/shell/*.rc", "monitor/engine/*.cpp", "config/*.cpp", "config/*.rc"):
        sources += glob.glob(os.path.join(REPO, pattern))
    texts = set()
    for path in sources:
        for literal in re.findall(r'"((?:[^"\\]|\\.)*)"', read(path)):
            text = literal.replace("\\\\", "\\").replace("&", "").strip()
            texts.add(text)
            texts.add(text.rstrip(":"))
            texts.add(text.rsplit("\\", 1)[-1])  # a file name joined to a folder
    return texts


class UserGuideTest(unittest.TestCase):
    def setUp(self):
        self.guide = " ".join(read(os.path.join(REPO, "docs", "USER-GUIDE.md")).split())

    def test_every_quoted_text_is_one_the_programs_show(self):
        known = program_texts()
        quoted = set(re.findall(r'"([^"]+)"', self.guide))
        self.assertTrue(quoted)
        self.assertEqual(sorted(q for q in quoted if q not in known and q not in SYSTEM_TEXTS), [])

    def test_the_dated_folder_default_is_told_as_the_template_has_it(self):
        template = read(os.path.join(REPO, "config", "templates", "nt.ini"))
        self.assertIn("DATE=Y", template.splitlines())
        told = '"Adding current date at the name of the backup folder" (ticked at first)'
        self.assertTrue(told in self.guide, "the guide says that dated folders are on at first")


if __name__ == "__main__":
    unittest.main()
