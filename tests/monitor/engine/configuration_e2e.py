"""The real monitor with a configuration file: what is queued, kept over a restart and a reload, and
that the backup tree is never copied into itself."""
import os
import time
import unittest

import corvharness as h

WM_COMMAND = 0x111
RELOAD = 1035
CMD_RECORD = 103
CMD_CLOSE = 999


class ConfigurationE2E(unittest.TestCase):
    def setUp(self):
        self.display = h.Display()
        self.prefix = h.Prefix("engine_configuration_e2e", fresh=True)
        self.t = self.prefix.map_drive("t")
        self.u = self.prefix.map_drive("u")
        self.session = h.WineSession(self.prefix)
        self.winmsg = h.Winmsg(self.session)
        os.makedirs(self.prefix.appdata("corvan"), exist_ok=True)
        self.log = self.prefix.appdata("corvan", "files.log")

    def tearDown(self):
        self.session.close()
        self.display.close()

    def write_ini(self, *lines):
        with open(self.prefix.appdata("corvan", "corvand.ini"), "wb") as f:
            f.write("".join(line + "\r\n" for line in lines).encode("ascii"))

    def start(self, watching=False):
        """Starts the monitor; with WATCHING, also waits until its watcher of T: runs: a folder made
        before that would never be watched."""
        proc = self.session.start(os.path.join(h.bin_dir(), "corvand.exe"))
        windows = h.wait_for(lambda: self.winmsg.find("_CORVMON_WND"), timeout=60, what="the monitor's window")
        if watching:
            # A file in the root of T: is listed once the watcher runs. It goes again at once: the list
            # keeps only files that exist, and the worker passes by a file that is gone.
            self.write_until_seen("probe.txt", lambda: "T:\\probe.txt" in self.listed())
            os.remove(os.path.join(self.t, "probe.txt"))
        return proc, windows[0]["hwnd"]

    def close(self, proc, hwnd):
        self.assertTrue(self.winmsg.post(hwnd, WM_COMMAND, CMD_CLOSE))
        h.wait_for(lambda: proc.poll() is not None, timeout=30, what="the monitor to end")

    def write(self, relative, text="data"):
        path = os.path.join(self.t, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)

    def log_lines(self):
        with open(self.log, "rb") as f:
            data = f.read()
        self.assertTrue(data.endswith(b"\r\n"), data)
        return h.stored_text(data).split("\r\n")[:-1]

    def listed(self):
        """The entries of files.log as the monitor's autosave left it so far."""
        try:
            with open(self.log, "rb") as f:
                return h.stored_text(f.read()).split("\r\n")
        except OSError:
            return []

    def write_until_seen(self, relative, seen, text="data"):
        """Writes RELATIVE on T: again every second until SEEN() holds. Wine watches inside a new folder
        only once it has handled the folder's creation and says nothing about that moment, so a write is
        repeated until the monitor has seen one."""
        def attempt():
            self.write(relative, text)
            return seen()
        h.wait_for(attempt, timeout=90, step=1, what="the monitor to see T:\\" + relative.replace("/", "\\"))

    def test_record_survives_a_restart_and_a_reload_keeps_what_still_qualifies(self):
        config = ["[BACKUP]", "path=U:\\BACKUP", "his=2", "DISKS=CU", "[TYPES]", "F0=TMP",
                  "[FOLDERS]", "F0=T:\\SKIP"]
        self.write_ini(*config)
        proc, hwnd = self.start(watching=True)
        self.assertTrue(self.winmsg.post(hwnd, WM_COMMAND, CMD_RECORD))
        # Folders made after the monitor started: Wine reports changes only below those.
        # Wine watches a new folder only once it has seen it made: one level at a time.
        os.makedirs(os.path.join(self.t, "work"))
        os.makedirs(os.path.join(self.t, "SKIP"))
        # The list is saved a few seconds after each change: a file in it was seen.
        self.write_until_seen("work/a.txt", lambda: "T:\\work\\a.txt" in self.listed())
        os.makedirs(os.path.join(self.t, "work", "sub"))
        # SKIP was made before a.txt was seen, so it is watched by now. One watcher sees the changes
        # of T: in order: once b.txt is seen, so were the two written before it.
        self.write("work/c.tmp")
        self.write("SKIP/d.txt")
        self.write_until_seen("work/sub/b.txt", lambda: "T:\\work\\sub\\b.txt" in self.listed())
        self.close(proc, hwnd)
        self.assertEqual(sorted(self.log_lines()), ["T:\\work\\a.txt", "T:\\work\\sub\\b.txt"])
        self.assertFalse(os.path.exists(os.path.join(self.u, "BACKUP")), "record mode copies nothing")

        # Restart: the record is pending again; a reload that excludes sub keeps the rest.
        proc, hwnd = self.start()
        self.write_ini(*(config + ["F1=T:\\WORK\\SUB"]))
        self.assertTrue(self.winmsg.post(hwnd, RELOAD))
        # A reload saves the list again with the new filters.
        h.wait_for(lambda: self.listed() == ["T:\\work\\a.txt", ""], timeout=60,
                   what="files.log without T:\\work\\sub\\b.txt after the reload")
        self.close(proc, hwnd)
        self.assertEqual(self.log_lines(), ["T:\\work\\a.txt"])

        # An empty pending list deletes the file.
        os.remove(os.path.join(self.t, "work", "a.txt"))
        proc, hwnd = self.start()
        self.close(proc, hwnd)
        self.assertFalse(os.path.exists(self.log))

    def test_backup_tree_inside_an_included_folder_is_never_copied_again(self):
        self.write_ini("[BACKUP]", "path=T:\\BACKUP", "his=0", "DATE=Y", "DISKS=CU",
                       "[FOLDERS]", "F0=T:\\", "F1=+T:\\")
        proc, hwnd = self.start(watching=True)
        os.makedirs(os.path.join(self.t, "data"))
        copies = lambda name: [os.path.join(d, name) for d, _, files in os.walk(self.t) if name in files
                               and os.path.join(d, name) != os.path.join(self.t, "data", name)]
        # Seen once it is in the saved list (or already copied).
        self.write_until_seen("data/x.txt", lambda: "T:\\data\\x.txt" in self.listed() or copies("x.txt"),
                              text="first")
        # The worker starts 16 to 32 s after the last newly queued file.
        first = h.wait_for(lambda: copies("x.txt"), timeout=120, what="the backup of x.txt")
        self.assertEqual(len(first), 1, first)
        self.assertRegex(first[0], r"/BACKUP\d{4}/T/data/x\.txt$")
        # The worker's writes reached the watcher of T:; a second drain must not copy them.
        self.write("data/y.txt", "second")
        h.wait_for(lambda: copies("y.txt"), timeout=120, what="the backup of y.txt")
        # An absence: the watcher of T: has this long to see the copy of y.txt being written; had it
        # queued it, the list would not be empty at the close.
        time.sleep(1)
        self.assertEqual(copies("x.txt"), first, "the backup copy was copied again")
        self.assertEqual(len(copies("y.txt")), 1)
        self.close(proc, hwnd)
        self.assertFalse(os.path.exists(self.log), "nothing was left pending")


if __name__ == "__main__":
    unittest.main()
