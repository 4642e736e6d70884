"""The versions window of the real monitor: a file backed up with numbered versions, a dated copy and a
member in the day's archive that the monitor's own compression made, all listed newest first; the
archived version restored with real clicks; a damaged archive shown as unreadable; the window opened from
the tray menu and by a second start with /versions PATH."""
import os
import time
import unittest

import corvharness as h
from backup_monitor import BACKUP_WAIT, read, write
from monitor_ui import Monitor

LB_GETITEMHEIGHT = 0x01A1
PATH_FIELD = 201
FROM_BACKUP_BUTTON = 203
SAVE_AS_BUTTON = 206
OPEN_BUTTON = 207
FILE_NAME_FIELD = 0x47C  # the name field of the file dialogs (an edit inside a combo box)
PICK_CAPTION = "Choose a file"
VERSIONS_LIST = 204
RESTORE_BUTTON = 205
SHOW_BUTTON = 1
CAPTION = "File versions"
DAY = 86400


class VersionsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # One day's compression: a second one after midnight would archive the fresh copies too.
        cls.m = Monitor("monitor_versions_e2e", midday=True)
        cls.m.prefix.write_monitor_config(disks="ABCDEFGHIJKLMNOPQRSUVWXYZ", extra="HIS=3\nCOMPRESS=Y")
        cls.m.prefix.install(Monitor.PROGRAM_FOLDER, "corvand.exe", "zip.dll")

    @classmethod
    def tearDownClass(cls):
        cls.m.close()

    def tearDown(self):
        self.m.stop()

    def backup(self, *parts):
        return os.path.join(self.m.drive, "BACKUP", "T", "docs", *parts)

    def rows(self, dialog):
        rc, out = self.m.winmsg("items", self.m.control(dialog, VERSIONS_LIST)["hwnd"])
        return [line.rstrip("\r").split("\t") for line in out.splitlines() if line.strip()]

    def click_row(self, dialog, index):
        box = self.m.control(dialog, VERSIONS_LIST)
        height = self.m.winmsg.send(box["hwnd"], LB_GETITEMHEIGHT) or 13
        left, top, right, _ = box["rect"]
        h.click((left + right) // 2, top + 2 + height * index + height // 2)
        h.wait_for(lambda: self.m.enabled(dialog, RESTORE_BUTTON), 5, what="Restore enabled for the row")

    def press_box_button(self):
        """Presses OK of the monitor's message box ("Corvana")."""
        box = h.wait_for(lambda: self.m.dialogs("Corvana"), 15, what="the monitor's message box")[0]
        self.m.click_control(box, 1)
        h.wait_for(lambda: not self.m.dialogs("Corvana"), 10, what="the message box to close")

    def backed_up(self, name, data):
        path = self.backup(name)
        h.wait_for(lambda: os.path.exists(path) and read(path) == data, BACKUP_WAIT, step=1,
                   what="%s holding %r" % (name, data))

    def test_every_version_listed_and_the_archived_one_restored(self):
        m = self.m
        m.start("en")
        now = time.time()
        # An aged copy, packed into the day's archive by the first wake of the worker.
        aged = self.backup("report.txt")
        os.makedirs(os.path.dirname(aged))
        write(aged, b"archived")
        os.utime(aged, (now - 3 * DAY, now - 3 * DAY))
        archived_time = os.path.getmtime(aged)

        source = os.path.join(m.drive, "docs")
        os.makedirs(source)
        time.sleep(2)  # Wine watches inside a new folder only once told of its creation
        original = os.path.join(source, "report.txt")
        for step, text in enumerate((b"version 2", b"version 1", b"current")):
            write(original, text)
            os.utime(original, (now + 10 * step, now + 10 * step))
            self.backed_up("report.txt", text)
        archives = [n for n in os.listdir(os.path.join(m.drive, "BACKUP")) if n.lower().endswith(".zip")]
        self.assertEqual(len(archives), 1, archives)
        dated = os.path.join(m.drive, "BACKUP1219", "T", "docs", "report.txt")
        os.makedirs(os.path.dirname(dated))
        write(dated, b"dated")
        os.utime(dated, (now - 2 * DAY, now - 2 * DAY))

        # Opened from the tray menu; the path typed, Enter lists the versions.
        m.choose("show", "versions")
        dialog = m.wait_dialog(CAPTION)
        m.click_control(dialog, PATH_FIELD)
        h.xdotool("type", "--delay", 20, "T:\\docs\\report.txt")
        h.key("Return")
        rows = h.wait_for(lambda: (lambda r: r if len(r) == 5 else None)(self.rows(dialog)), 15, what="five rows")
        self.assertEqual([r[0] for r in rows], ["Backup copy", "Backup copy, version 01", "Backup copy, version 02",
                                                 "Dated folder BACKUP1219", "Archive " + archives[0]])
        self.assertEqual([r[2] for r in rows], ["7", "9", "9", "5", "8"])
        m.screenshot("versions-en.png")

        # Restore the archived one: its bytes and time come back; the content it replaced is the newest
        # version once the monitor has backed up the restored file.
        self.click_row(dialog, 4)
        m.click_control(dialog, RESTORE_BUTTON)
        self.press_box_button()  # replace?
        self.press_box_button()  # restored
        self.assertEqual(read(original), b"archived")
        self.assertAlmostEqual(os.path.getmtime(original), archived_time, delta=2)
        self.backed_up("report.txt", b"archived")
        self.assertEqual(read(self.backup("report01.txt")), b"current")

        # A damaged archive: its rows are unreadable and nothing can be restored from them.
        archive = os.path.join(m.drive, "BACKUP", archives[0])
        with open(archive, "r+b") as f:
            f.seek(-22, os.SEEK_END)
            f.write(b"\0" * 22)
        m.click_control(dialog, SHOW_BUTTON)
        rows = h.wait_for(lambda: (lambda r: r if r and r[-1][0].endswith("(unreadable)") else None)(self.rows(dialog)),
                          15, what="the archive shown as unreadable")
        self.assertEqual(rows[-1], ["Archive %s (unreadable)" % archives[0], "-", "-"])
        self.click_row_without_restore(dialog, len(rows) - 1)
        self.assertEqual(read(original), b"archived")

        # A second start with /versions hands the path over to this monitor and ends.
        h.key("Escape")
        h.wait_for(lambda: not m.dialogs(CAPTION), 10, what="Escape to close the window")
        code, _ = m.session.run(m.folder + "\\corvand.exe", "/versions", "T:\\docs\\report.txt",
                                env={"LC_ALL": "en_US.UTF-8"}, timeout=60)
        self.assertEqual(code, 0)
        dialog = m.wait_dialog(CAPTION)
        # A new window starts empty: its rows are those of the handed-over path. (Wine gives another
        # process an edit control's caption, not its text.)
        rows = h.wait_for(lambda: (lambda r: r if len(r) == 5 else None)(self.rows(dialog)), 15,
                          what="the versions of the handed-over path")
        self.assertEqual([r[0] for r in rows[:3]], ["Backup copy", "Backup copy, version 01", "Backup copy, version 02"])
        self.assertEqual(len(m.winmsg.find("_CORVMON_WND")), 1)

    def type_file_name(self, caption, path):
        """Types PATH into the name field of the file dialog CAPTION and presses Enter."""
        picker = self.m.wait_dialog(caption)
        self.m.click_control(picker, FILE_NAME_FIELD, cls="Edit")
        h.key("End", "shift+Home")  # the preset name is replaced (Wine's field ignores ctrl+a)
        h.xdotool("type", "--delay", 20, path)
        h.key("Return")
        h.wait_for(lambda: not self.m.dialogs(caption), 15, what="the file dialog to close")

    def test_a_deleted_file_found_through_the_backup_tree_saved_and_opened(self):
        m = self.m
        # .txt files open with the stand-in, which records what it was asked to open.
        for key, value in (("HKLM\\Software\\Classes\\.txt", "corvtxt"),
                           ("HKLM\\Software\\Classes\\corvtxt\\shell\\open\\command", '"C:\\standin\\browser.exe" "%1"')):
            m.session.run("reg", "add", key, "/ve", "/d", value, "/f", check=True)
        m.start("en")
        folder = os.path.join(m.drive, "gone")
        os.makedirs(folder)
        time.sleep(2)  # Wine watches inside a new folder only once told of its creation
        write(os.path.join(folder, "old.txt"), b"kept copy")
        copy = os.path.join(m.drive, "BACKUP", "T", "gone", "old.txt")
        h.wait_for(lambda: os.path.exists(copy), BACKUP_WAIT, step=1, what="the backup of old.txt")
        os.unlink(os.path.join(folder, "old.txt"))

        m.choose("show", "versions")
        dialog = m.wait_dialog(CAPTION)
        m.click_control(dialog, FROM_BACKUP_BUTTON)
        self.type_file_name(PICK_CAPTION, "T:\\BACKUP\\T\\gone\\old.txt")
        rows = h.wait_for(lambda: self.rows(dialog), 15, what="the versions of the deleted file")
        self.assertEqual(rows[0][0], "Backup copy")
        self.assertEqual(rows[0][2], "9")

        m.click_control(dialog, SAVE_AS_BUTTON)
        self.type_file_name(PICK_CAPTION, "T:\\saved.txt")
        saved = os.path.join(m.drive, "saved.txt")
        h.wait_for(lambda: os.path.exists(saved) and read(saved) == b"kept copy", 15, what="the saved version")
        self.assertFalse(os.path.exists(os.path.join(folder, "old.txt")), "Save as restored the original")

        browser = m.prefix.c_path("standin", "browser.exe")
        before = len(m.calls(browser))
        m.click_control(dialog, OPEN_BUTTON)
        calls = h.wait_for(lambda: m.calls(browser)[before:], 20, what="the shell to open the copy")
        opened = calls[0].split('" "')[1].rstrip('"')
        # Each open has a folder of its own below "Corvana", with the file's own name inside.
        self.assertRegex(opened.lower(), r"\\corvana\\open-[0-9a-f]+-[0-9]+\\old\.txt$")
        self.assertEqual(read(m.prefix.c_path(*opened[3:].split("\\"))), b"kept copy")

    def click_row_without_restore(self, dialog, index):
        box = self.m.control(dialog, VERSIONS_LIST)
        height = self.m.winmsg.send(box["hwnd"], LB_GETITEMHEIGHT) or 13
        left, top, right, _ = box["rect"]
        h.click((left + right) // 2, top + 2 + height * index + height // 2)
        h.wait_for(lambda: not self.m.enabled(dialog, RESTORE_BUTTON), 5,
                   what="Restore greyed for the unreadable version")
        self.m.click_control(dialog, RESTORE_BUTTON)  # a click on the greyed button does nothing
        # Show lists anew with the newest row selected, which offers Restore again; a message box
        # opened by the greyed click would have held that click back.
        self.m.click_control(dialog, SHOW_BUTTON)
        h.wait_for(lambda: self.m.enabled(dialog, RESTORE_BUTTON), 10, what="Show to select the newest row")
        self.assertEqual(self.m.dialogs("Corvana"), [])


if __name__ == "__main__":
    unittest.main()
