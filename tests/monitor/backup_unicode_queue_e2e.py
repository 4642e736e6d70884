"""Files of any name and any length keep their exact names through the pending list and files.log:
recorded while the monitor is in record mode (queued, not copied), written to files.log behind its
UTF-8 mark when it ends, and backed up under those names after the next start reads the list back.
Wine runs in the Unix locale C.UTF-8, so that the names on the Linux side are the names the monitor
sees. (Copies made live and across downtime are unicode_names_e2e's.)
"""
import os
import time
import unittest

import corvharness as h
from backup_monitor import BACKUP_WAIT, BackupMonitor, read

WM_COMMAND = 0x0111
EXIT_COMMAND = 999
RECORD_COMMAND = 103

NAMES = [
    "\u017Blu\u0165ou\u010Dk\u00FD k\u016F\u0148.txt",  # Latin-2
    "\u041F\u0440\u0438\u0432\u0435\u0442.txt",  # Cyrillic
    "\u03A9mega.txt",  # Greek, beside the Latin "Omega.txt" below
    "\u65E5\u672C\u8A9E.txt",  # CJK
    "\U0001F600.txt",  # a surrogate pair
    "e\u0301te\u0301.txt",  # combining marks
]
# Beside them, names that code page 1252 holds: the Latin name beside the Greek one, the composed
# letters beside the combining marks (other files, not the same ones in other case).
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

    def write_all(self, folder):
        """Writes the files of NAMES and HELD into a new FOLDER of S: and two long paths beside it;
        returns their Windows paths."""
        m = self.monitor
        make_folder_now(os.path.join(m.source, folder))
        written = []
        for name in NAMES + HELD:
            write_bytes(os.path.join(m.source, folder, name), name.encode("utf-8"))
            written.append("S:\\%s\\%s" % (folder, name))
            time.sleep(0.2)
        for length in (261, 300):
            linux, windows = self.long_path(folder + str(length), length)
            write_bytes(linux, b"long")
            written.append(windows)
        return written

    def copy_of(self, windows):
        return self.monitor.backup(*windows[3:].split("\\")).encode("utf-8")

    def test_recorded_names_go_through_files_log_and_are_backed_up_after_the_next_start(self):
        m = self.monitor
        window = m.winmsg.find("_CORVMON_WND")[0]["hwnd"]
        m.winmsg.post(window, WM_COMMAND, RECORD_COMMAND, 0)
        time.sleep(1)
        recorded = self.write_all("recorded")
        time.sleep(BACKUP_WAIT)  # record mode lists them and copies none, however long it waits
        m.stop()
        lines = self.files_log_lines()
        self.assertEqual(sorted(recorded), sorted(lines), ascii(lines))
        self.assertEqual([p for p in recorded if os.path.exists(self.copy_of(p))], [], "record mode copied")

        m.start()  # active again: the list read back is backed up
        for windows in recorded:
            h.wait_for(lambda: os.path.exists(self.copy_of(windows)), timeout=3 * BACKUP_WAIT, step=1,
                       what="the backup of %s" % ascii(windows))
        for name in NAMES + HELD:
            self.assertEqual(read(self.copy_of("S:\\recorded\\" + name)), name.encode("utf-8"))
        m.stop()
        self.assertFalse(os.path.exists(os.path.join(m.appdata, "files.log")) and self.files_log_lines(),
                         "a copied file is still listed")


if __name__ == "__main__":
    unittest.main()
