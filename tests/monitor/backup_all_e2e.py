""""Back up everything now" from the tray menu of the real monitor, over a tree that was on the drive
before the monitor's first start (so nothing of it was ever copied): the box shows the files and bytes
without a copy before anything is copied, the tip counts "copying N of TOTAL", the menu's stop ends the
run halfway, a second run counts only what is still missing, and a run cut by the end of the monitor
goes on at the next start without asking, with the first count as its total, until every file has a
copy with its time and size.

The tip is read from a property of the monitor's main window (Wine's tray shows it where no other
program can read it). The Unix locale is C.UTF-8."""
import os
import re
import time
import unittest

import corvharness as h
import monitor_ui
from monitor_ui import Monitor

FOLDERS = 100
FILES_PER_FOLDER = 150
TOTAL = FOLDERS * FILES_PER_FOLDER
OLD = time.time() - 30 * 86400
YES = 6

monitor_ui.LANGUAGES["c"] = "C.UTF-8"
monitor_ui.TEXTS["c"] = dict(monitor_ui.TEXTS["en"], backup_all="Back up everything now",
                             backup_all_stop="Stop backing up everything")
COPYING = re.compile(r"copying ([\d,.]+) of ([\d,.]+)")


def number(text):
    return int(text.replace(",", "").replace(".", ""))


class BackupAllTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.m = Monitor("monitor_backup_all_e2e")
        cls.tree = os.path.join(cls.m.drive, "old")
        cls.sizes = {}
        for i in range(FOLDERS):
            folder = os.path.join(cls.tree, "f%03d" % i)
            os.makedirs(folder)
            for j in range(FILES_PER_FOLDER):
                path = os.path.join(folder, "n%03d.txt" % j)
                data = b"x" * (1 + (i + j) % 7)
                with open(path, "wb") as f:
                    f.write(data)
                os.utime(path, (OLD, OLD))
                cls.sizes[path] = len(data)
        cls.bytes = sum(cls.sizes.values())
        cls.backup = os.path.join(cls.m.drive, "BACKUP")

    @classmethod
    def tearDownClass(cls):
        cls.m.close()

    def tip(self):
        return self.m.winmsg.prop_atom(self.m.hwnd, "CorvanaTip") or ""

    def copied(self):
        """The files of the tree whose copy has their time and size (names matched without case)."""
        copies = {}
        for folder, _, names in os.walk(self.backup):
            for name in names:
                path = os.path.join(folder, name)
                copies[os.path.relpath(path, self.backup).lower()] = path
        done = 0
        for path, size in self.sizes.items():
            copy = copies.get(os.path.join("t", os.path.relpath(path, self.m.drive)).lower())
            try:
                if copy and os.path.getsize(copy) == size and int(os.path.getmtime(copy)) == int(os.path.getmtime(path)):
                    done += 1
            except FileNotFoundError:
                pass  # a copy moving aside into its versions while we look: counted at the next look
        return done

    def marker(self):
        return os.path.exists(self.m.prefix.appdata("corvan", "everything.run"))

    def box_text(self):
        box = h.wait_for(lambda: self.m.dialogs("Corvana"), 120, what="the box with the count")[0]
        # The text holds line ends, which split its row of the listing: read the listing whole.
        rc, out = self.m.winmsg("children", box["hwnd"])
        return out.replace("\r", " ").replace("\n", " ")

    def progress(self):
        found = COPYING.search(self.tip())
        return (number(found.group(1)), number(found.group(2))) if found else None

    def test_count_copy_stop_and_go_on_after_a_restart(self):
        m = self.m
        m.start("c")
        # The first start copies nothing of what was there.
        time.sleep(3)
        self.assertEqual(0, self.copied())

        m.choose("backup_all")
        text = self.box_text()
        self.assertIn("%s files" % format(TOTAL, ","), text)
        self.assertIn("(%s bytes)" % format(self.bytes, ","), text)
        self.assertIn("T:\\BACKUP", text)
        self.assertFalse(self.marker(), "a marker before the yes")
        self.assertEqual(0, self.copied(), "copied before the yes")
        self.assertTrue(m.winmsg.click_button("Corvana", YES))

        first = h.wait_for(lambda: (lambda p: p if p and p[0] >= 1000 else None)(self.progress()), 300,
                           what="the tip counting the copies")
        self.assertEqual(TOTAL, first[1], self.tip())
        self.assertTrue(self.marker())
        m.choose("backup_all_stop")
        h.wait_for(lambda: not self.progress(), 30, what="the tip after the stop")
        self.assertFalse(self.marker(), "the stop leaves its marker")
        time.sleep(20)  # the batch queued at the stop is copied, nothing after it
        stopped_at = self.copied()
        time.sleep(5)
        self.assertEqual(stopped_at, self.copied(), "copies go on after the stop")
        self.assertGreater(stopped_at, 0)
        self.assertLess(stopped_at, TOTAL, "the stop came after the end: make the tree larger")

        # A second run counts what is still missing, and the end of the monitor cuts it.
        m.choose("backup_all")
        text = self.box_text()
        self.assertIn("%s files" % format(TOTAL - stopped_at, ","), text)
        self.assertTrue(m.winmsg.click_button("Corvana", YES))
        h.wait_for(lambda: (lambda p: p if p and p[0] >= 500 else None)(self.progress()), 300,
                   what="the second run's copies")
        m.stop()
        self.assertTrue(self.marker(), "the end of the monitor took the run's marker")
        cut_at = self.copied()
        self.assertLess(cut_at, TOTAL, "the run ended before the monitor: make the tree larger")

        # The next start goes on without asking.
        m.start("c")
        resumed = h.wait_for(self.progress, 300, what="the run going on after the start")
        self.assertEqual(TOTAL - stopped_at, resumed[1], "the total of the run as first counted")
        self.assertFalse(m.dialogs("Corvana"), "a box at the start")
        h.wait_for(lambda: self.copied() == TOTAL, 600, what="every file copied")
        h.wait_for(lambda: not self.marker(), 60, what="the marker's end")
        h.wait_for(lambda: not self.progress(), 60, what="the tip after the run")
        # Copies of unchanged files were made once: no numbered versions beside them.
        versions = [n for _, _, names in os.walk(self.backup) for n in names if re.match(r"n\d{3}0\d\.txt$", n)]
        self.assertEqual([], versions[:5])

        # The configuration program's offer taken: its marker, not yet counted, and its message start a
        # run without a box.
        for j in range(20):
            path = os.path.join(self.tree, "f000", "later%02d.txt" % j)
            with open(path, "wb") as f:
                f.write(b"later")
            os.utime(path, (OLD, OLD))
            self.sizes[path] = 5
        with open(m.prefix.appdata("corvan", "everything.run"), "wb") as f:
            f.write(b"0 0\r\n")
        self.assertTrue(m.winmsg.post(m.hwnd, 0x400 + 26))
        h.wait_for(lambda: self.copied() == TOTAL + 20, 300, what="the offered run's copies")
        h.wait_for(lambda: not self.marker(), 60, what="the offered run's marker to go")
        self.assertFalse(m.dialogs("Corvana"), "a box for an offered run")


if __name__ == "__main__":
    unittest.main()
