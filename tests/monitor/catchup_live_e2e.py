"""Files that appear live by a route that writes nothing: a file moved in from outside the drive with
its old time, a folder moved in, one moved out of an excluded folder, one renamed. Wine reports a move
as one record for the name that appeared; the monitor queues a file so named and looks at a folder's
tree at once, so every file is backed up under its new path.
"""
import os
import shutil
import tempfile
import time
import unittest

import corvharness as h
from backup_monitor import BACKUP_WAIT, BackupMonitor, make_folder, read, write

OLD = time.mktime((2016, 3, 1, 9, 30, 0, 0, 0, -1))  # a last-write time long before the watch began


def old_file(path, data):
    write(path, data)
    os.utime(path, (OLD, OLD))


class LiveAppearanceTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.outside = tempfile.mkdtemp(prefix="corvana-outside-")
        cls.monitor = BackupMonitor("monitor_catchup_live_e2e",
                                    "[BACKUP]\nPATH=T:\\BACKUP\nHIS=2\nDISKS=C\nRETRY=20\n"
                                    "[FOLDERS]\nF0=S:\\HIDDEN\n",
                                    before_start=lambda m: os.makedirs(os.path.join(m.source, "HIDDEN")))
        record = os.path.join(cls.monitor.appdata, "look-S.rec")
        h.wait_for(lambda: os.path.exists(record), timeout=60, what="the first look's record")

    @classmethod
    def tearDownClass(cls):
        cls.monitor.close()
        shutil.rmtree(cls.outside, ignore_errors=True)

    def wait_content(self, path, data, what, timeout=2 * BACKUP_WAIT):
        h.wait_for(lambda: os.path.exists(path) and read(path) == data, timeout=timeout, step=1, what=what)

    def test_a_file_moved_in_with_an_old_time(self):
        outside = os.path.join(self.outside, "single.txt")
        old_file(outside, b"moved in, old time")
        shutil.move(outside, os.path.join(self.monitor.source, "single.txt"))
        self.wait_content(self.monitor.backup("single.txt"), b"moved in, old time", "the moved file's backup")

    def test_a_folder_moved_in_from_outside_the_drive(self):
        tree = os.path.join(self.outside, "moved in")
        os.makedirs(os.path.join(tree, "deep"))
        names = ["f%02d.txt" % i for i in range(20)]
        for name in names:
            old_file(os.path.join(tree, name), name.encode())
        old_file(os.path.join(tree, "deep", "inner.txt"), b"one level down")
        shutil.move(tree, os.path.join(self.monitor.source, "moved in"))
        for name in names:
            self.wait_content(self.monitor.backup("moved in", name), name.encode(), "the backup of " + name)
        self.wait_content(self.monitor.backup("moved in", "deep", "inner.txt"), b"one level down",
                          "the backup one level down")

    def test_a_folder_moved_out_of_an_excluded_folder(self):
        hidden = os.path.join(self.monitor.source, "HIDDEN", "drafts")
        os.makedirs(hidden)
        for i in range(5):
            old_file(os.path.join(hidden, "d%d.txt" % i), b"draft %d" % i)
        time.sleep(2)
        os.rename(hidden, os.path.join(self.monitor.source, "drafts"))
        for i in range(5):
            self.wait_content(self.monitor.backup("drafts", "d%d.txt" % i), b"draft %d" % i,
                              "the backup of a file moved out of the excluded folder")
        self.assertFalse(os.path.exists(self.monitor.backup("HIDDEN")), "the excluded folder was backed up")

    def test_a_folder_renamed_live(self):
        album = os.path.join(self.monitor.source, "album")
        make_folder(album)
        for i in range(4):
            write(os.path.join(album, "p%d.jpg" % i), b"picture %d" % i)
        for i in range(4):
            self.wait_content(self.monitor.backup("album", "p%d.jpg" % i), b"picture %d" % i, "the first backups")
        os.rename(album, os.path.join(self.monitor.source, "album 2016"))
        for i in range(4):
            self.wait_content(self.monitor.backup("album 2016", "p%d.jpg" % i), b"picture %d" % i,
                              "the backup under the renamed folder")


if __name__ == "__main__":
    unittest.main()
