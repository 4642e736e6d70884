"""The real monitor follows what programs do with files: a save through a temporary file that is renamed,
a file deleted before its backup, a file held locked by another program.
"""
import os
import unittest

import corvharness as h
from backup_monitor import BACKUP_WAIT, BackupMonitor, make_folder, read, write


class BackupQueueTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.monitor = BackupMonitor("monitor_backup_queue_e2e",
                                    "[BACKUP]\nPATH=T:\\BACKUP\nHIS=0\nDISKS=C\n")

    @classmethod
    def tearDownClass(cls):
        cls.monitor.close()

    def wait_content(self, path, data, what):
        h.wait_for(lambda: os.path.exists(path) and read(path) == data, timeout=BACKUP_WAIT, step=1, what=what)

    def test_save_through_temporary_file_and_deleted_file(self):
        m = self.monitor
        work = os.path.join(m.source, "work")
        make_folder(work)
        temp = os.path.join(work, "~wrl0001.tmp")
        write(temp, b"saved by an editor")
        os.rename(temp, os.path.join(work, "letter.doc"))
        scratch = os.path.join(work, "scratch.txt")
        write(scratch, b"gone before the drain")
        os.unlink(scratch)
        self.wait_content(m.backup("work", "letter.doc"), b"saved by an editor", "the renamed document's backup")
        self.assertEqual(h.backup_listing(m.backup("work")), ["letter.doc"])

    def test_locked_file_is_backed_up_once_free(self):
        m = self.monitor
        shared = os.path.join(m.source, "shared")
        make_folder(shared)
        book = os.path.join(shared, "book.xls")
        write(book, b"numbers")
        # Another program holds the file open without sharing through the first drain.
        locker = m.session.start(m.winmsg.exe, "lock", "S:\\shared\\book.xls", "60")
        h.wait_for(lambda: locker.stdout.readline().startswith(b"locked"), timeout=30, what="the lock")
        write(os.path.join(shared, "other.txt"), b"other")
        self.wait_content(m.backup("shared", "other.txt"), b"other", "the free file's backup")
        self.assertFalse(os.path.exists(m.backup("shared", "book.xls")))
        self.assertEqual(m.winmsg.find("#32770"), [], "a locked file shows no error box")
        h._end(locker)
        # The next drain (after the next newly queued file) takes it.
        write(os.path.join(shared, "trigger.txt"), b"wake")
        self.wait_content(m.backup("shared", "book.xls"), b"numbers", "the backup of the file once free")


if __name__ == "__main__":
    unittest.main()
