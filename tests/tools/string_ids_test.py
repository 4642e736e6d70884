"""Every string table of the programs gives each id one text: the resource compiler keeps only one of two
texts under the same id, without a word, so a clash would show the wrong text at run time."""
import os
import re
import subprocess
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TABLES = ["monitor/shell/strings.rc", "config/corvset.rc"]
ENTRY = re.compile(r'^\s*([0-9A-Za-z_+\-*() ]+?)\s*,?\s*L?"')


def string_ids(rc_file):
    """The ids of every STRINGTABLE entry of RC_FILE, after the preprocessor, as numbers."""
    source = os.path.join(ROOT, rc_file)
    text = subprocess.run([os.environ.get("CORVANA_CXX", "x86_64-w64-mingw32-g++"), "-E", "-P", "-x", "c",
                           "-DRC_INVOKED", "-I", os.path.dirname(source),
                           "-I", os.environ.get("CORVANA_GENERATED", os.path.join(ROOT, "build", "generated")), source],
                          check=True, stdout=subprocess.PIPE).stdout.decode("utf-8")
    ids, inside = [], False
    for line in text.splitlines():
        word = line.strip().upper()
        if word == "STRINGTABLE":
            inside = None  # until BEGIN
        elif word in ("BEGIN", "{") and inside is None:
            inside = True
        elif word in ("END", "}") and inside:
            inside = False
        elif inside:
            m = ENTRY.match(line)
            if m:
                ids.append(eval(m.group(1).replace("L", ""), {"__builtins__": {}}))
    return ids


class StringIdsTest(unittest.TestCase):
    def test_no_id_is_given_twice(self):
        for table in TABLES:
            with self.subTest(table=table):
                ids = string_ids(table)
                self.assertGreater(len(ids), 50, "the table was read")
                twice = sorted({i for i in ids if ids.count(i) > 1})
                self.assertEqual(twice, [], "ids given more than one text in %s" % table)


if __name__ == "__main__":
    unittest.main()
