"""A crash loses no queued change: the monitor is killed (SIGKILL, by its PID) before a drain and in the
middle of one during its first run; at the next start every queued file is backed up, and no temporary
copy of the interrupted drain is left in the backup tree. A user's own file of a name like the
writer's temporary ones is kept.
"""
import os
import time
import unittest

import corvharness as h
from backup_monitor import BACKUP_WAIT, BackupMonitor, make_folder, read, write

# The list is written a few seconds after it changed.
LIST_WAIT = 15
MANY = 1000


class CrashTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.monitor = BackupMonitor("monitor_backup_crash_e2e", "[BACKUP]\nPATH=T:\\BACKUP\nHIS=1\nDISKS=C\n")

    @classmethod
    def tearDownClass(cls):
        cls.monitor.close()

    def log_lines(self):
        path = os.path.join(self.monitor.appdata, "files.log")
        if not os.path.exists(path):
            return []
        data = read(path)
        self.assertTrue(data.startswith(h.UTF8_MARK), "files.log is written in UTF-8 behind its mark")
        self.assertTrue(data.endswith(b"\r\n"), "every line of files.log ends with CR LF")
        return data[len(h.UTF8_MARK):-2].split(b"\r\n")

    def temporaries(self):
        found = []
        for folder, _, files in os.walk(os.path.join(self.monitor.backup_drive, "BACKUP")):
            found += [os.path.join(folder, f) for f in files
                      if f.lower().startswith("cv~") and f.lower() not in h.BOOKKEEPING]
        return found

    def wait_backups(self, names, folder, contents):
        m = self.monitor
        h.wait_for(lambda: all(os.path.exists(m.backup(folder, n)) for n in names), timeout=BACKUP_WAIT + 60,
                   step=1, what="the backups of every queued file in %s" % folder)
        for n in names:
            self.assertEqual(contents(n), read(m.backup(folder, n)), n)

    def test_1_kill_before_the_drain(self):
        m = self.monitor
        folder = os.path.join(m.source, "before")
        make_folder(folder)
        names = ["file%02d.txt" % i for i in range(10)]
        for n in names:
            write(os.path.join(folder, n), b"before the drain: " + n.encode())
        expected = sorted(b"S:\\before\\" + n.encode() for n in names)
        h.wait_for(lambda: sorted(self.log_lines()) == expected, timeout=LIST_WAIT, step=0.5,
                   what="files.log to list the ten queued files")
        m.kill()
        self.assertFalse(os.path.exists(m.backup("before")), "the kill came before the drain")
        m.start()
        self.wait_backups(names, "before", lambda n: b"before the drain: " + n.encode())

    def test_2_kill_in_the_middle_of_a_drain(self):
        m = self.monitor
        folder = os.path.join(m.source, "middle")
        make_folder(folder)
        names = ["doc%04d.txt" % i for i in range(MANY)]
        body = lambda n: (n.encode() + b" ") * 1500
        for n in names:
            write(os.path.join(folder, n), body(n))
        # A user's file whose name looks like the writer's temporary copies: it is backed up and kept.
        write(os.path.join(folder, "cv~0042.tmp"), b"the user's own file")
        names.append("cv~0042.tmp")
        contents = lambda n: b"the user's own file" if n == "cv~0042.tmp" else body(n)
        backup = m.backup("middle")
        copied = lambda: len(h.backup_listing(backup)) if os.path.exists(backup) else 0
        h.wait_for(lambda: copied() >= 20, timeout=BACKUP_WAIT, step=0.05, what="the drain to begin")
        m.kill()
        done = copied()
        self.assertLess(done, len(names), "the kill came before the end of the drain")
        logged = set(self.log_lines())
        missing = [n for n in names if not os.path.exists(os.path.join(backup, n))]
        self.assertTrue(missing)
        self.assertEqual([], [n for n in missing if b"S:\\middle\\" + n.encode() not in logged],
                         "files.log holds every file that has no backup yet")
        # An interrupted copy's leftovers, whether or not the kill left one of its own.
        write(os.path.join(backup, "cv~BEEF.tmp"), b"part of a copy")
        write(os.path.join(backup, "cv~BEEF.old"), b"a dropped version")
        m.start()
        self.wait_backups(names, "middle", contents)
        h.wait_for(lambda: self.temporaries() == [m.backup("middle", "cv~0042.tmp")], timeout=30, step=1,
                   what="no temporary copy left but the user's own file")


if __name__ == "__main__":
    unittest.main()
