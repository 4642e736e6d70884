"""The tip of the real monitor while it looks a drive through for changes it missed: the count of files
looked at grows as the look goes on, with the locale's thousands separator, and the tip goes back to
the state once the look is over. The look is the one at a start after the monitor did not run.

The tip is read from a property of the monitor's main window (Wine's tray shows it where no other
program can read it)."""
import os
import re
import time
import unittest

import corvharness as h
from monitor_ui import Monitor

FOLDERS = 15000
FILES_PER_FOLDER = 4
OLD = time.time() - 30 * 86400  # older than the monitor's last watch: looked at, not copied


class TrayLookTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.m = Monitor("monitor_tray_look_e2e")

    @classmethod
    def tearDownClass(cls):
        cls.m.close()

    def tip(self):
        return self.m.winmsg.prop_atom(self.m.hwnd, "CorvanaTip") or ""

    def test_the_count_grows_while_the_look_runs(self):
        m = self.m
        m.start("en")
        m.stop()  # the moments it watched until: the next start looks for what changed since
        tree = os.path.join(m.drive, "tree")
        for i in range(FOLDERS):
            folder = os.path.join(tree, "f%04d" % i)
            os.makedirs(folder)
            for j in range(FILES_PER_FOLDER):
                path = os.path.join(folder, "n%d.txt" % j)
                with open(path, "wb") as f:
                    f.write(b"x")
                os.utime(path, (OLD, OLD))
        m.start("en")
        counts = []
        deadline = time.time() + 120
        pattern = re.compile(r"^Corvana \x96 checking T: \(([\d,]+) files\)$")
        while time.time() < deadline:
            tip = self.tip()
            found = pattern.match(tip)
            if found:
                counts.append(found.group(1))
            elif counts:
                break  # the look is over
            time.sleep(0.2)
        self.assertGreaterEqual(len(set(counts)), 2, "the count never moved: %s" % counts)
        numbers = [int(c.replace(",", "")) for c in counts]
        self.assertEqual(numbers, sorted(numbers), "the count went back: %s" % counts)
        self.assertTrue(any("," in c for c in counts), "no thousands separator: %s" % counts)
        h.wait_for(lambda: "checking" not in self.tip(), 60, what="the tip after the look")
        self.assertTrue(self.tip().startswith("Corvana \x96 Active"), self.tip())


if __name__ == "__main__":
    unittest.main()
