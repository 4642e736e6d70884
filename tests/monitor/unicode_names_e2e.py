"""Files named in any script, and paths past the platform's old limit, through the real monitor: names
written while it runs and names and long paths written while it does not, each backed up under its exact
name with its content and its versions; the day's archive holds aged copies under their exact names
(zipfile reads them as the same text, 7z tests the archive), names that the OEM code page would fold
together stay two members, and the versions window lists such a file. (Long paths seen live are
backup_unicode_queue_e2e's: Wine sees into a new folder only once told of it, level by level.)"""
import os
import shutil
import subprocess
import time
import unittest
import zipfile

import corvharness as h
from backup_monitor import BACKUP_WAIT, read, write
from monitor_ui import Monitor

DAY = 86400
VERSIONS_LIST = 204
CAPTION = "File versions"

NAMES = [
    "日本語.txt",  # CJK
    "😀.txt",  # a surrogate pair
    "Привет.txt",  # Cyrillic
    "Żółw łódź.txt",  # Latin-2
    "Ωmega.txt",  # Greek, beside its best-fit stand-in
    "Omega.txt",
    "Šx.txt",
    "Sx.txt",
    "€uro.txt",
    "e\u0301clair.txt",  # a combining mark
]


def long_path(drive, chars):
    """A file below DRIVE\\names whose Windows path (T:\\...) has exactly CHARS characters."""
    folder, windows = os.path.join(drive, "names", "long%d" % chars), "T:\\names\\long%d" % chars
    while chars - len(windows) > 60:
        part = ("d%d" % len(windows)).ljust(50, "x")
        folder, windows = os.path.join(folder, part), windows + "\\" + part
    name = "f".ljust(chars - len(windows) - 1 - len(".txt"), "x") + ".txt"
    assert len(windows + "\\" + name) == chars
    return os.path.join(folder, name)


class UnicodeNamesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # One day's compression: a second one after midnight would archive the fresh copies too.
        cls.m = Monitor("monitor_unicode_names_e2e", midday=True)
        cls.m.prefix.write_monitor_config(disks="ABCDEFGHIJKLMNOPQRSUVWXYZ", extra="HIS=2\nCOMPRESS=Y")
        cls.m.prefix.install(Monitor.PROGRAM_FOLDER, "corvand.exe", "zip.dll")
        cls.source = os.path.join(cls.m.drive, "names")
        # Aged copies, there before the first wake of the day packs them into the day's archive.
        cls.aged_folder = os.path.join(cls.m.drive, "BACKUP", "T", "aged")
        os.makedirs(cls.aged_folder)
        then = time.time() - 3 * DAY
        for name in NAMES:
            path = os.path.join(cls.aged_folder, name)
            write(path, b"aged " + name.encode("utf-8"))
            os.utime(path, (then, then))
        h.mark_drive_folder(os.path.join(cls.m.drive, "BACKUP", "T"))

    @classmethod
    def tearDownClass(cls):
        cls.m.close()

    def backup(self, path):
        return os.path.join(self.m.drive, "BACKUP", "T", os.path.relpath(path, self.m.drive))

    def backed_up(self, path, data, timeout=BACKUP_WAIT):
        copy = self.backup(path)
        h.wait_for(lambda: os.path.exists(copy) and read(copy) == data, timeout, step=1,
                   what="the backup of %r" % os.path.relpath(path, self.m.drive))

    def test_1_live_and_across_downtime_every_name_and_length_is_backed_up(self):
        m = self.m
        m.start("en", env={"LC_ALL": "C.UTF-8"})
        os.makedirs(self.source)
        time.sleep(2)  # Wine watches inside a new folder only once told of its creation
        photos = os.path.join(self.source, "写真")
        os.makedirs(photos)
        files = {os.path.join(self.source, n): n.encode("utf-8") for n in NAMES}
        files[os.path.join(photos, "a.txt")] = b"in a folder named in CJK"
        for path, data in files.items():
            write(path, data)
        for path, data in files.items():
            self.backed_up(path, data)

        # Written again, each keeps its former content as a version; and files written while the
        # monitor does not run come at the next start.
        m.stop()
        time.sleep(1.5)  # a write time clearly after the moment the monitor stopped watching
        later = {os.path.join(self.source, "下载 Ελλάδα.txt"): b"written while down"}
        for n in (259, 260, 261, 300, 1000):
            path = long_path(m.drive, n)
            os.makedirs(os.path.dirname(path))
            later[path] = b"a path of %d characters" % n
        for path, data in later.items():
            write(path, data)
        m.start("en", env={"LC_ALL": "C.UTF-8"})
        for path, data in later.items():
            self.backed_up(path, data, timeout=3 * BACKUP_WAIT)
        changed = os.path.join(self.source, "Привет.txt")
        write(changed, b"the second content")
        self.backed_up(changed, b"the second content")
        self.assertEqual(read(os.path.join(os.path.dirname(self.backup(changed)), "Привет01.txt")),
                         "Привет.txt".encode("utf-8"))
        m.stop()

    def test_2_the_days_archive_keeps_every_name_apart_and_exact(self):
        m = self.m
        aged_folder = self.aged_folder
        backup_root = os.path.join(m.drive, "BACKUP")
        archives = [n for n in os.listdir(backup_root) if n.lower().endswith(".zip")]
        self.assertEqual(len(archives), 1, archives)
        archive = os.path.join(backup_root, archives[0])
        self.assertEqual([n for n in NAMES if os.path.exists(os.path.join(aged_folder, n))], [],
                         "the archived copies are gone")
        with zipfile.ZipFile(archive) as z:
            self.assertIsNone(z.testzip())
            members = {i.filename.replace("\\", "/"): z.read(i) for i in z.infolist()}
        for name in NAMES:
            self.assertEqual(members.get("T/aged/" + name), b"aged " + name.encode("utf-8"), name)
        seven = subprocess.run(["7z", "t", archive], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        self.assertEqual(seven.returncode, 0, seven.stdout.decode("utf-8", "replace"))

        # The versions window lists the archived copy of a name outside the code page.
        m.start("en", env={"LC_ALL": "C.UTF-8"})
        code, _ = m.session.run(m.folder + "\\corvand.exe", "/versions", "T:\\aged\\Ωmega.txt",
                                env={"LC_ALL": "C.UTF-8"}, timeout=60)
        self.assertEqual(code, 0)
        dialog = m.wait_dialog(CAPTION)
        rows = h.wait_for(lambda: (lambda r: r if r else None)(self.rows(dialog)), 15, what="the archived row")
        self.assertEqual([r[0] for r in rows], ["Archive " + archives[0]])
        self.assertEqual(rows[0][2], str(len(b"aged " + "Ωmega.txt".encode("utf-8"))))
        h.key("Escape")
        m.stop()

    def rows(self, dialog):
        rc, out = self.m.winmsg("items", self.m.control(dialog, VERSIONS_LIST)["hwnd"])
        return [line.rstrip("\r").split("\t") for line in out.splitlines() if line.strip()]


if __name__ == "__main__":
    unittest.main()
