"""The daily compression by the real monitor installed with zip.dll in a folder of its own: the first wake
of the worker on a day has the library pack the aged backup copies, a second wake that day does not; and
without the library beside it the monitor backs up as usual, never loading a zip.dll from its current
folder or its PATH."""
import os
import shutil
import subprocess
import time
import unittest
import zipfile

import corvharness as h

WAKE_WAIT = 80  # the worker wakes at the second 16 s tick after the last new file
OLD = time.time() - 3 * 86400


def write(path, data, mtime=None):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    if mtime:
        os.utime(path, (mtime, mtime))


def find(root, relative):
    """Linux path of ROOT/RELATIVE compared without regard to case (Wine keeps the case it was given)."""
    want = relative.lower().replace("\\", "/")
    for folder, _, files in os.walk(root):
        for name in files:
            path = os.path.join(folder, name)
            if os.path.relpath(path, root).lower() == want:
                return path
    return None


class CompressionTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = h.Display(private=True)
        cls.prefix = h.Prefix("monitor_compression_e2e", fresh=True, midday=True)
        cls.planted_log = cls.prefix.c_path("planted-zip.log")

    @classmethod
    def tearDownClass(cls):
        cls.display.close()

    def start(self, with_library, cwd=None, env=None, drive_root=False):
        """The monitor backing up U:, into T:\\BACKUP, or with DRIVE_ROOT into T:\\ itself."""
        self.source = self.prefix.map_drive("u")
        self.backup = self.prefix.map_drive("t")
        if not drive_root:
            self.backup = os.path.join(self.backup, "BACKUP")
            os.makedirs(self.backup)
        self.prefix.write_monitor_config(backup="T:\\" if drive_root else "T:\\BACKUP",
                                         disks="ABCDEFGHIJKLMNOPQRSTVWXYZ", extra="HIS=0\nCOMPRESS=Y")
        self.launch(with_library, cwd, env)

    def launch(self, with_library, cwd=None, env=None, locale="de_DE.UTF-8"):
        """Installs and starts the monitor on the drives and configuration as they are."""
        shutil.rmtree(self.prefix.c_path("Corvana"), ignore_errors=True)
        folder = self.prefix.install("Corvana", *(["corvand.exe", "zip.dll"] if with_library else ["corvand.exe"]))
        self.session = h.WineSession(self.prefix)
        self.addCleanup(self.session.close)
        self.winmsg = h.Winmsg(self.session)
        env = dict(env or {}, LC_ALL=locale)
        self.monitor = self.session.start(folder + "\\corvand.exe", env=env, cwd=cwd)
        h.wait_for(lambda: self.winmsg.find("_CORVMON_WND"), 30, what="the monitor's window")
        time.sleep(2)  # the watchers open their drives right after the window exists

    def change_file(self, name, data, folder_name="work"):
        """Writes U:\\FOLDER_NAME\\NAME (the folder made after the watch began, as Wine needs) and waits
        until the worker has backed it up; returns the backup copy's Linux path."""
        folder = os.path.join(self.source, folder_name)
        if not os.path.isdir(folder):
            os.makedirs(folder)
            time.sleep(2)
        write(os.path.join(folder, name), data)
        return h.wait_for(lambda: find(self.backup, "U/%s/%s" % (folder_name, name)), WAKE_WAIT, step=1,
                          what="the backup of %s" % name)

    def archives(self):
        return sorted(n for n in os.listdir(self.backup) if n.lower().endswith(".zip"))

    def members(self, archive):
        with zipfile.ZipFile(os.path.join(self.backup, archive)) as z:
            self.assertIsNone(z.testzip())
            return sorted(i.filename.replace("\\", "/").lower() for i in z.infolist())

    def assert_no_error_box(self):
        boxes = [w for w in self.winmsg.find("#32770") if w["visible"]]
        self.assertEqual(boxes, [], "the monitor showed a message")

    def test_first_wake_of_the_day_compresses_and_a_second_does_not(self):
        self.start(with_library=True)
        h.mark_drive_folder(os.path.join(self.backup, "U"))  # a tree the monitor wrote before
        aged = os.path.join(self.backup, "U", "old", "a.txt")
        write(aged, b"aged copy a", OLD)

        self.change_file("first.txt", b"1")
        h.wait_for(self.archives, 20, what="the day's archive")
        archive = self.archives()
        self.assertEqual(len(archive), 1, archive)
        self.assertIn("u/old/a.txt", self.members(archive[0]))
        self.assertFalse(os.path.exists(aged), "the archived copy was kept")

        # An aged copy that appears later the same day waits for tomorrow.
        later = os.path.join(self.backup, "U", "old", "b.txt")
        write(later, b"aged copy b", OLD)
        # The check runs in the tick that wakes the worker, before it: the backup follows any compression.
        self.change_file("second.txt", b"2")
        self.assertTrue(os.path.exists(later), "compress ran twice on one day")
        self.assertEqual(self.members(archive[0]), ["u/old/a.txt"])
        self.assert_no_error_box()
        self.assertIsNone(self.monitor.poll())

    def test_a_backup_folder_on_a_drive_root_leaves_the_users_folders_and_files_alone(self):
        """T:\\ is the backup folder and also holds the user's own things, some in folders of one letter;
        U is a drive folder of an earlier version's tree (no mark) with an aged copy."""
        self.start(with_library=True, drive_root=True)
        mine = {
            os.path.join(self.backup, "X", "Letters", "to_bank.doc"): b"the user's letter",
            os.path.join(self.backup, "Q", "quarterly.xls"): b"the user's figures",
            os.path.join(self.backup, "memo.doc"): b"a file at the root",
        }
        for path, data in mine.items():
            write(path, data, OLD)
        aged = os.path.join(self.backup, "U", "old", "a.txt")
        write(aged, b"aged copy of an earlier tree", OLD)

        # The day's first compression runs before the first backup: U is not marked yet and stays.
        self.change_file("first.txt", b"1")
        self.assertTrue(os.path.exists(aged), "a drive folder without the mark was swept")
        mark = find(self.backup, "U/" + h.DRIVE_MARK)
        self.assertIsNotNone(mark, "the writer left no mark in the drive folder it wrote into")

        # Another start the same day compresses again, now into the marked U.
        self.session.close()
        self.launch(with_library=True)
        self.change_file("second.txt", b"2", folder_name="work2")
        h.wait_for(self.archives, 20, what="the day's archive")
        [archive] = self.archives()
        self.assertIn("u/old/a.txt", self.members(archive))
        self.assertFalse(any(m.startswith(("x/", "q/")) or m == "memo.doc" for m in self.members(archive)))
        self.assertFalse(os.path.exists(aged), "the archived copy was kept")
        self.assertTrue(os.path.exists(mark), "the mark was archived or deleted")
        for path, data in mine.items():
            with open(path, "rb") as f:
                self.assertEqual(f.read(), data, path)
            self.assertEqual(int(os.path.getmtime(path)), int(OLD), path)
        self.assert_no_error_box()
        self.assertIsNone(self.monitor.poll())

    def test_a_backup_folder_named_outside_the_code_page_gets_its_daily_archive(self):
        """The backup folder T:\\<Cyrillic and CJK> (ANSI 1252 under C.UTF-8), as the configuration program
        writes it: in the profile functions' Unicode form."""
        root = "\u0421\u043e\u0445\u0440\u0430\u043d\u0435\u043d\u0438\u0435 \u5199\u771f"
        self.source = self.prefix.map_drive("u")
        self.backup = os.path.join(self.prefix.map_drive("t"), root)
        os.makedirs(self.backup)
        folder = self.prefix.appdata("corvan")
        os.makedirs(folder, exist_ok=True)
        lines = ["[BACKUP]", "PATH=T:\\" + root, "DISKS=ABCDEFGHIJKLMNOPQRSTVWXYZ", "HIS=0", "COMPRESS=Y"]
        with open(os.path.join(folder, "corvand.ini"), "wb") as f:
            f.write(("\r\n".join(lines) + "\r\n").encode("utf-16"))
        h.mark_drive_folder(os.path.join(self.backup, "U"))
        aged = {"U/old/a.txt": b"aged copy a", "U/\u0436/\u65e5\u672c.txt": b"aged copy b"}
        for rel, data in aged.items():
            write(os.path.join(self.backup, *rel.split("/")), data, OLD)
        self.launch(with_library=True, locale="C.UTF-8")
        self.assert_no_error_box()  # the folder is used as written, never refused

        self.change_file("first.txt", b"1")
        h.wait_for(self.archives, 20, what="the day's archive")
        [archive] = self.archives()
        path = os.path.join(self.backup, archive)
        with zipfile.ZipFile(path) as z:
            self.assertIsNone(z.testzip())
            self.assertEqual({i.filename: z.read(i) for i in z.infolist()}, aged)
        seven = subprocess.run(["7z", "t", path], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        self.assertEqual(seven.returncode, 0, seven.stdout.decode(errors="replace"))
        for rel in aged:
            self.assertFalse(os.path.exists(os.path.join(self.backup, *rel.split("/"))), rel)
        self.assert_no_error_box()
        self.assertIsNone(self.monitor.poll())

    def test_without_the_library_beside_it_backs_up_and_never_loads_a_planted_one(self):
        planted = os.path.join(h.test_bin_dir(), "planted", "zip.dll")
        cwd = self.prefix.c_path("work")
        on_path = self.prefix.c_path("tools")
        for folder in (cwd, on_path):
            os.makedirs(folder, exist_ok=True)
            shutil.copy2(planted, os.path.join(folder, "zip.dll"))
        if os.path.exists(self.planted_log):
            os.unlink(self.planted_log)
        self.start(with_library=False, cwd=cwd, env={"WINEPATH": "C:\\tools"})
        aged = os.path.join(self.backup, "U", "old", "a.txt")
        write(aged, b"aged copy a", OLD)

        copy = self.change_file("plain.txt", b"backed up without compression")
        with open(copy, "rb") as f:
            self.assertEqual(f.read(), b"backed up without compression")
        # The library would have been loaded in the tick that woke the worker, before the backup.
        self.assertFalse(os.path.exists(self.planted_log), "a planted zip.dll was loaded")
        self.assertTrue(os.path.exists(aged))
        self.assertEqual(self.archives(), [])
        self.assert_no_error_box()
        self.assertIsNone(self.monitor.poll())


if __name__ == "__main__":
    unittest.main()
