"""The backup folder written in other spellings with the real monitor: a doubled backslash, "..", forward
slashes and the folder's short 8.3 name all name the same backup tree, which is never copied into itself
(the backup drive is watched too); a folder that cannot be used is refused with a notice and nothing is
copied.
"""
import os
import time
import unittest

import corvharness as h
from backup_monitor import BACKUP_WAIT, BackupMonitor, make_folder, read, write

RELOAD_MESSAGE = 1035
WM_COMMAND = 0x0111
EXIT_COMMAND = 999
WAITING = b"S:\\kept\\waiting.txt\r\n"
LONG_FOLDER = "Backup Folder Long"

# Spelling -> the folder on drive T: that the copies go into.
SPELLINGS = {
    "doubled": ("T:\\\\BACKUP", "BACKUP"),
    "dotdot": ("T:\\Other\\..\\BACKUP", "BACKUP"),
    "forward": ("T:/BACKUP/", "BACKUP"),
    "short": (None, LONG_FOLDER),  # made from the folder's short name once the monitor runs
}


def waiting_file(monitor):
    """A file left waiting by the last run, in files.log."""
    os.makedirs(os.path.join(monitor.source, "kept"))
    write(os.path.join(monitor.source, "kept", "waiting.txt"), b"waiting since the last run")
    write(os.path.join(monitor.appdata, "files.log"), WAITING)


def ini(folder):
    return "[BACKUP]\nPATH=%s\nHIS=1\nDISKS=C\n" % folder


class BackupFolderSpellingTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.monitors = {}
        try:
            for name, (spelling, _) in SPELLINGS.items():
                cls.monitors[name] = BackupMonitor("monitor_backup_folder_e2e_" + name,
                                                   ini(spelling or "T:\\" + LONG_FOLDER))
            cls.use_short_name(cls.monitors["short"])
            cls.refused = BackupMonitor("monitor_backup_folder_e2e_refused", ini("Backup"), before_start=waiting_file)
        except Exception:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        for m in cls.monitors.values():
            m.close()
        if getattr(cls, "refused", None):
            cls.refused.close()

    @classmethod
    def use_short_name(cls, m):
        """Configures the long folder by its short name and reloads: the folder must exist for its short
        name to exist."""
        os.makedirs(os.path.join(m.backup_drive, LONG_FOLDER))
        rc, out = m.winmsg("shortname", "T:\\" + LONG_FOLDER)
        short = out.strip()
        assert rc == 0 and short and short.upper() != "T:\\" + LONG_FOLDER.upper(), out
        with open(os.path.join(m.prefix.appdata("corvan"), "corvand.ini"), "w", newline="\r\n") as f:
            f.write(ini(short))
        window = m.winmsg.find("_CORVMON_WND")[0]["hwnd"]
        assert m.winmsg.post(window, RELOAD_MESSAGE)

    def copy(self, name, *parts):
        m = self.monitors[name]
        return os.path.join(m.backup_drive, SPELLINGS[name][1], "S", *parts)

    def test_every_spelling_backs_up_into_one_tree_and_never_copies_a_copy(self):
        # Three files, each written after the previous one was backed up: three drains, each of which
        # would have copied the copies that the one before made, had they been queued.
        for step in ("one", "two", "three"):
            for m in self.monitors.values():
                make_folder(os.path.join(m.source, step))
                write(os.path.join(m.source, step, step + ".txt"), step.encode())
            for name in self.monitors:
                path = self.copy(name, step, step + ".txt")
                h.wait_for(lambda: os.path.exists(path) and read(path) == step.encode(), timeout=BACKUP_WAIT,
                           step=1, what="%s: the backup of %s" % (name, step))
        for name, m in self.monitors.items():
            root = os.path.join(m.backup_drive, SPELLINGS[name][1])
            self.assertEqual(["S"], os.listdir(root), "%s: only the copies of drive S:" % name)
            self.assertEqual(sorted(["one", "two", "three", h.DRIVE_MARK]), sorted(os.listdir(os.path.join(root, "S"))),
                             name)
            self.assertEqual([SPELLINGS[name][1]],
                             os.listdir(m.backup_drive), "%s: no other tree on T:" % name)

    def test_an_unusable_folder_is_refused_with_a_notice(self):
        m = self.refused
        box = h.wait_for(lambda: m.winmsg.find("#32770", "Corvana"), timeout=30, what="the notice")[0]
        texts = " ".join(c["text"] for c in m.winmsg.children(box["hwnd"]))
        self.assertIn('"Backup"', texts)
        self.assertEqual([], os.listdir(m.backup_drive), "nothing is written to the backup drive")

    def test_waiting_files_stay_in_files_log_with_an_unusable_folder(self):
        # Runs last (by name): it ends the refused monitor.
        m = self.refused
        h.wait_for(lambda: m.winmsg.find("#32770", "Corvana"), timeout=30, what="the notice")
        time.sleep(5)  # an absence: longer than the list's autosave takes to rewrite files.log
        self.assertEqual(WAITING.decode(), h.stored_text(read(os.path.join(m.appdata, "files.log"))))
        m.winmsg.post(m.winmsg.find("_CORVMON_WND")[0]["hwnd"], WM_COMMAND, EXIT_COMMAND)
        h.wait_for(lambda: m.proc.poll() is not None, timeout=30, what="the monitor to end")
        self.assertEqual(h.UTF8_MARK + WAITING, read(os.path.join(m.appdata, "files.log")),
                         "the waiting file is kept at the end, in UTF-8 behind the mark")
        self.assertEqual([], os.listdir(m.backup_drive), "nothing is written to the backup drive")


if __name__ == "__main__":
    unittest.main()
