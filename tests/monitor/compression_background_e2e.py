"""The daily compression runs beside the monitor's window thread, not in it: during a long compression
the tray icon answers a click at once and the watchers go on queueing, so files written meanwhile are
all backed up once it is done; a monitor told to end during a compression lets it finish its archive.
"""
import os
import shutil
import signal
import time
import unittest
import zipfile

import corvharness as h
from compression_e2e import OLD, WAKE_WAIT, write
from tray_e2e import colour_name

# One large member: members are encoded on all cores, but each on one thread, so its size sets how long
# the compression lasts (random data: about ten seconds under Wine).
AGED_FILES = 1
AGED_BYTES = 300 << 20
FILES = 800


class BackgroundCompressionTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = h.Display(private=True)
        cls.prefix = h.Prefix("monitor_compression_background_e2e", fresh=True, midday=True)

    @classmethod
    def tearDownClass(cls):
        cls.display.close()

    def start(self, slow=False):
        """The monitor with the real zip.dll and aged copies to pack, or with SLOW a stand-in whose
        compress lasts 40 s, marked by slow-zip.run at the backup root while it runs."""
        self.source = self.prefix.map_drive("u")
        self.backup = os.path.join(self.prefix.map_drive("t"), "BACKUP")
        os.makedirs(self.backup)
        self.aged = [os.path.join(self.backup, "U", "old", "aged%02d.bin" % i) for i in range(AGED_FILES)]
        if not slow:
            block = os.urandom(AGED_BYTES)
            for i, path in enumerate(self.aged):
                write(path, bytes([i]) + block[1:], OLD)
        h.mark_drive_folder(os.path.join(self.backup, "U"))  # a tree the monitor wrote before
        self.prefix.write_monitor_config(disks="ABCDEFGHIJKLMNOPQRSTVWXYZ", extra="HIS=0\nCOMPRESS=Y")
        self.addCleanup(shutil.rmtree, self.backup, True)  # large copies and archives: none left for the next test
        self.launch(slow)

    def launch(self, slow=False):
        """Installs and starts the monitor on the drives and configuration as they are."""
        shutil.rmtree(self.prefix.c_path("Corvana"), ignore_errors=True)
        folder = self.prefix.install("Corvana", "corvand.exe", *([] if slow else ["zip.dll"]))
        if slow:
            shutil.copy2(os.path.join(h.test_bin_dir(), "slow", "zip.dll"), self.prefix.c_path("Corvana", "zip.dll"))
        self.session = h.WineSession(self.prefix)
        self.addCleanup(self.session.close)
        self.winmsg = h.Winmsg(self.session)
        self.monitor = self.session.start(folder + "\\corvand.exe", env={"SLOW_ZIP_SECONDS": "40"})
        h.wait_for(lambda: self.winmsg.find("_CORVMON_WND"), 30, what="the monitor's window")
        h.wait_for(lambda: colour_name(h.tray_icon_colour()) == "active", 20, what="the Active icon")
        time.sleep(2)  # the watchers open their drives right after the window exists

    def make_folder(self, name):
        folder = os.path.join(self.source, name)
        os.makedirs(folder)
        time.sleep(2)  # Wine watches a new folder only once told of its creation
        return folder

    def compressing(self):
        """True while compress runs: the day's archive's temporary file, or the stand-in's mark."""
        return any(n.endswith(".zi$") or n == "slow-zip.run" for n in os.listdir(self.backup))

    def start_compression(self):
        work = self.make_folder("work")
        write(os.path.join(work, "wake.txt"), b"starts the quiet period")
        h.wait_for(self.compressing, WAKE_WAIT, step=0.1, what="the compression to begin")

    def archives(self):
        return [n for n in os.listdir(self.backup) if n.lower().endswith(".zip")]

    def assert_archive_whole(self):
        archives = self.archives()
        self.assertEqual(len(archives), 1, archives)
        with zipfile.ZipFile(os.path.join(self.backup, archives[0])) as z:
            self.assertIsNone(z.testzip())
            self.assertEqual(len(z.infolist()), AGED_FILES)
        self.assertEqual([p for p in self.aged if os.path.exists(p)], [], "an archived copy was kept")

    def test_tray_answers_and_changes_are_backed_up_during_a_compression(self):
        self.start(slow=True)
        during = self.make_folder("during")
        self.start_compression()
        x, y = h.tray_icon_center()
        h.click(x, y)
        h.wait_for(lambda: colour_name(h.tray_icon_colour()) == "stop", 5, step=0.1,
                   what="the Stop icon during the compression")
        for mode in ("record", "active"):  # one click at a time: two quick ones make a double click
            time.sleep(0.6)
            h.click(x, y)
            h.wait_for(lambda: colour_name(h.tray_icon_colour()) == mode, 5, step=0.1, what="the %s icon" % mode)
        for i in range(FILES):
            write(os.path.join(during, "f%03d.txt" % i), b"written during the compression %d" % i)
        self.assertTrue(self.compressing(), "the compression ended before the files were written")
        copies = os.path.join(self.backup, "U", "during")
        h.wait_for(lambda: os.path.isdir(copies) and len(h.backup_listing(copies)) == FILES, WAKE_WAIT + 240, step=2,
                   what="the backups of the files written during the compression")
        self.assertTrue(os.path.exists(os.path.join(self.backup, "slow-zip.done")), "a drain ran beside compress")
        self.assertIsNone(self.monitor.poll())

    def test_end_during_a_compression_lets_it_finish_its_archive(self):
        self.start(slow=True)
        self.start_compression()
        hwnd = self.winmsg.find("_CORVMON_WND")[0]["hwnd"]
        self.assertTrue(self.winmsg.post(hwnd, 0x0010))  # WM_CLOSE
        h.wait_for(lambda: self.monitor.poll() is not None, 120, what="the monitor to end")
        self.assertEqual(self.monitor.returncode, 0)
        self.assertFalse(self.compressing(), "compress was cut off")
        self.assertTrue(os.path.exists(os.path.join(self.backup, "slow-zip.done")), "compress did not finish")

    def test_real_compression_ended_by_the_end_leaves_a_whole_archive(self):
        self.start()
        self.start_compression()
        hwnd = self.winmsg.find("_CORVMON_WND")[0]["hwnd"]
        self.assertTrue(self.winmsg.post(hwnd, 0x0010))  # WM_CLOSE
        h.wait_for(lambda: self.monitor.poll() is not None, 120, what="the monitor to end")
        self.assertEqual(self.monitor.returncode, 0)
        self.assertFalse(self.compressing(), "the archive was left half written")
        self.assert_archive_whole()

    def test_a_compression_killed_does_not_block_another_the_same_day(self):
        self.start()
        self.start_compression()
        os.killpg(self.monitor.pid, signal.SIGKILL)  # its own process group, as the session started it
        self.monitor.wait(30)
        self.session.close()
        left = self.leftovers()
        self.assertTrue(any(n.endswith(".zi$") for n in left), "the kill came after the update: %s" % left)
        self.assertTrue(all(os.path.exists(p) for p in self.aged), "a copy went before its archive was whole")

        # The next start's call removes them, also when it has nothing to archive itself.
        for path in self.aged:
            os.utime(path, None)  # written today: nothing for the call
        self.launch()
        self.wake("young")
        h.wait_for(lambda: self.leftovers() == [], WAKE_WAIT + 60, step=1, what="the killed call's files to go")
        self.session.close()

        # The start after it compresses again that day, into the day's archive.
        for path in self.aged:
            os.utime(path, (OLD, OLD))
        self.launch()
        self.wake("again")
        h.wait_for(lambda: not any(os.path.exists(p) for p in self.aged), WAKE_WAIT + 120, step=1,
                   what="the aged copies to be archived")
        h.wait_for(lambda: not self.compressing(), 60, step=0.5, what="the compression to end")
        self.assert_archive_whole()
        self.assertEqual(self.leftovers(), [])
        self.assertIsNone(self.monitor.poll())

    def wake(self, folder):
        """Has the worker wake: a file in a new folder of the watched drive."""
        write(os.path.join(self.make_folder(folder), "wake.txt"), b"starts the quiet period")

    def leftovers(self):
        """The temporary files of the day's archive and an empty archive at the backup root."""
        return [n for n in os.listdir(self.backup) if ".zi$" in n.lower() or
                (n.lower().endswith(".zip") and os.path.getsize(os.path.join(self.backup, n)) == 0)]


if __name__ == "__main__":
    unittest.main()
