"""The file list dialog of the real monitor, used as a user would: files changed on a watched drive,
record mode chosen from the tray menu, the list seen, saved under a typed name and deleted, the monitor
closed and started again; everything with real X clicks."""
import os
import time
import unittest

import corvharness as h
from monitor_ui import CLOSE_BUTTON, DELETE_BUTTON, SAVE_BUTTON, Monitor

FILE_NAME_FIELD = 0x47C  # the name field of the save dialog (an edit inside a combo box)
COUNT_LABEL = 111  # how many files the list holds


def read(path):
    with open(path, "rb") as f:
        return f.read()


class FileListTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.m = Monitor("monitor_file_list_e2e")

    @classmethod
    def tearDownClass(cls):
        cls.m.close()

    def setUp(self):
        # Each test starts from an empty list, as a first start: no catch-up of the previous test's files.
        folder = self.m.prefix.appdata("corvan")
        for name in os.listdir(folder) if os.path.isdir(folder) else []:
            if name in ("files.log", "watched.log") or (name.startswith("look-") and name.endswith(".rec")):
                os.unlink(os.path.join(folder, name))

    def tearDown(self):
        self.m.stop()

    def files_log(self):
        return self.m.prefix.appdata("corvan", "files.log")

    def change_files(self, folder, count=3):
        """Makes a new folder on the watched drive (after the monitor started, as Wine needs) and writes
        COUNT files in it; returns their Windows paths in the order written."""
        os.makedirs(os.path.join(self.m.drive, folder))
        time.sleep(2)
        paths = []
        for i in range(count):
            with open(os.path.join(self.m.drive, folder, "report %d.txt" % i), "wb") as f:
                f.write(b"changed %d" % i)
            paths.append("T:\\%s\\report %d.txt" % (folder, i))
            time.sleep(0.3)
        return paths

    def open_file_list(self):
        self.m.choose("show", "file_list")
        return self.m.wait_dialog(self.m.texts["list_caption"])

    def count_shown(self, dialog):
        """The count above the list."""
        return {c["id"]: c["text"] for c in self.m.winmsg.children(dialog["hwnd"])}.get(COUNT_LABEL)

    def wait_lines(self, dialog, lines):
        return h.wait_for(lambda: self.m.list_lines(dialog) == lines, 15,
                          what="the list %s (shown: %s)" % (lines, self.m.list_lines(dialog)))

    def test_record_see_save_and_delete_the_list(self):
        self.m.start("en")
        self.m.choose("record")
        paths = self.change_files("work")
        dialog = self.open_file_list()
        self.wait_lines(dialog, paths)
        self.assertTrue(self.m.enabled(dialog, SAVE_BUTTON))
        self.assertEqual(self.count_shown(dialog), "3 files")
        self.m.screenshot("file-list-en.png")

        # Save.., type a name without extension, press Enter.
        self.m.click_control(dialog, SAVE_BUTTON)
        save = self.m.wait_dialog("Save file list")
        self.m.click_control(save, FILE_NAME_FIELD, cls="Edit")
        h.key("ctrl+a")
        h.xdotool("type", "--delay", 30, "T:\\saved list")
        h.key("Return")
        saved = os.path.join(self.m.drive, "saved list.log")
        expected = b"".join(p.encode() + b"\r\n" for p in paths)
        h.wait_for(lambda: os.path.exists(saved) and read(saved) == expected, 15, what="the saved list")

        # Delete list empties the list and disables Save.
        self.m.click_control(dialog, DELETE_BUTTON)
        self.wait_lines(dialog, [])
        self.assertFalse(self.m.enabled(dialog, SAVE_BUTTON))

        self.m.click_control(dialog, CLOSE_BUTTON)
        h.wait_for(lambda: not self.m.dialogs("File list"), 10, what="the dialog to close")
        self.m.choose("close")
        self.assertEqual(self.m.wait_ended(), 0)
        self.assertFalse(os.path.exists(self.files_log()), "an empty list leaves no files.log")

    def test_save_is_enabled_at_once_when_record_mode_is_chosen(self):
        self.m.start("en")
        paths = self.change_files("active")
        self.m.choose("stop")  # before the worker wakes (two quiet ticks of 16 s): the files stay listed
        dialog = self.open_file_list()
        self.wait_lines(dialog, paths)
        self.assertFalse(self.m.enabled(dialog, SAVE_BUTTON), "Stop mode")
        self.m.choose("record")
        h.wait_for(lambda: self.m.enabled(dialog, SAVE_BUTTON), 5, what="Save enabled in record mode")
        self.m.choose("active")
        h.wait_for(lambda: not self.m.enabled(dialog, SAVE_BUTTON), 5, what="Save disabled in Active mode")

    def test_the_record_survives_close_and_start_in_active_mode(self):
        self.m.start("en")
        self.m.choose("record")
        paths = self.change_files("kept")
        dialog = self.open_file_list()
        self.wait_lines(dialog, paths)
        self.m.choose("close")  # with the dialog still open
        self.assertEqual(self.m.wait_ended(), 0)
        self.assertEqual(read(self.files_log()), h.UTF8_MARK + b"".join(p.encode() + b"\r\n" for p in paths))

        self.m.start("de")
        self.assertEqual(self.m.mode(), "active")
        self.m.choose("stop")  # keep the record from being backed up while it is looked at
        dialog = self.open_file_list()
        self.wait_lines(dialog, paths)
        self.assertFalse(self.m.enabled(dialog, SAVE_BUTTON))
        texts = {c["id"]: c["text"] for c in self.m.winmsg.children(dialog["hwnd"])}
        self.assertEqual((texts[SAVE_BUTTON], texts[DELETE_BUTTON], texts[CLOSE_BUTTON], texts[COUNT_LABEL]),
                         ("Speichern..", "Liste l\xf6schen", "Schlie\xdfen", "3 Dateien"))
        self.m.screenshot("file-list-de.png")


if __name__ == "__main__":
    unittest.main()
