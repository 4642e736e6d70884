"""Bursts of changes: the watchers hand every change over at once, so the platform's record of changes
never overflows while they wait; nothing of a burst is lost.
"""
import os
import unittest

import corvharness as h
from backup_monitor import BACKUP_WAIT, BackupMonitor, make_folder, read, write

FILES = 1000
BURST_WAIT = BACKUP_WAIT + 180  # the drain of a thousand files takes its time under Wine


def backed_up(monitor, folder):
    path = monitor.backup(folder)
    return len(h.backup_listing(path)) if os.path.isdir(path) else 0


class BurstTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.monitor = BackupMonitor("monitor_backup_burst_e2e", "[BACKUP]\nPATH=T:\\BACKUP\nHIS=0\nDISKS=C\n")

    @classmethod
    def tearDownClass(cls):
        cls.monitor.close()

    def write_burst(self, folder):
        for i in range(FILES):
            write(os.path.join(folder, "f%04d.txt" % i), b"small file %d" % i)

    def wait_all(self, name):
        m = self.monitor
        h.wait_for(lambda: backed_up(m, name) >= FILES, timeout=BURST_WAIT, step=2,
                   what="all %d files of %s (%d so far)" % (FILES, name, backed_up(m, name)))
        self.assertEqual(backed_up(m, name), FILES)
        self.assertEqual(read(m.backup(name, "f0999.txt")), b"small file 999")

    def test_a_thousand_files_at_once_into_a_new_folder(self):
        m = self.monitor
        burst = os.path.join(m.source, "burst")
        make_folder(burst)
        self.write_burst(burst)
        self.wait_all("burst")

    def test_a_thousand_files_during_the_copy_of_a_large_file(self):
        m = self.monitor
        big = os.path.join(m.source, "big")
        during = os.path.join(m.source, "during")
        make_folder(big)
        make_folder(during)
        large = os.path.join(big, "large.bin")
        self.addCleanup(lambda: [os.unlink(p) for p in (large, m.backup("big", "large.bin")) if os.path.exists(p)])
        with open(large, "wb") as f:
            block = os.urandom(1 << 20)
            for _ in range(600):
                f.write(block)
        # The copy has begun once something of it lies in the backup folder.
        h.wait_for(lambda: os.path.isdir(m.backup("big")) and os.listdir(m.backup("big")),
                   timeout=BACKUP_WAIT, step=0.1, what="the copy of the large file to begin")
        self.write_burst(during)
        h.wait_for(lambda: os.path.exists(m.backup("big", "large.bin"))
                   and os.path.getsize(m.backup("big", "large.bin")) == 600 << 20,
                   timeout=BURST_WAIT, step=1, what="the large file's backup")
        self.wait_all("during")


if __name__ == "__main__":
    unittest.main()
