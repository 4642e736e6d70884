"""Reloads of the real monitor: the watchers are ended and started again, queued files survive, and a
reload during a drain with the file list dialog open completes without leaving a thread blocked.
"""
import glob
import os
import unittest

import corvharness as h
from backup_monitor import BACKUP_WAIT, BackupMonitor, make_folder, read, write

RELOAD_MESSAGE = 1035
WM_COMMAND = 0x111
WM_NULL = 0
CMD_FILE_LIST = 201


class ReloadTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.monitor = BackupMonitor("monitor_backup_reload_e2e", "[BACKUP]\nPATH=T:\\BACKUP\nHIS=0\nDISKS=C\n")
        cls.window = cls.monitor.winmsg.find("_CORVMON_WND")[0]["hwnd"]

    @classmethod
    def tearDownClass(cls):
        cls.monitor.close()

    def responsive(self):
        """The GUI thread answers a sent message (winmsg gives up after 10 s)."""
        return self.monitor.winmsg.send(self.window, WM_NULL) is not None

    def wait_content(self, path, data, what):
        h.wait_for(lambda: os.path.exists(path) and read(path) == data, timeout=BACKUP_WAIT, step=1, what=what)

    def test_reload_during_a_drain_with_the_file_list_open(self):
        m = self.monitor
        folder = os.path.join(m.source, "big")
        make_folder(folder)
        self.assertTrue(m.winmsg.post(self.window, WM_COMMAND, CMD_FILE_LIST))
        with open(os.path.join(folder, "large.bin"), "wb") as f:
            for _ in range(100):
                f.write(os.urandom(1 << 20))
        write(os.path.join(folder, "small.txt"), b"small")
        # The drain is under way while the new copy is still under its temporary name.
        h.wait_for(lambda: glob.glob(m.backup("big", "cv~*.tmp")) or os.path.exists(m.backup("big", "large.bin")),
                   timeout=BACKUP_WAIT, step=0.05, what="the drain to start")
        self.assertTrue(m.winmsg.post(self.window, RELOAD_MESSAGE))
        self.assertTrue(h.wait_for(self.responsive, timeout=60, step=1, what="the GUI thread after the reload"))
        self.assertTrue(m.winmsg.find("#32770"), "the file list dialog is still open")
        # The file being copied was finished; what the reload interrupted is still queued and backed up
        # at the next drain.
        h.wait_for(lambda: os.path.exists(m.backup("big", "large.bin")), timeout=BACKUP_WAIT, step=1,
                   what="the large file's backup")
        self.assertEqual(os.path.getsize(m.backup("big", "large.bin")), 100 << 20)
        after = os.path.join(m.source, "after")
        make_folder(after)
        write(os.path.join(after, "new.txt"), b"new")
        self.wait_content(m.backup("after", "new.txt"), b"new", "a file written after the reload")
        self.wait_content(m.backup("big", "small.txt"), b"small", "the file queued before the reload")
        for large in (os.path.join(folder, "large.bin"), m.backup("big", "large.bin")):
            os.unlink(large)

    def test_watchers_restart_after_reloads(self):
        m = self.monitor
        for _ in range(3):
            self.assertTrue(m.winmsg.post(self.window, RELOAD_MESSAGE))
        self.assertTrue(m.handled())
        folder = os.path.join(m.source, "again")
        make_folder(folder)
        write(os.path.join(folder, "seen.txt"), b"seen")
        self.wait_content(m.backup("again", "seen.txt"), b"seen", "a backup after three reloads")


if __name__ == "__main__":
    unittest.main()
