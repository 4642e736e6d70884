"""corvand.exe /restore ... /yes under Wine: a backup tree with current copies, a numbered version, a
dated folder, an archive made by our own writer holding hostile names, and a damaged archive. The exit
codes (0, 1, 2), the files restored at a moment into another folder and at the original place (what is
there backed up first), the report beside files.log, nothing written outside the target, a link in the
target refused; and the same command while a monitor runs, which keeps running."""
import calendar
import glob
import os
import shutil
import subprocess
import time
import unittest

import corvharness as h
from monitor_ui import Monitor

ZIPTOOL = os.path.join(h.test_bin_dir(), "ziptool.exe")
HOSTILE = ["..\\..\\x.txt", "C:\\x.txt", "\\\\srv\\share\\x.txt", "T\\docs\\..\\..\\evil.txt",
           "T\\docs\\a.txt:stream", "T\\docs\\CON"]


def day(n, hour=12):
    return calendar.timegm((2027, 1, n, hour, 0, 0))


def put(path, text, when):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(text.encode())
    os.utime(path, (when, when))


def read(path):
    with open(path, "rb") as f:
        return f.read().decode()


def files_below(folder):
    out = set()
    for top, _, names in os.walk(folder):
        for name in names:
            out.add(os.path.relpath(os.path.join(top, name), folder))
    return out


class RestoreCommandTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.m = Monitor("monitor_restore_e2e")
        cls.m.prefix.write_monitor_config(disks="ABCDEFGHIJKLMNOPQRSUVWXYZ", extra="HIS=3")
        cls.m.prefix.install(Monitor.PROGRAM_FOLDER, "corvand.exe", "zip.dll")
        cls.exe = cls.m.folder + "\\corvand.exe"
        cls.drive = cls.m.drive

    @classmethod
    def tearDownClass(cls):
        cls.m.close()

    def setUp(self):
        for name in os.listdir(self.drive):
            path = os.path.join(self.drive, name)
            if os.path.islink(path) or not os.path.isdir(path):
                os.unlink(path)
            else:
                shutil.rmtree(path)
        self.clear_reports()
        backup = os.path.join(self.drive, "BACKUP")
        put(os.path.join(backup, "T", "docs", "a.txt"), "a of day 5", day(5))
        put(os.path.join(backup, "T", "docs", "a01.txt"), "a of day 4", day(4))
        put(os.path.join(backup + "0102", "T", "docs", "b.txt"), "b of day 2", day(2))
        put(os.path.join(backup, "T", "clean", "f.txt"), "f as kept", day(3))
        put(os.path.join(backup, "T", "clean", "deep", "g.txt"), "g as kept", day(3))

    def clear_reports(self):
        for report in glob.glob(self.m.prefix.appdata("corvan", "restore-*.log")):
            os.unlink(report)

    def add_archives(self):
        """An archive whose names point everywhere (an archive in the root may come from anywhere), and a
        damaged one: both concern every folder restored, so every restore reports them."""
        backup = os.path.join(self.drive, "BACKUP")
        # The day's archive, by our own writer, from sources with their times.
        staging = os.path.join(self.drive, "staging")
        pairs = []
        put(os.path.join(staging, "c.txt"), "c of day 2", day(2))
        pairs += ["T:\\staging\\c.txt", "T\\docs\\sub\\c.txt"]
        put(os.path.join(staging, "through.txt"), "through", day(2))
        pairs += ["T:\\staging\\through.txt", "T\\docs\\linked\\through.txt"]
        put(os.path.join(staging, "evil.txt"), "evil", day(2))
        for name in HOSTILE:
            pairs += ["T:\\staging\\evil.txt", name]
        rc, out = self.m.session.run(ZIPTOOL, "update", "T:\\BACKUP\\2.1.2027.zip", *pairs, timeout=60)
        self.assertIn("status\t0", out, "the archive was written")
        shutil.rmtree(staging)
        # A damaged archive beside it.
        with open(os.path.join(backup, "3.1.2027.zip"), "wb") as f:
            f.write(b"PK\x03\x04" + b"\x00" * 200)

    def restore(self, *args, timeout=120):
        rc, _ = self.m.session.run(self.exe, "/restore", *args, timeout=timeout)
        return rc

    def report(self):
        reports = glob.glob(self.m.prefix.appdata("corvan", "restore-*.log"))
        self.assertEqual(1, len(reports), "one report beside files.log")
        with open(reports[0], "rb") as f:
            data = f.read()
        self.assertTrue(data.startswith(b"\xef\xbb\xbf"), "UTF-8 behind its mark")
        return data[3:].decode("utf-8")

    def test_a_moment_into_another_folder_refuses_hostile_names_and_reports(self):
        self.add_archives()
        rc = self.restore("T:\\docs", "/at", "2027-01-02 18:00", "/to", "T:\\out", "/yes")
        self.assertEqual(1, rc, "refused names and a damaged archive: some failed")
        out = os.path.join(self.drive, "out")
        self.assertEqual({"b.txt", os.path.join("sub", "c.txt"), os.path.join("linked", "through.txt")},
                         files_below(out))
        self.assertEqual("b of day 2", read(os.path.join(out, "b.txt")))
        self.assertEqual("c of day 2", read(os.path.join(out, "sub", "c.txt")))
        self.assertEqual(day(2), int(os.path.getmtime(os.path.join(out, "b.txt"))), "the version's time")
        # Nothing anywhere else but the tree and the target.
        self.assertEqual({"BACKUP", "BACKUP0102", "out"}, set(os.listdir(self.drive)))
        report = self.report()
        for name in HOSTILE:
            self.assertIn("Refused\t" + name.replace("\\", "/"), report, "each refused name, as stored")
        self.assertIn("3.1.2027.zip", report, "the damaged archive is named")
        self.assertIn("Restored\tT:\\out\\b.txt", report)

    def test_newest_at_the_original_place_backs_up_what_is_there_first(self):
        put(os.path.join(self.drive, "clean", "f.txt"), "f changed since", day(2))
        self.assertEqual(0, self.restore("T:\\clean", "/yes"), self.report())
        self.assertEqual("f as kept", read(os.path.join(self.drive, "clean", "f.txt")))
        self.assertEqual("g as kept", read(os.path.join(self.drive, "clean", "deep", "g.txt")))
        kept = [read(os.path.join(self.drive, "BACKUP", "T", "clean", n))
                for n in os.listdir(os.path.join(self.drive, "BACKUP", "T", "clean")) if n.startswith("f")]
        self.assertIn("f changed since", kept, "the replaced content is in the backup")
        # Again: the backed-up content is now the newest copy, but older than the file there, which stays.
        self.clear_reports()
        self.assertEqual(0, self.restore("T:\\clean", "/yes"))
        report = self.report()
        self.assertIn("Skipped, already so\tT:\\clean\\deep\\g.txt", report)
        self.assertIn("Skipped, newer file kept\tT:\\clean\\f.txt", report)
        self.assertEqual("f as kept", read(os.path.join(self.drive, "clean", "f.txt")))

    def test_a_link_in_the_target_is_refused_and_not_followed(self):
        out = os.path.join(self.drive, "out")
        outside = os.path.join(self.drive, "outside")
        os.makedirs(out)
        os.makedirs(outside)
        os.symlink(outside, os.path.join(out, "linked"))
        self.add_archives()
        rc = self.restore("T:\\docs", "/to", "T:\\out", "/yes")
        self.assertEqual(1, rc)
        self.assertEqual(set(), files_below(outside), "nothing written through the link")
        self.assertIn("Refused\tT:\\out\\linked\\through.txt", self.report())

    def test_nothing_to_restore_and_bad_arguments_give_2(self):
        # 29 February 2027 does not exist, though the platform's conversion takes it under Wine.
        cases = [("T:\\nothing", "/yes"), ("/yes",), ("T:\\docs", "/at", "yesterday", "/yes"),
                 ("T:\\docs", "/at", "2027-02-29", "/yes"),
                 ("T:\\docs", "/to", "relative", "/yes"), ("docs", "/yes"), ("T:\\docs", "/yes", "/fast"),
                 ("T:\\docs", "/to", "T:\\BACKUP\\restored", "/yes"), ("T:\\BACKUP\\T", "/yes")]
        for args in cases:
            self.assertEqual(2, self.restore(*args), args)
        self.assertFalse(os.path.exists(os.path.join(self.drive, "relative")))
        self.assertFalse(os.path.exists(os.path.join(self.drive, "BACKUP", "restored")), "never into the backup")

    def test_beside_a_running_monitor(self):
        self.m.start()
        try:
            rc = self.restore("T:\\clean", "/to", "T:\\out", "/yes")
            self.assertEqual(0, rc)
            self.assertEqual("f as kept", read(os.path.join(self.drive, "out", "f.txt")))
            self.assertTrue(self.m.running(), "the monitor runs on")
        finally:
            self.m.stop()


if __name__ == "__main__":
    unittest.main()
