"""Nothing waits for an unrelated change: files restored from files.log at start and a file that was
locked go out by themselves; renamed and moved-in files are backed up under their new names. (An error
box left open holds up no backup: backup_full_disk_e2e.)

RETRY=20 (a setting the configuration program does not show) makes the worker's retries of pending
files come every 20 s instead of every few minutes.
"""
import os
import unittest

import corvharness as h
from backup_monitor import BACKUP_WAIT, BackupMonitor, make_folder, read, write

# The setting's 20 s are checked at the 16 s ticks: a retry comes 32 s after the last wake at most.
RETRY_WAIT = 90


def restore_list(monitor):
    """A file left pending by the last run, in a folder that exists before the watch begins."""
    kept = os.path.join(monitor.source, "kept")
    os.makedirs(kept)
    write(os.path.join(kept, "restored.txt"), b"pending since the last run")
    with open(os.path.join(monitor.appdata, "files.log"), "wb") as f:
        f.write(b"S:\\kept\\restored.txt\r\n")


class PendingTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.monitor = BackupMonitor("monitor_backup_pending_e2e",
                                    "[BACKUP]\nPATH=T:\\BACKUP\nHIS=1\nDISKS=C\nRETRY=20\n"
                                    "[FOLDERS]\nF0=S:\\OUTSIDE\n",
                                    before_start=restore_list)

    @classmethod
    def tearDownClass(cls):
        cls.monitor.close()

    def wait_content(self, path, data, what, timeout=BACKUP_WAIT):
        h.wait_for(lambda: os.path.exists(path) and read(path) == data, timeout=timeout, step=1, what=what)

    def boxes(self):
        return self.monitor.winmsg.find("#32770", "Corvana")

    def test_file_restored_from_the_list_goes_out_without_any_other_change(self):
        m = self.monitor
        self.wait_content(m.backup("kept", "restored.txt"), b"pending since the last run",
                          "the backup of the restored file")

    def test_renamed_and_moved_in_files_are_backed_up_under_their_new_names(self):
        m = self.monitor
        docs = os.path.join(m.source, "docs")
        outside = os.path.join(m.source, "outside")
        make_folder(docs)
        make_folder(outside)
        write(os.path.join(docs, "draft.txt"), b"the draft")
        write(os.path.join(outside, "moved.txt"), b"from a folder that is not backed up")
        self.wait_content(m.backup("docs", "draft.txt"), b"the draft", "the first backup")
        self.assertFalse(os.path.exists(os.path.join(m.backup_drive, "BACKUP", "S", "outside")))
        os.rename(os.path.join(docs, "draft.txt"), os.path.join(docs, "final.txt"))
        os.rename(os.path.join(outside, "moved.txt"), os.path.join(docs, "moved.txt"))
        self.wait_content(m.backup("docs", "final.txt"), b"the draft", "the renamed file's backup")
        self.wait_content(m.backup("docs", "moved.txt"), b"from a folder that is not backed up",
                          "the moved-in file's backup")
        self.assertEqual(read(m.backup("docs", "draft.txt")), b"the draft", "the old backup stays")

    def test_locked_file_goes_out_once_unlocked_without_any_other_change(self):
        m = self.monitor
        shared = os.path.join(m.source, "shared")
        make_folder(shared)
        write(os.path.join(shared, "book.xls"), b"numbers")
        locker = m.session.start(m.winmsg.exe, "lock", "S:\\shared\\book.xls", "600")
        h.wait_for(lambda: locker.stdout.readline().startswith(b"locked"), timeout=30, what="the lock")
        # A drain has run while the file was locked once the free file is backed up.
        write(os.path.join(shared, "free.txt"), b"free")
        self.wait_content(m.backup("shared", "free.txt"), b"free", "the free file's backup")
        self.assertFalse(os.path.exists(m.backup("shared", "book.xls")))
        h._end(locker)
        self.wait_content(m.backup("shared", "book.xls"), b"numbers", "the backup once unlocked",
                          timeout=RETRY_WAIT)


if __name__ == "__main__":
    unittest.main()
