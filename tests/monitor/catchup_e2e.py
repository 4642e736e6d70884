"""Catch-up scans with the real monitor: files written while it did not run are backed up after its next
start, files it had backed up are not copied again, and with SCAN set it finds changes that Wine never
reports (in folders that existed before the watch began).
"""
import os
import time
import unittest

import corvharness as h
from backup_monitor import BACKUP_WAIT, make_folder, read, write
from tray_e2e import colour_name

WM_COMMAND = 0x0111
ACTIVE_COMMAND = 101
STOP_COMMAND = 102
EXIT_COMMAND = 999
SCAN_WAIT = 60 + 2 * BACKUP_WAIT  # SCAN=1: a minute, then the quiet period


class CatchUpTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = h.Display(private=True)  # the tray icon is compared
        cls.prefix = h.Prefix("monitor_catchup_e2e", fresh=True)
        cls.source = cls.prefix.map_drive("s")
        cls.backup_drive = cls.prefix.map_drive("t")
        cls.appdata = cls.prefix.appdata("corvan")
        os.makedirs(cls.appdata, exist_ok=True)
        with open(os.path.join(cls.appdata, "corvand.ini"), "w", newline="\r\n") as f:
            f.write("[BACKUP]\nPATH=T:\\BACKUP\nHIS=2\nDISKS=C\nSCAN=1\nRETRY=20\n")
        cls.session = h.WineSession(cls.prefix)
        cls.winmsg = h.Winmsg(cls.session)
        cls.proc = None

    @classmethod
    def tearDownClass(cls):
        if cls.proc is not None and cls.proc.poll() is None:
            cls.stop()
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
        self.assertTrue(os.path.exists(os.path.join(self.appdata, "look-S.rec")), "the look's record is kept")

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
        self.assertEqual(sorted(h.backup_listing(self.backup("docs"))), ["kept.txt", "new folder", "while down.txt"])
        self.assertEqual(copied_at, os.path.getmtime(self.backup("docs", "kept.txt")))

    def test_2_scan_setting_finds_changes_in_folders_wine_does_not_report(self):
        # "docs" existed before this run's watch began: Wine reports nothing below it.
        docs = os.path.join(self.source, "docs")
        write(os.path.join(docs, "unreported.txt"), b"found by the periodic scan")
        self.wait_content(self.backup("docs", "unreported.txt"), b"found by the periodic scan",
                          "the periodic scan's backup", timeout=SCAN_WAIT)

    def test_3_a_drive_that_appears_gets_a_watcher(self):
        drive = self.prefix.map_drive("r")
        # The monitor looks at the set of drives at every tick: until it has, nothing on R: is seen.
        # New folders, one every few seconds, until one of them is backed up (the files keep the quiet
        # period from ending; RETRY bounds the wait).
        probes = []

        def probe_backed_up():
            if not probes or time.time() - probes[-1][1] > 6:
                name = "probe%d" % len(probes)
                os.makedirs(os.path.join(drive, name))
                time.sleep(2)
                write(os.path.join(drive, name, "new drive.txt"), b"on a drive mapped later")
                probes.append((name, time.time()))
            return any(os.path.exists(os.path.join(self.backup_drive, "BACKUP", "R", p, "new drive.txt"))
                       for p, _ in probes)

        h.wait_for(probe_backed_up, timeout=3 * BACKUP_WAIT, step=1, what="a backup from the new drive R:")

    def test_4_stop_mode_still_drops_changes(self):
        docs = os.path.join(self.source, "docs")
        self.winmsg.post(self.hwnd, WM_COMMAND, STOP_COMMAND, 0)
        h.wait_for(lambda: colour_name(h.tray_icon_colour()) == "stop", 30, what="the Stop icon")
        write(os.path.join(docs, "while stopped.txt"), b"changed in Stop mode")
        # A dropped change shows nothing: this gives Wine time to report it while Stop is still on.
        time.sleep(1.5)
        self.winmsg.post(self.hwnd, WM_COMMAND, ACTIVE_COMMAND, 0)
        h.wait_for(lambda: colour_name(h.tray_icon_colour()) == "active", 10, what="the Active icon")
        # Evidence that a periodic scan ran after Stop ended: a later file in the same folder is found.
        write(os.path.join(docs, "after stop.txt"), b"changed after Stop")
        self.wait_content(self.backup("docs", "after stop.txt"), b"changed after Stop",
                          "the periodic scan after Stop", timeout=SCAN_WAIT)
        self.assertFalse(os.path.exists(self.backup("docs", "while stopped.txt")),
                         "a change made in Stop mode was backed up")


if __name__ == "__main__":
    unittest.main()
