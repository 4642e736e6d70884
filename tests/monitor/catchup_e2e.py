"""Catch-up scans with the real monitor: files written while it did not run are backed up after its next
start, files it had backed up are not copied again, and with SCAN set it finds changes that Wine never
reports (in folders that existed before the watch began).
"""
import os
import time
import unittest

import corvharness as h
from backup_monitor import BACKUP_WAIT, make_folder, read, write

WM_COMMAND = 0x0111
EXIT_COMMAND = 999


class CatchUpTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = h.Display()
        cls.prefix = h.Prefix("monitor_catchup_e2e", fresh=True)
        cls.source = cls.prefix.map_drive("s")
        cls.backup_drive = cls.prefix.map_drive("t")
        cls.appdata = cls.prefix.appdata("corvan")
        os.makedirs(cls.appdata, exist_ok=True)
        with open(os.path.join(cls.appdata, "corvand.ini"), "w", newline="\r\n") as f:
            f.write("[BACKUP]\nPATH=T:\\BACKUP\nHIS=2\nDISKS=C\nSCAN=1\n")
        cls.session = h.WineSession(cls.prefix)
        cls.winmsg = h.Winmsg(cls.session)
        cls.proc = None

    @classmethod
    def tearDownClass(cls):
        cls.session.close()
        cls.display.close()

    @classmethod
    def start(cls):
        cls.proc = cls.session.start(os.path.join(h.bin_dir(), "corvand.exe"))
        cls.hwnd = h.wait_for(lambda: cls.winmsg.find("_CORVMON_WND"), timeout=60, what="the monitor's window")[0]["hwnd"]
        time.sleep(2)  # the watchers open their drives

    @classmethod
    def stop(cls):
        cls.winmsg.post(cls.hwnd, WM_COMMAND, EXIT_COMMAND, 0)
        h.wait_for(lambda: cls.proc.poll() is not None, timeout=30, what="the monitor to end")

    def backup(self, *parts):
        return os.path.join(self.backup_drive, "BACKUP", "S", *parts)

    def wait_content(self, path, data, what, timeout=BACKUP_WAIT):
        h.wait_for(lambda: os.path.exists(path) and read(path) == data, timeout=timeout, step=1, what=what)

    def test_1_files_written_while_down_are_backed_up_at_the_next_start(self):
        self.start()
        docs = os.path.join(self.source, "docs")
        make_folder(docs)
        write(os.path.join(docs, "kept.txt"), b"backed up while running")
        self.wait_content(self.backup("docs", "kept.txt"), b"backed up while running", "the first backup")
        copied_at = os.path.getmtime(self.backup("docs", "kept.txt"))
        self.stop()
        self.assertTrue(os.path.exists(os.path.join(self.appdata, "watched.log")), "the moments are kept")

        time.sleep(1.5)  # a write time clearly after the moment the monitor stopped watching
        write(os.path.join(docs, "while down.txt"), b"written while the monitor did not run")
        os.makedirs(os.path.join(docs, "new folder"))
        write(os.path.join(docs, "new folder", "deep.txt"), b"in a folder made while down")

        self.start()
        self.wait_content(self.backup("docs", "while down.txt"), b"written while the monitor did not run",
                          "the backup of a file written while the monitor was down")
        self.wait_content(self.backup("docs", "new folder", "deep.txt"), b"in a folder made while down",
                          "the backup in a folder made while down")
        # The file backed up before the stop was not copied again: no version of it, the same copy.
        self.assertEqual(sorted(os.listdir(self.backup("docs"))), ["kept.txt", "new folder", "while down.txt"])
        self.assertEqual(copied_at, os.path.getmtime(self.backup("docs", "kept.txt")))

    def test_2_scan_setting_finds_changes_in_folders_wine_does_not_report(self):
        # "docs" existed before this run's watch began: Wine reports nothing below it.
        docs = os.path.join(self.source, "docs")
        write(os.path.join(docs, "unreported.txt"), b"found by the periodic scan")
        self.wait_content(self.backup("docs", "unreported.txt"), b"found by the periodic scan",
                          "the periodic scan's backup", timeout=60 + 2 * BACKUP_WAIT)
        self.stop()


if __name__ == "__main__":
    unittest.main()
