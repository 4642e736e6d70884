"""The real monitor backs up files written on a watched drive: copies after the quiet period, numbered
versions after changes, and never its own copies.
"""
import os
import unittest

import corvharness as h
from backup_monitor import BACKUP_WAIT, BackupMonitor, make_folder, read, write


class BackupVersionsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.monitor = BackupMonitor("monitor_backup_versions_e2e",
                                    "[BACKUP]\nPATH=T:\\BACKUP\nHIS=3\nDISKS=C\n")

    @classmethod
    def tearDownClass(cls):
        cls.monitor.close()

    def wait_content(self, path, data, what):
        h.wait_for(lambda: os.path.exists(path) and read(path) == data, timeout=BACKUP_WAIT, step=1, what=what)

    def test_files_are_backed_up_with_their_versions(self):
        m = self.monitor
        docs = os.path.join(m.source, "docs")
        make_folder(docs)
        report = os.path.join(docs, "report.txt")
        write(report, b"first draft")
        self.wait_content(m.backup("docs", "report.txt"), b"first draft", "the first backup")
        self.assertFalse(os.path.exists(m.backup("docs", "report01.txt")))

        written = os.path.getmtime(report)
        for step, text in enumerate((b"second draft", b"third draft", b"final"), 1):
            write(report, text)
            os.utime(report, (written + 10 * step, written + 10 * step))  # a distinct write time for each
            self.wait_content(m.backup("docs", "report.txt"), text, "the backup of %r" % text)
        names = sorted(h.backup_listing(m.backup("docs")))
        self.assertEqual(names, ["report.txt", "report01.txt", "report02.txt"])
        self.assertEqual(read(m.backup("docs", "report01.txt")), b"third draft")
        self.assertEqual(read(m.backup("docs", "report02.txt")), b"second draft")
        # The copy keeps the source's write time.
        self.assertAlmostEqual(os.path.getmtime(m.backup("docs", "report.txt")), os.path.getmtime(report), delta=2)

    def test_backup_tree_is_never_backed_up_again(self):
        m = self.monitor
        # The backup drive is watched too; the worker's own copies must not be queued or copied.
        misc = os.path.join(m.source, "misc")
        make_folder(misc)
        write(os.path.join(misc, "once.txt"), b"once")
        self.wait_content(m.backup("misc", "once.txt"), b"once", "the backup")
        # Two more drains, each proven by a sentinel's copy: the first would copy what the watcher of
        # the backup drive queued from the first copy, the second a copy of that copy.
        for sentinel in ("sentinel1.txt", "sentinel2.txt"):
            write(os.path.join(misc, sentinel), sentinel.encode())
            self.wait_content(m.backup("misc", sentinel), sentinel.encode(), "the drain that copies " + sentinel)
        self.assertFalse(os.path.exists(os.path.join(m.backup_drive, "BACKUP", "T")))


if __name__ == "__main__":
    unittest.main()
