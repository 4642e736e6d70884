"""The status and history window of the real monitor, opened from the tray menu (Show > History...): it
lists the copy made, the failure of a locked file with its reason and the day's archive, in the order
they happened, newest first; "Failures only" leaves the failure alone; and the history survives a
restart, read from its file in the configuration folder."""
import os
import time
import unittest

import corvharness as h
from backup_monitor import BACKUP_WAIT, read, write
from monitor_ui import Monitor

OLD = time.time() - 3 * 86400
STATE = 301
LIST = 302
FAILURES_ONLY = 303
CAPTION = {"en": "Corvana \x96 State and history", "de": "Corvana \x96 Zustand und Verlauf"}


class HistoryWindowTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.m = Monitor("monitor_history_e2e", midday=True)
        m = cls.m
        m.prefix.write_monitor_config(backup="T:\\BACKUP", disks="ABCDEFGHIJKLMNOPQRSUVWXYZ", extra="COMPRESS=Y")
        m.prefix.install(m.PROGRAM_FOLDER, "corvand.exe", "zip.dll")
        cls.backup = os.path.join(m.drive, "BACKUP")
        # An aged copy of a tree the monitor wrote before: the day's first wake archives it.
        h.mark_drive_folder(os.path.join(cls.backup, "T"))
        aged = os.path.join(cls.backup, "T", "old", "aged.txt")
        os.makedirs(os.path.dirname(aged))
        write(aged, b"aged copy")
        os.utime(aged, (OLD, OLD))

    @classmethod
    def tearDownClass(cls):
        cls.m.close()

    def rows(self, dialog):
        rc, out = self.m.winmsg("items", self.m.control(dialog, LIST)["hwnd"])
        return [line.rstrip("\r") for line in out.splitlines() if line.strip()]

    def window(self, language):
        """The open window, found by its caption (compared here: the dash does not pass a command line)."""
        found = [w for w in self.m.winmsg.find("#32770") if w["visible"] and w["caption"] == CAPTION[language]]
        return found[0] if found else None

    def open_window(self, language):
        self.m.choose("show", "history")
        return h.wait_for(lambda: self.window(language), 15, what="the history window")

    def test_lists_copy_failure_and_archive_and_filters_failures(self):
        m = self.m
        m.start("en")
        work = os.path.join(m.drive, "work")
        os.makedirs(work)
        time.sleep(2)  # Wine watches inside a new folder only once told of its creation
        write(os.path.join(work, "locked.txt"), b"held by another program")
        locker = m.session.start(m.winmsg.exe, "lock", "T:\\work\\locked.txt", "600")
        self.addCleanup(h._end, locker)
        h.wait_for(lambda: locker.stdout.readline().startswith(b"locked"), 30, what="the lock")
        write(os.path.join(work, "report.txt"), b"the report")
        copy = os.path.join(self.backup, "T", "work", "report.txt")
        h.wait_for(lambda: os.path.exists(copy) and read(copy) == b"the report", BACKUP_WAIT, step=1,
                   what="the backup of report.txt")
        archives = h.wait_for(lambda: [n for n in os.listdir(self.backup) if n.lower().endswith(".zip")], 20,
                              what="the day's archive")

        dialog = self.open_window("en")
        state = m.control(dialog, STATE)["text"]
        self.assertTrue(state.startswith("Active \x96 last backup "), state)
        self.assertIn("1 file waiting", state)  # the locked file
        rows = h.wait_for(lambda: (lambda r: r if len(r) >= 3 else None)(self.rows(dialog)), 10,
                          what="three rows")
        m.screenshot("history-window-en.png")
        # Each row: the moment, a tab, what happened. Newest first: the archive came before the drain.
        what = [r.split("\t", 1)[1] for r in rows]
        copied = [i for i, w in enumerate(what) if w.lower() == "backed up: t:\\work\\report.txt"]
        failed = [i for i, w in enumerate(what) if w.lower().startswith("not backed up: t:\\work\\locked.txt \x96 ")]
        archived = [i for i, w in enumerate(what)
                    if w.lower().startswith("daily archive made: t:\\backup\\" + archives[0].lower() + " (")]
        self.assertEqual((len(copied), len(failed), len(archived)), (1, 1, 1), rows)
        self.assertGreater(archived[0], max(copied[0], failed[0]), "newest first: %s" % rows)
        self.assertGreater(len(what[failed[0]]), len("not backed up: t:\\work\\locked.txt \x96 ") + 5,
                           "the failure gives its reason")
        # The moment of each row is the platform's time of today, without a date.
        for r in rows:
            self.assertRegex(r.split("\t", 1)[0], r"^\d{1,2}:\d{2}")

        m.click_control(dialog, FAILURES_ONLY)
        only = h.wait_for(lambda: (lambda r: r if len(r) == 1 else None)(self.rows(dialog)), 10,
                          what="the failures alone")
        self.assertTrue(only[0].split("\t", 1)[1].lower().startswith("not backed up: t:\\work\\locked.txt"), only)
        m.winmsg.post(dialog["hwnd"], 0x0111, 2, 0)  # Close (IDCANCEL)
        h.wait_for(lambda: not self.window("en"), 10, what="the window to close")

        # The history is in the configuration folder as UTF-8 lines behind the mark, and comes back after a
        # restart.
        m.stop()
        h._end(locker)
        with open(m.prefix.appdata("corvan", "history.log"), encoding="utf-8-sig") as f:
            lines = f.read().splitlines()
        self.assertTrue(any("\tcopy\t" in l and l.lower().endswith("t:\\work\\report.txt") for l in lines), lines)
        m.start("de")
        dialog = self.open_window("de")
        rows = self.rows(dialog)
        self.assertTrue(any(r.split("\t", 1)[1].lower() == "gesichert: t:\\work\\report.txt" for r in rows), rows)
        m.screenshot("history-window-de.png")


if __name__ == "__main__":
    unittest.main()
