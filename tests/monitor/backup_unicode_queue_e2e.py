"""Files of any name and any length reach the pending list and files.log with their exact names, written
while the monitor runs and while it is down (found by the catch-up at the next start). Wine runs in the
Unix locale C.UTF-8, so that the names on the Linux side are the names the monitor sees.

The copy is the writer's: while it still takes ANSI paths of 260 bytes, a name the code page 1252
holds is backed up, and the others wait in the list. So this test asserts what the queue owns: every
such file is in files.log once, by its exact name, after the monitor ended; and the files beside them
that the code page holds are copied (which proves the drains ran over the others). Paths of 237 to 259
characters are left out: the writer still refuses them with a box.
"""
import os
import time
import unittest

import corvharness as h
from backup_monitor import BACKUP_WAIT, BackupMonitor, read

WM_COMMAND = 0x0111
EXIT_COMMAND = 999

NAMES = [
    "\u017Blu\u0165ou\u010Dk\u00FD k\u016F\u0148.txt",  # Latin-2
    "\u041F\u0440\u0438\u0432\u0435\u0442.txt",  # Cyrillic
    "\u03A9mega.txt",  # Greek, beside the Latin "Omega.txt" below
    "\u65E5\u672C\u8A9E.txt",  # CJK
    "\U0001F600.txt",  # a surrogate pair
    "e\u0301te\u0301.txt",  # combining marks
]
# Beside them, names that code page 1252 holds, copied today: the Latin name beside the Greek one, the
# composed letters beside the combining marks (other files, not the same ones in other case).
HELD = ["Gr\u00FC\u00DFe.txt", "Omega.txt", "\u00E9t\u00E9.txt"]


def write_bytes(path, data):
    with open(path.encode("utf-8"), "wb") as f:
        f.write(data)


def make_folder_now(path):
    """A folder on a watched drive, with the pause Wine needs before it reports changes inside it."""
    os.mkdir(path.encode("utf-8"))
    time.sleep(2)


class UnicodeMonitor(BackupMonitor):
    def start(self):
        self.proc = self.session.start(os.path.join(h.bin_dir(), "corvand.exe"), env={"LC_ALL": "C.UTF-8"})
        h.wait_for(lambda: self.winmsg.find("_CORVMON_WND"), timeout=60, what="the monitor's window")
        time.sleep(2)

    def stop(self):
        window = self.winmsg.find("_CORVMON_WND")[0]["hwnd"]
        self.winmsg.post(window, WM_COMMAND, EXIT_COMMAND, 0)
        h.wait_for(lambda: self.proc.poll() is not None, timeout=60, what="the monitor to end")


class UnicodeQueueTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.monitor = UnicodeMonitor("monitor_backup_unicode_queue_e2e",
                                     "[BACKUP]\nPATH=T:\\BACKUP\nHIS=1\nDISKS=C\nRETRY=20\n")

    @classmethod
    def tearDownClass(cls):
        cls.monitor.close()

    def files_log_lines(self):
        data = read(os.path.join(self.monitor.appdata, "files.log"))
        self.assertTrue(data.startswith(h.UTF8_MARK), "files.log is UTF-8 behind its mark")
        return data[len(h.UTF8_MARK):].decode("utf-8").split("\r\n")[:-1]

    def long_path(self, folder, length):
        """Makes the folders on the way (one level at a time, for Wine) to a file whose Windows path
        has LENGTH characters; returns (Linux path, Windows path)."""
        m = self.monitor
        linux, windows = os.path.join(m.source, folder), "S:\\" + folder
        make_folder_now(linux)
        while length - len(windows) > 120:
            part = "f" * 99
            linux, windows = os.path.join(linux, part), windows + "\\" + part
            make_folder_now(linux)
        name = "n" * (length - len(windows) - 5) + ".txt"
        return os.path.join(linux, name), windows + "\\" + name

    def write_all(self, folder, live):
        """Writes the files of NAMES and HELD into FOLDER of S: and two long paths beside it; returns
        the Windows paths expected to wait in the list."""
        m = self.monitor
        base = os.path.join(m.source, folder)
        if live:
            make_folder_now(base)
        else:
            os.mkdir(base.encode("utf-8"))
        waiting = []
        for name in NAMES + HELD:
            write_bytes(os.path.join(base, name), name.encode("utf-8"))
            if name not in HELD:
                waiting.append("S:\\%s\\%s" % (folder, name))
            time.sleep(0.2)
        for length in (261, 300):
            linux, windows = self.long_path(folder + str(length), length) if live else self.down_path(folder, length)
            write_bytes(linux, b"long")
            waiting.append(windows)
        return waiting

    def down_path(self, folder, length):
        m = self.monitor
        linux, windows = os.path.join(m.source, folder + str(length)), "S:\\" + folder + str(length)
        os.mkdir(linux.encode("utf-8"))
        while length - len(windows) > 120:
            linux, windows = os.path.join(linux, "f" * 99), windows + "\\" + "f" * 99
            os.mkdir(linux.encode("utf-8"))
        name = "n" * (length - len(windows) - 5) + ".txt"
        return os.path.join(linux, name), windows + "\\" + name

    def wait_copied(self, *parts):
        path = self.monitor.backup(*parts).encode("utf-8")
        h.wait_for(lambda: os.path.exists(path), timeout=3 * BACKUP_WAIT, step=1,
                   what="the backup of %s" % "\\".join(parts))

    def test_1_files_written_live_wait_in_the_list_by_their_exact_names(self):
        m = self.monitor
        waiting = self.write_all("live", live=True)
        for name in HELD:
            self.wait_copied("live", name)
        m.stop()
        lines = self.files_log_lines()
        for name in HELD:
            self.assertEqual(read(self.monitor.backup("live", name).encode("utf-8")), name.encode("utf-8"))
        self.assertEqual(sorted(waiting), sorted(lines), ascii(lines))
        self.assertEqual(len(lines), len(set(lines)), "a name is listed twice")
        self.__class__.live_waiting = waiting

    def test_2_files_written_while_down_are_found_at_the_next_start(self):
        m = self.monitor
        time.sleep(1.5)  # a write time clearly after the moment the monitor stopped watching
        waiting = self.write_all("down", live=False)
        m.start()
        for name in HELD:
            self.wait_copied("down", name)
        m.stop()
        lines = self.files_log_lines()
        expected = getattr(self.__class__, "live_waiting", []) + waiting
        self.assertEqual(sorted(expected), sorted(lines), ascii(lines))
        self.assertEqual(len(lines), len(set(lines)), "a name is listed twice")


if __name__ == "__main__":
    unittest.main()
