"""The tray menu commands of the real monitor, chosen as a user would with real X clicks on the icon and
the menu items; 995 and 996 posted as another program would, and posted commands where timing matters."""
import os
import shutil
import time
import unittest

import corvharness as h
from monitor_ui import Monitor

BACKUP = "T:\\My Backup, 1"  # a space and a comma: neither may change the Explorer command


def monitor_version():
    """The version the build set (CMakeLists.txt), as the monitor shows it: "2.20.02"."""
    header = os.path.join(os.path.dirname(h.bin_dir()), "generated", "corvana_version.h")
    with open(header) as f:
        for line in f:
            if line.startswith("#define CORVANA_MONITOR_VERSION_STR"):
                return line.split('"')[1]
    raise AssertionError("no monitor version in " + header)


class CommandsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.m = Monitor("monitor_commands_e2e", backup=BACKUP)
        os.makedirs(os.path.join(cls.m.drive, "My Backup, 1"))

    @classmethod
    def tearDownClass(cls):
        cls.m.close()

    def setUp(self):
        self.m.start("en")

    def tearDown(self):
        self.m.stop()

    def test_backup_folder_right_after_start_opens_the_configured_folder_as_one_argument(self):
        self.m.choose("show", "backup_folder")
        started = h.wait_for(self.m.explorer_processes, 15, what="an Explorer process")
        self.assertEqual(started, [["C:\\windows\\explorer.exe", "/n,/e," + BACKUP]])

    def test_configure_starts_the_program_beside_the_monitor_by_its_full_path(self):
        standin = self.m.prefix.c_path(Monitor.PROGRAM_FOLDER, "corvset.exe")
        before = len(self.m.calls(standin))
        self.m.choose("configure")
        calls = h.wait_for(lambda: self.m.calls(standin)[before:], 15, what="the configuration program to start")
        self.assertEqual(calls, ['"%s\\corvset.exe"' % self.m.folder])
        self.assertTrue(self.m.running())

    def test_996_without_995_selects_active(self):
        self.m.choose("record")
        self.assertEqual(self.m.mode(), "record")
        self.m.command(996)
        h.wait_for(lambda: self.m.mode() == "active", 10, what="Active after 996")

    def test_995_remembers_the_mode_and_996_returns_to_it(self):
        self.m.choose("record")
        self.m.command(995)
        h.wait_for(lambda: self.m.mode() == "stop", 10, what="Stop after 995")
        self.m.command(996)
        h.wait_for(lambda: self.m.mode() == "record", 10, what="Record again after 996")

    def test_995_twice_then_996_stays_in_stop(self):
        self.m.choose("record")
        self.m.command(995)
        self.m.command(995)
        self.m.command(996)
        # The menu opens after every posted command has been handled: its mark is the final mode.
        self.assertEqual(self.m.mode(), "stop")

    def test_while_the_about_box_is_open_commands_are_dropped(self):
        self.m.choose("info")
        about = self.m.wait_dialog("Info about Corvana")
        self.m.choose("record")  # a real click on the menu item
        for command in (101, 995, 996, 201):
            self.m.command(command)
        self.assertEqual(self.m.mode(), "active")  # opened after the posted commands were handled
        self.assertEqual(self.m.dialogs("File list"), [])
        self.assertEqual(len(self.m.dialogs("Info about Corvana")), 1)
        # Once the box is closed the commands work again.
        self.m.click_control(about, 1)
        h.wait_for(lambda: not self.m.dialogs("Info about Corvana"), 10, what="the about box to close")
        self.m.choose("record")
        h.wait_for(lambda: self.m.mode() == "record", 10, what="Record after the about box")

    def test_close_while_the_about_box_is_open_ends_the_monitor(self):
        self.m.choose("info")
        self.m.wait_dialog("Info about Corvana")
        self.m.choose("close")
        self.assertEqual(self.m.wait_ended(), 0)
        self.assertEqual(self.m.dialogs("Info about Corvana"), [])
        self.assertEqual(self.m.winmsg.find("_CORVMON_WND"), [])

    def test_file_list_while_open_opens_no_second_one(self):
        self.m.choose("show", "file_list")
        self.m.wait_dialog("File list")
        self.m.choose("show", "file_list")
        self.m.command(201)
        self.assertEqual(self.m.mode(), "active")  # the menu opens once both have been handled
        self.assertEqual(len(self.m.dialogs("File list")), 1)

    def test_help_without_a_help_file_ends_quietly(self):
        self.m.choose("help")
        self.assertTrue(self.m.running())
        self.assertEqual(self.m.mode(), "active")

    def test_a_reload_keeps_the_mode_and_the_monitor_answering(self):
        self.m.choose("stop")
        self.assertTrue(self.m.winmsg.post(self.m.hwnd, 1035, 0, 0))
        self.assertEqual(self.m.mode(), "stop")
        self.m.choose("active")
        h.wait_for(lambda: self.m.mode() == "active", 10, what="Active after the reload")


class LanguageTest(unittest.TestCase):
    """The about box in the user's language; the product's page, the user guide beside the program."""

    @classmethod
    def setUpClass(cls):
        cls.m = Monitor("monitor_commands_language_e2e")
        for name in ("USER-GUIDE.txt", "USER-GUIDE-DE.txt"):
            shutil.copy(os.path.join(h.bin_dir(), name), cls.m.prefix.c_path(Monitor.PROGRAM_FOLDER))
        # Text files open with the stand-in browser instead of Notepad.
        cls.m.session.run("reg", "add", "HKLM\\Software\\Classes\\.txt", "/ve", "/d", "txtfile", "/f", check=True)
        cls.m.session.run("reg", "add", "HKLM\\Software\\Classes\\txtfile\\shell\\open\\command", "/ve", "/d",
                          '"C:\\standin\\browser.exe" "%1"', "/f", check=True)

    @classmethod
    def tearDownClass(cls):
        cls.m.close()

    def tearDown(self):
        self.m.stop()

    def test_about_box_follows_the_language_and_the_homepage_opens_the_guide(self):
        guide = "C:\\%s\\%s" % (Monitor.PROGRAM_FOLDER, "%s")
        cases = {
            "de": ("Info \xfcber Corvana", "Schlie\xdfen", guide % "USER-GUIDE-DE.txt"),
            "en": ("Info about Corvana", "&Close", guide % "USER-GUIDE.txt"),
        }
        browser = self.m.prefix.c_path("standin", "browser.exe")
        for language, (caption, button, address) in cases.items():
            with self.subTest(language=language):
                self.m.start(language)
                self.m.choose("info")
                about = self.m.wait_dialog(caption)
                texts = {c["id"]: c["text"] for c in self.m.winmsg.children(about["hwnd"])}
                self.assertEqual(texts.get(1), button)
                statics = [c["text"] for c in self.m.winmsg.children(about["hwnd"]) if c["cls"] == "Static"]
                self.assertIn("Corvana", statics)
                self.assertIn("Version " + monitor_version(), statics)
                self.m.screenshot("about-%s.png" % language)
                self.m.click_control(about, 1)
                h.wait_for(lambda: not self.m.dialogs(caption), 10, what="the about box to close")

                before = len(self.m.calls(browser))
                self.m.choose("homepage")
                calls = h.wait_for(lambda: self.m.calls(browser)[before:], 20, what="the guide to open")
                self.assertEqual(calls, ['"C:\\standin\\browser.exe" "%s"' % address])
                self.m.stop()


if __name__ == "__main__":
    unittest.main()
