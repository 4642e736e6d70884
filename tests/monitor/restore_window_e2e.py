"""The folder restore's window under Xvfb, driven with real clicks and keys: opened by the command line
with its values, the counts of a moment, a restore into another folder with its confirmation and report,
the exit code when it closes; and opened from the tray menu and from the versions window."""
import calendar
import os
import shutil
import time
import unittest

import corvharness as h
import monitor_ui
from monitor_ui import Monitor

CAPTION = "Restore a folder"
FOLDER_FIELD = 401
LOOK_BUTTON = 404
MOMENT_LIST = 405
COUNTS = 406
REPORT_LIST = 414
RESTORE_BUTTON = 1
CLOSE_BUTTON = 2
VERSIONS_RESTORE_FOLDER = 209
WM_GETTEXTLENGTH = 0x000E
OPEN_BUTTON = 207

monitor_ui.TEXTS["en"]["restore"] = "Restore a folder ..."


def day(n, hour=12):
    return calendar.timegm((2027, 1, n, hour, 0, 0))


def put(path, text, when):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(text.encode())
    os.utime(path, (when, when))


class RestoreWindowTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.m = Monitor("monitor_restore_window_e2e")
        cls.m.prefix.write_monitor_config(disks="ABCDEFGHIJKLMNOPQRSUVWXYZ", extra="HIS=3")
        cls.m.prefix.install(Monitor.PROGRAM_FOLDER, "corvand.exe", "zip.dll")
        cls.exe = cls.m.folder + "\\corvand.exe"

    @classmethod
    def tearDownClass(cls):
        cls.m.close()

    def setUp(self):
        drive = self.m.drive
        for name in os.listdir(drive):
            shutil.rmtree(os.path.join(drive, name))
        backup = os.path.join(drive, "BACKUP")
        put(os.path.join(backup, "T", "docs", "a.txt"), "a of day 5", day(5))
        put(os.path.join(backup, "T", "docs", "a01.txt"), "a of day 4", day(4))
        put(os.path.join(backup, "T", "docs", "sub", "b.txt"), "b of day 3", day(3))
        put(os.path.join(backup + "0102", "T", "docs", "c.txt"), "c of day 2", day(2))

    def tearDown(self):
        self.m.stop()

    def text(self, dialog, control_id):
        return self.m.control(dialog, control_id)["text"]

    def field_length(self, dialog, control_id):
        """An edit field's text is not readable from another process; its length is."""
        return self.m.winmsg.send(self.m.control(dialog, control_id)["hwnd"], WM_GETTEXTLENGTH)

    def report_lines(self, dialog):
        rc, out = self.m.winmsg("items", self.m.control(dialog, REPORT_LIST)["hwnd"])
        return [line.rstrip("\r") for line in out.splitlines() if line.strip()]

    def test_from_the_command_line_a_moment_restored_into_another_folder(self):
        m = self.m
        proc = m.session.start(self.exe, "/restore", "T:\\docs", "/to", "T:\\out", env={"LC_ALL": "C.UTF-8"})
        self.addCleanup(lambda: proc.poll() is None and h._end(proc))  # its window must not outlive a failure
        dialog = m.wait_dialog(CAPTION, 30)
        self.assertEqual(len("T:\\docs"), self.field_length(dialog, FOLDER_FIELD))
        h.wait_for(lambda: self.text(dialog, COUNTS).startswith("3 files"), 20, what="the newest state's counts")
        # The oldest moment: the last row of the list.
        m.click_control(dialog, MOMENT_LIST)
        h.key("End", "Return")
        h.wait_for(lambda: self.text(dialog, COUNTS).startswith("1 files"), 10, what="the counts of day 2")
        planned = self.report_lines(dialog)
        self.assertEqual(1, len(planned), planned)
        self.assertTrue(planned[0].startswith("c.txt\t") and planned[0].endswith("Dated folder BACKUP0102"), planned)
        m.click_control(dialog, RESTORE_BUTTON)
        box = m.wait_dialog("Corvana")
        m.click_control(box, 1)
        h.wait_for(lambda: any(l.startswith("Restored\t") for l in self.report_lines(dialog)), 30, what="the report")
        lines = self.report_lines(dialog)
        self.assertIn("Restored\tT:\\out\\c.txt\tfrom T:\\BACKUP0102\\T\\docs\\c.txt", lines)
        self.assertEqual(["c.txt"], os.listdir(os.path.join(m.drive, "out")))
        m.click_control(dialog, CLOSE_BUTTON)
        h.wait_for(lambda: proc.poll() is not None, 20, what="the command to end with its window")
        self.assertEqual(0, proc.returncode)

    def test_from_the_tray_menu_and_the_versions_window(self):
        m = self.m
        m.start("en")
        m.choose("show", "restore")
        dialog = m.wait_dialog(CAPTION)
        m.click_control(dialog, FOLDER_FIELD)
        h.xdotool("type", "--delay", 20, "T:\\docs")
        m.click_control(dialog, LOOK_BUTTON)
        h.wait_for(lambda: self.text(dialog, COUNTS).startswith("3 files"), 20, what="the counts of the typed folder")
        m.click_control(dialog, CLOSE_BUTTON)
        h.wait_for(lambda: not m.dialogs(CAPTION), 10, what="the window to close")
        # The versions window of a file there offers its folder.
        m.session.start(self.exe, "/versions", "T:\\docs\\a.txt")
        versions = m.wait_dialog("File versions", 30)
        m.click_control(versions, VERSIONS_RESTORE_FOLDER)
        dialog = m.wait_dialog(CAPTION)
        self.assertEqual(len("T:\\docs"), self.field_length(dialog, FOLDER_FIELD))
        h.wait_for(lambda: self.text(dialog, COUNTS).startswith("3 files"), 20, what="the counts of the file's folder")

    def test_open_of_a_version_uses_a_fresh_name_each_time_and_says_when_nothing_opens_it(self):
        m = self.m
        put(os.path.join(m.drive, "BACKUP", "T", "docs", "plan.zzq"), "a type nobody handles", day(3))
        temp = m.prefix.c_path("users", "root", "Temp", "Corvana")  # %TEMP% of a Wine prefix as root
        shutil.rmtree(temp, ignore_errors=True)
        m.start("en")
        m.session.start(self.exe, "/versions", "T:\\docs\\plan.zzq")
        versions = m.wait_dialog("File versions", 30)
        h.wait_for(lambda: m.enabled(versions, OPEN_BUTTON), 10, what="the first row chosen")
        for attempt in range(2):
            h.wait_for(lambda: m.enabled(versions, OPEN_BUTTON), 10, what="Open enabled")
            m.winmsg("click", "File versions", OPEN_BUTTON)
            # Wine has no "Open with" choice: the window says so instead of doing nothing (the box's
            # words cannot be read from another process; the copies below show it was no write failure).
            box = m.wait_dialog("Corvana")
            m.click_control(box, 1)
            h.wait_for(lambda: not m.dialogs("Corvana"), 10, what="the box to close")
        copies = sorted(os.path.join(top, n) for top, _, names in os.walk(temp) for n in names)
        self.assertEqual(2, len(copies), "a fresh name for each open")
        self.assertEqual({"plan.zzq"}, {os.path.basename(c) for c in copies}, "the file's own name")
        for copy in copies:
            with open(copy, "rb") as f:
                self.assertEqual(b"a type nobody handles", f.read())


if __name__ == "__main__":
    unittest.main()
