"""Looks by comparison with the real monitor: files that appear with old times while it does not run (a
copy with its time kept, a file touched to an old date, files unpacked from a tar and a zip with their
times, a file moved in from another drive, a renamed folder's files) are backed up after the next start,
and nothing unchanged is copied again; a damaged record and one from the future still lead to a catch-up.
"""
import io
import os
import shutil
import tarfile
import tempfile
import time
import unittest
import zipfile

import corvharness as h
from backup_monitor import BACKUP_WAIT, BackupMonitor, make_folder, read, write

WM_COMMAND = 0x0111
EXIT_COMMAND = 999


def at(year, month, day):
    return time.mktime((year, month, day, 10, 0, 0, 0, 0, -1))


def old_file(path, data, when):
    write(path, data)
    os.utime(path, (when, when))


class LookTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.outside = tempfile.mkdtemp(prefix="corvana-outside-")

        def before_start(m):
            docs = os.path.join(m.source, "docs")
            os.makedirs(docs)
            old_file(os.path.join(docs, "old.txt"), b"there before the monitor", at(2015, 5, 1))
            m.prefix.map_drive("o")

        cls.monitor = BackupMonitor("monitor_catchup_look_e2e",
                                    "[BACKUP]\nPATH=T:\\BACKUP\nHIS=2\nDISKS=C\nRETRY=20\n", before_start=before_start)
        cls.other = os.path.join(cls.monitor.prefix.drive_root, "o")
        cls.record = os.path.join(cls.monitor.appdata, "look-S.rec")
        cls.docs = os.path.join(cls.monitor.source, "docs")

    @classmethod
    def tearDownClass(cls):
        cls.monitor.close()
        shutil.rmtree(cls.outside, ignore_errors=True)

    def exit(self):
        m = self.monitor
        m.winmsg.post(m.winmsg.find("_CORVMON_WND")[0]["hwnd"], WM_COMMAND, EXIT_COMMAND, 0)
        h.wait_for(lambda: m.proc.poll() is not None, timeout=30, what="the monitor to end")

    def start_and_wait_for_the_look(self):
        before = os.path.getmtime(self.record) if os.path.exists(self.record) else 0
        self.monitor.start()
        h.wait_for(lambda: os.path.exists(self.record) and os.path.getmtime(self.record) > before, timeout=120,
                   what="the look's new record")

    def wait_content(self, path, data, what, timeout=2 * BACKUP_WAIT):
        h.wait_for(lambda: os.path.exists(path) and read(path) == data, timeout=timeout, step=1, what=what)

    def copies(self):
        """Every backup copy below S, with the identity of its file: a copy made again is a new file."""
        found = {}
        for folder, _, files in os.walk(self.monitor.backup()):
            for name in files:
                path = os.path.join(folder, name)
                found[os.path.relpath(path, self.monitor.backup())] = os.stat(path).st_ino
        return found

    def test_1_the_first_start_records_and_copies_nothing(self):
        h.wait_for(lambda: os.path.exists(self.record), timeout=60, what="the first look's record")
        album = os.path.join(self.docs, "album")
        make_folder(album)
        for name in ("a.jpg", "b.jpg"):
            write(os.path.join(album, name), name.encode())
        for name in ("a.jpg", "b.jpg"):
            self.wait_content(self.monitor.backup("docs", "album", name), name.encode(), "the album's backup")
        self.assertFalse(os.path.exists(self.monitor.backup("docs", "old.txt")), "the first look copied a file")
        self.assertFalse(os.path.exists(os.path.join(self.monitor.appdata, "watched.log")))

    def test_2_what_appeared_while_down_is_backed_up_after_the_start(self):
        self.exit()
        expected = {}
        # A copy that keeps its time.
        source = os.path.join(self.outside, "kept time.txt")
        old_file(source, b"copied with its time", at(2019, 2, 3))
        shutil.copy2(source, os.path.join(self.docs, "kept time.txt"))
        expected["kept time.txt"] = b"copied with its time"
        # A file touched to an old date, and the old file changed and touched back further.
        old_file(os.path.join(self.docs, "touched.txt"), b"touched old", at(2018, 1, 1))
        expected["touched.txt"] = b"touched old"
        old_file(os.path.join(self.docs, "old.txt"), b"changed, then dated back", at(2014, 1, 1))
        expected["old.txt"] = b"changed, then dated back"
        # Three files from a tar and two from a zip, with their times.
        packed = io.BytesIO()
        with tarfile.open(fileobj=packed, mode="w") as tar:
            for i in range(3):
                data = b"from the tar %d" % i
                member = tarfile.TarInfo("t%d.txt" % i)
                member.size, member.mtime = len(data), at(2017, 6, 1 + i)
                tar.addfile(member, io.BytesIO(data))
                expected["t%d.txt" % i] = data
        packed.seek(0)
        with tarfile.open(fileobj=packed) as tar:
            tar.extractall(self.docs)
        zipped = os.path.join(self.outside, "z.zip")
        with zipfile.ZipFile(zipped, "w") as z:
            for i in range(2):
                z.writestr(zipfile.ZipInfo("z%d.txt" % i, (2016, 7, 1 + i, 8, 0, 0)), b"from the zip %d" % i)
                expected["z%d.txt" % i] = b"from the zip %d" % i
        with zipfile.ZipFile(zipped) as z:
            for info in z.infolist():
                z.extract(info, self.docs)
                when = time.mktime(info.date_time + (0, 0, -1))
                os.utime(os.path.join(self.docs, info.filename), (when, when))
        # A file moved in from another drive.
        old_file(os.path.join(self.other, "moved.txt"), b"moved from O:", at(2013, 3, 3))
        shutil.move(os.path.join(self.other, "moved.txt"), os.path.join(self.docs, "moved.txt"))
        expected["moved.txt"] = b"moved from O:"
        # A renamed folder: its files are backed up under their new paths.
        os.rename(os.path.join(self.docs, "album"), os.path.join(self.docs, "album renamed"))
        expected[os.path.join("album renamed", "a.jpg")] = b"a.jpg"
        expected[os.path.join("album renamed", "b.jpg")] = b"b.jpg"

        self.start_and_wait_for_the_look()
        for name, data in expected.items():
            self.wait_content(self.monitor.backup("docs", name), data, "the backup of " + name)

    def test_3_nothing_unchanged_is_copied_again(self):
        before = self.copies()
        for _ in range(2):
            self.exit()
            self.start_and_wait_for_the_look()
        time.sleep(BACKUP_WAIT)  # anything the looks handed over would be copied by now
        self.assertEqual(before, self.copies())

    def test_4_a_damaged_record_is_replaced_and_what_changed_since_is_caught(self):
        self.exit()
        with open(self.record, "r+b") as f:
            f.seek(30)
            f.write(b"xx")
        time.sleep(1.5)  # a write time clearly after the record's
        write(os.path.join(self.docs, "after damage.txt"), b"written while the record was damaged")
        log = os.path.join(self.monitor.appdata, "missed.log")
        logged = os.path.getsize(log) if os.path.exists(log) else 0
        self.start_and_wait_for_the_look()
        self.wait_content(self.monitor.backup("docs", "after damage.txt"), b"written while the record was damaged",
                          "the backup of a file changed while the record was damaged")
        self.assertGreater(os.path.getsize(log), logged, "the damaged record was not logged")

    def test_5_a_record_from_the_future_still_serves(self):
        # A run with the clock two days ahead leaves a record of that time.
        self.exit()
        m = self.monitor
        m.prefix.kill_server()
        ahead = {"LD_PRELOAD": h.FAKETIME_LIBRARY, "FAKETIME": "%+ds" % (h.run_clock_offset() + 2 * 86400),
                 "NO_FAKE_STAT": "1"}
        before = os.path.getmtime(self.record)
        m.proc = m.session.start(os.path.join(h.bin_dir(), "corvand.exe"), env=ahead)
        h.wait_for(lambda: os.path.getmtime(self.record) != before, timeout=120, what="the record of the run ahead")
        self.exit()
        m.prefix.kill_server()
        old_file(os.path.join(self.docs, "while ahead.txt"), b"old time, clock back", at(2012, 2, 2))
        self.start_and_wait_for_the_look()
        self.wait_content(self.monitor.backup("docs", "while ahead.txt"), b"old time, clock back",
                          "the backup of a file that appeared after the clock went back")


if __name__ == "__main__":
    unittest.main()
