"""A full backup drive: the worker shows one error box per drain, keeps every file pending and loses none
of the copies already stored; once there is room again everything is backed up, and a box left open holds up
no backup.

The backup drive T: is a 1 MiB tmpfs (mounting needs root; the test is skipped where that is refused).
"""
import os
import subprocess
import tempfile
import unittest

import corvharness as h
from backup_monitor import BACKUP_WAIT, BackupMonitor, make_folder, read, write

RELOAD_MESSAGE = 1035


class FullDiskTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.mount = tempfile.mkdtemp(prefix="corvana-full-", dir=h.test_root())
        result = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", cls.mount],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if result.returncode != 0:
            os.rmdir(cls.mount)
            raise unittest.SkipTest("cannot mount a small file system here")
        try:
            cls.monitor = BackupMonitor("monitor_backup_full_disk_e2e",
                                        "[BACKUP]\nPATH=T:\\BACKUP\nHIS=2\nDISKS=C\n", backup_folder=cls.mount)
        except BaseException:
            subprocess.run(["umount", cls.mount])
            os.rmdir(cls.mount)
            raise

    @classmethod
    def tearDownClass(cls):
        cls.monitor.close()
        subprocess.run(["umount", cls.mount])
        os.rmdir(cls.mount)

    def boxes(self):
        return self.monitor.winmsg.find("#32770", "Corvana")

    def close_box(self):
        self.assertTrue(self.monitor.winmsg.click_button("Corvana", "1"))
        h.wait_for(lambda: not self.boxes(), timeout=20, what="the box to close")

    def test_full_drive_shows_one_box_per_drain_and_loses_nothing(self):
        m = self.monitor
        data = os.path.join(m.source, "data")
        make_folder(data)
        stored = os.path.join(data, "stored.txt")
        write(stored, b"stored before the drive filled up")
        h.wait_for(lambda: os.path.exists(m.backup("data", "stored.txt")), timeout=BACKUP_WAIT, step=1,
                   what="the first backup")
        filler = h.fill_disk(m.backup_drive)

        write(stored, b"changed while the drive is full")
        write(os.path.join(data, "new.txt"), b"new while the drive is full")
        for drain in (1, 2):
            h.wait_for(self.boxes, timeout=BACKUP_WAIT, step=1, what="the error box of drain %d" % drain)
            self.assertEqual(len(self.boxes()), 1)
            # Wine paints the message text itself (no child control to read); the box has its one button.
            buttons = [c["text"] for c in m.winmsg.children(self.boxes()[0]["hwnd"]) if c["cls"] == "Button"]
            self.assertEqual(buttons, ["OK"])
            self.close_box()
            # A reload waits until the worker is idle: once the probe behind it is handled, the drain
            # is over, and any second box of it would be showing.
            self.assertTrue(m.winmsg.post(m.winmsg.find("_CORVMON_WND")[0]["hwnd"], RELOAD_MESSAGE))
            m.handled()
            self.assertEqual(self.boxes(), [], "the rest of the drain shows no second box")
            self.assertEqual(read(m.backup("data", "stored.txt")), b"stored before the drive filled up")
            self.assertFalse(os.path.exists(m.backup("data", "new.txt")))
            if drain == 2:
                os.unlink(filler)
            # The next drain comes after the next newly queued file, in a folder made after the reload
            # (Wine's new watchers see only folders made after them).
            wake = os.path.join(m.source, "wake%d" % drain)
            make_folder(wake)
            write(os.path.join(wake, "wake.txt"), b"w")
        h.wait_for(lambda: os.path.exists(m.backup("data", "new.txt")), timeout=BACKUP_WAIT, step=1,
                   what="the backups once there is room")
        self.assertEqual(read(m.backup("data", "stored.txt")), b"changed while the drive is full")
        self.assertEqual(read(m.backup("data", "stored01.txt")), b"stored before the drive filled up")
        self.assertEqual(read(m.backup("data", "new.txt")), b"new while the drive is full")

    def test_open_box_holds_up_no_backup(self):
        m = self.monitor
        held = os.path.join(m.source, "held")
        make_folder(held)
        filler = h.fill_disk(m.backup_drive)
        write(os.path.join(held, "first.txt"), b"meets the full drive")
        h.wait_for(self.boxes, timeout=BACKUP_WAIT, step=1, what="the error box")
        # Room again while the box stays open: the next changes are backed up all the same.
        os.unlink(filler)
        later = os.path.join(m.source, "later")
        make_folder(later)
        write(os.path.join(later, "after.txt"), b"changed while the box is open")
        h.wait_for(lambda: os.path.exists(m.backup("later", "after.txt")) and
                   read(m.backup("later", "after.txt")) == b"changed while the box is open",
                   timeout=BACKUP_WAIT, step=1, what="a backup while the box is open")
        self.assertEqual(len(self.boxes()), 1, "one box at a time")
        self.close_box()


if __name__ == "__main__":
    unittest.main()
