"""The file list dialog open while hundreds of files change at once: the monitor keeps answering its
tray and backs the files up as soon as it would with the dialog closed. Real X clicks, real files."""
import os
import time
import unittest

import corvharness as h
from backup_monitor import BACKUP_WAIT
from monitor_ui import Monitor

BURST = 400
ABOUT_BOX_OK = 1


class FileListBurstTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.m = Monitor("monitor_file_list_burst_e2e")

    @classmethod
    def tearDownClass(cls):
        cls.m.close()

    def backup(self, name):
        return os.path.join(self.m.drive, "BACKUP", "T", "burst", name)

    def test_a_burst_with_the_dialog_open_starves_neither_the_tray_nor_the_worker(self):
        m = self.m
        m.start("en")
        m.choose("show", "file_list")
        dialog = m.wait_dialog(m.texts["list_caption"])
        folder = os.path.join(m.drive, "burst")
        os.makedirs(folder)
        time.sleep(2)  # Wine watches inside a new folder only once told of its creation
        names = ["file %03d.txt" % i for i in range(BURST)]
        for name in names:
            with open(os.path.join(folder, name), "wb") as f:
                f.write(name.encode())
        last_write = time.monotonic()

        # A tray command right after the burst: the menu opens and its item takes effect while the
        # watchers' requests for refreshes are still coming in and nothing is backed up yet.
        m.choose("info")
        about = m.wait_dialog(m.texts["about_caption"], timeout=10)
        self.assertFalse(os.path.exists(self.backup(names[0])), "the quiet period cannot be over yet")
        m.click_control(about, ABOUT_BOX_OK)
        h.wait_for(lambda: not m.dialogs(m.texts["about_caption"]), 10, what="the about box to close")

        # The dialog catches up with the whole burst within a few refills.
        h.wait_for(lambda: len(m.list_lines(dialog)) == BURST, 20,
                   what="all %d files in the list" % BURST)
        # The worker wakes two quiet ticks after the last file, as with the dialog closed.
        remaining = BACKUP_WAIT - (time.monotonic() - last_write)
        h.wait_for(lambda: all(os.path.exists(self.backup(n)) for n in names), remaining,
                   what="the backups of the whole burst")
        h.wait_for(lambda: m.list_lines(dialog) == [], 15, what="the emptied list after the drain")
        self.assertTrue(m.running())


if __name__ == "__main__":
    unittest.main()
