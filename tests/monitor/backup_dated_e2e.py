"""Dated backup folders and read-only sources with the real monitor: with DATE set the copies go into the
backup folder's name followed by month and day, beside the configured folder; a read-only source is
backed up at every change, its copies read-only like it.
"""
import os
import unittest

import corvharness as h
from backup_monitor import BACKUP_WAIT, BackupMonitor, make_folder, read, write


class DatedFolderTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.monitor = BackupMonitor("monitor_backup_dated_e2e",
                                    "[BACKUP]\nPATH=T:\\Backup\nHIS=1\nDATE=0\nDISKS=C\n",
                                    midday=True)  # the day of the folder must not change meanwhile

    @classmethod
    def tearDownClass(cls):
        cls.monitor.close()

    def month_day(self):
        """Month and day of the monitor's local date, asked of the platform under the same clock."""
        _, month, day = self.monitor.winmsg.today()[:3]
        return "%02d%02d" % (month, day)

    def dated(self, *parts):
        return os.path.join(self.monitor.backup_drive, "BACKUP" + self.month_day(), "S", *parts)

    def wait_content(self, path, data, what):
        h.wait_for(lambda: os.path.exists(path) and read(path) == data, timeout=BACKUP_WAIT, step=1, what=what)

    def test_read_only_source_is_backed_up_at_every_change_into_the_dated_folder(self):
        m = self.monitor
        folder = os.path.join(m.source, "plans")
        make_folder(folder)
        plan = os.path.join(folder, "plan.txt")
        for n, text in enumerate((b"plan A", b"plan B", b"plan C"), 1):
            if os.path.exists(plan):
                os.chmod(plan, 0o644)
            write(plan, text)
            os.chmod(plan, 0o444)  # read-only, as Wine shows it
            self.wait_content(self.dated("plans", "plan.txt"), text, "backup %d" % n)
        self.assertEqual(read(self.dated("plans", "plan00.txt")), b"plan B")
        self.assertEqual(sorted(h.backup_listing(self.dated("plans"))), ["plan.txt", "plan00.txt"])
        rc, out = m.winmsg("attrib", "T:\\BACKUP%s\\S\\plans\\plan.txt" % self.month_day())
        self.assertEqual(rc, 0)
        self.assertTrue(int(out.strip(), 16) & 1, "the copy is read-only like its source: %s" % out)
        self.assertFalse(os.path.exists(os.path.join(m.backup_drive, "Backup")), "the configured folder stays unused")
        self.assertFalse(os.path.exists(os.path.join(m.backup_drive, "BACKUP")))
        os.chmod(plan, 0o644)


if __name__ == "__main__":
    unittest.main()
