"""The versions window of the real monitor for names outside the code page and paths past 260
characters: a second start with /versions PATH (the Unix locale C.UTF-8) hands the path over, the window
lists the copy and its version, and the version chosen with real clicks is restored under the file's own
name, while what it replaced goes into the backup tree first."""
import os
import subprocess
import sys
import time
import unittest
import zipfile

import corvharness as h

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "zip"))
import zipbytes  # noqa: E402
import monitor_ui
from backup_monitor import read, write
from monitor_ui import Monitor

LB_GETITEMHEIGHT = 0x01A1
VERSIONS_LIST = 204
RESTORE_BUTTON = 205
CAPTION = "File versions"
DAY = 86400

# English words under the locale that reads every name: en_US.UTF-8 is not installed on these machines.
monitor_ui.LANGUAGES["en-utf8"] = "C.UTF-8"
monitor_ui.TEXTS["en-utf8"] = monitor_ui.TEXTS["en"]

# The files, as a path below drive T: (parts joined by backslashes on the Windows side).
CASES = {
    "names outside the code page": ["\u5199\u771f \u041f\u0440\u0438\u0432\u0435\u0442",
                                    "\U0001f600 \u03a9mega \u017c\u00f3\u0142w e\u0301.txt"],
    "a path of 320 characters": ["long", "p" * 150, "q" * 150, "n" * 6 + ".txt"],
}


class VersionsUnicodeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.m = Monitor("monitor_versions_unicode_e2e", midday=True)
        cls.m.prefix.write_monitor_config(disks="ABCDEFGHIJKLMNOPQRSUVWXYZ", extra="HIS=3")
        cls.m.prefix.install(Monitor.PROGRAM_FOLDER, "corvand.exe", "zip.dll")

    @classmethod
    def tearDownClass(cls):
        cls.m.close()

    def tearDown(self):
        self.m.stop()

    def rows(self, dialog):
        rc, out = self.m.winmsg("items", self.m.control(dialog, VERSIONS_LIST)["hwnd"])
        return [line.rstrip("\r").split("\t") for line in out.splitlines() if line.strip()]

    def press_box_button(self):
        """Presses OK of the monitor's message box ("Corvana")."""
        box = h.wait_for(lambda: self.m.dialogs("Corvana"), 15, what="the monitor's message box")[0]
        self.m.click_control(box, 1)
        h.wait_for(lambda: not self.m.dialogs("Corvana"), 10, what="the message box to close")

    def test_names_and_long_paths_listed_and_restored(self):
        m = self.m
        m.start("en-utf8")
        now = time.time()
        for what, parts in CASES.items():
            with self.subTest(what):
                windows_path = "T:\\" + "\\".join(parts)
                if what.startswith("a path"):
                    self.assertGreater(len(windows_path), 300)
                stem, ext = os.path.splitext(parts[-1])
                original = os.path.join(m.drive, *parts)
                copy = os.path.join(m.drive, "BACKUP", "T", *parts)
                version = os.path.join(os.path.dirname(copy), stem + "01" + ext)
                os.makedirs(os.path.dirname(original), exist_ok=True)
                os.makedirs(os.path.dirname(copy), exist_ok=True)
                write(version, b"older")
                os.utime(version, (now - 2 * DAY, now - 2 * DAY))
                write(copy, b"newer copy")
                os.utime(copy, (now - DAY, now - DAY))
                write(original, b"live, never backed up")

                code, _ = m.session.run(m.folder + "\\corvand.exe", "/versions", windows_path,
                                        env={"LC_ALL": "C.UTF-8"}, timeout=60)
                self.assertEqual(code, 0)
                dialog = m.wait_dialog(CAPTION)
                rows = h.wait_for(lambda: (lambda r: r if len(r) == 2 else None)(self.rows(dialog)), 15,
                                  what="the copy and its version")
                self.assertEqual([r[0] for r in rows], ["Backup copy", "Backup copy, version 01"])
                self.assertEqual([r[2] for r in rows], ["10", "5"])

                box = m.control(dialog, VERSIONS_LIST)
                height = m.winmsg.send(box["hwnd"], LB_GETITEMHEIGHT) or 13
                left, top, right, _ = box["rect"]
                h.click((left + right) // 2, top + 2 + height + height // 2)
                time.sleep(0.5)
                m.click_control(dialog, RESTORE_BUTTON)
                self.press_box_button()  # replace?
                self.press_box_button()  # restored
                self.assertEqual(read(original), b"older")
                self.assertEqual(read(copy), b"live, never backed up", "what the restore replaced is kept")
                h.key("Escape")
                h.wait_for(lambda: not m.dialogs(CAPTION), 10, what="Escape to close the window")


    def test_an_archived_member_of_300_characters_listed_and_restored_from_its_row(self):
        """A member name longer than the listing record's fields (a foreign archive's: the monitor's own
        archives take paths up to 259 characters), beside one of another file."""
        m = self.m
        m.start("en-utf8")
        parts = ["arch", "r" * 140, "s" * 140, "name12.txt"]
        windows_path = "T:\\" + "\\".join(parts)
        self.assertEqual(len(windows_path), 300)
        original = os.path.join(m.drive, *parts)
        os.makedirs(os.path.dirname(original), exist_ok=True)
        write(original, b"live, never backed up")
        member = "/".join(["T"] + parts)
        archive = os.path.join(m.drive, "BACKUP", "long-names.zip")
        os.makedirs(os.path.dirname(archive), exist_ok=True)
        data, _ = zipbytes.build([zipbytes.Member("T/arch/other.txt", b"another file"),
                                  zipbytes.Member(member, b"archived long")])
        with open(archive, "wb") as f:
            f.write(data)
        with zipfile.ZipFile(archive) as z:
            self.assertEqual([i.filename for i in z.infolist()], ["T/arch/other.txt", member])
        seven = subprocess.run(["7z", "t", archive], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        self.assertEqual(seven.returncode, 0, seven.stdout.decode(errors="replace"))

        code, _ = m.session.run(m.folder + "\\corvand.exe", "/versions", windows_path, env={"LC_ALL": "C.UTF-8"},
                                timeout=60)
        self.assertEqual(code, 0)
        dialog = m.wait_dialog(CAPTION)
        rows = h.wait_for(lambda: (lambda r: r if len(r) == 1 else None)(self.rows(dialog)), 15,
                          what="the archived member")
        self.assertEqual(rows[0][0], "Archive long-names.zip")
        self.assertEqual(rows[0][2], "13")
        box = m.control(dialog, VERSIONS_LIST)
        height = m.winmsg.send(box["hwnd"], LB_GETITEMHEIGHT) or 13
        left, top, right, _ = box["rect"]
        h.click((left + right) // 2, top + 2 + height // 2)
        time.sleep(0.5)
        m.click_control(dialog, RESTORE_BUTTON)
        self.press_box_button()  # replace?
        self.press_box_button()  # restored
        self.assertEqual(read(original), b"archived long")
        h.key("Escape")
        h.wait_for(lambda: not m.dialogs(CAPTION), 10, what="Escape to close the window")


if __name__ == "__main__":
    unittest.main()
