"""The configuration program and the running monitor together, as a user meets them: a file type
added in corvset.exe with real clicks and Ok makes the running corvand.exe reload, so that the next
file of that type is no longer backed up while other files still are."""
import os
import time
import unittest

import corvharness as h

CAPTION = "Corvana Configuration"
BACKUP_WAIT = 75  # the worker starts 16 to 32 s after the last new file; Wine adds its share


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


class MonitorReloadTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = h.Display(private=True)
        cls.prefix = h.Prefix("config_monitor_reload_e2e", fresh=True)
        cls.source = cls.prefix.map_drive("s")
        cls.backup = cls.prefix.map_drive("t")
        cls.folder = cls.prefix.install("Corvana", "corvand.exe", "corvset.exe", "zip.dll")
        cls.ini = cls.prefix.write_monitor_config(
            backup="T:\\BACKUP", disks="".join(c for c in "ABCDEFGHIJKLMNOPQRSTUVWXYZ" if c != "S"),
            extra="HIS=0")
        cls.session = h.WineSession(cls.prefix)
        cls.winmsg = h.Winmsg(cls.session)

    @classmethod
    def tearDownClass(cls):
        cls.session.close()
        cls.display.close()

    def make_folder(self, name):
        # Wine watches inside a new folder only once it has seen it made.
        path = os.path.join(self.source, name)
        os.makedirs(path)
        time.sleep(2)
        return path

    def copy_of(self, relative):
        return h.find_ci(self.backup, "BACKUP/S/" + relative)

    def click(self, window, text=None, cls=None):
        control = self.winmsg.control(window, text, cls)
        self.assertIsNotNone(control, "no visible control %r (%s)" % (text, cls))
        h.click_control(control)

    def test_ok_in_the_configuration_program_reloads_the_running_monitor(self):
        self.session.start(self.folder + "\\corvand.exe")
        h.wait_for(lambda: self.winmsg.find("_CORVMON_WND"), 60, what="the monitor's window")
        time.sleep(2)  # the watchers open their drives right after the window exists

        before = self.make_folder("before")
        write(os.path.join(before, "plan.xyz"), "first plan\n")
        h.wait_for(lambda: self.copy_of("before/plan.xyz"), BACKUP_WAIT, step=1,
                   what="the backup of plan.xyz before the reload")

        # The user adds the type XYZ on the Files page and presses Ok.
        corvset = self.session.start(self.folder + "\\corvset.exe")
        win = h.wait_for(lambda: [w for w in self.winmsg.find("-", CAPTION) if w["visible"]], 60,
                         what="the configuration window")[0]
        h.wait_for(lambda: self.winmsg.control(win, "Search folder..."), 10, what="the first page")
        self.click(win, "Files")
        h.wait_for(lambda: self.winmsg.control(win, "Registered file types:"), 10, what="the file type page")
        # The individual types are the one edit of the file type page.
        self.click(win, cls="edit")
        h.key("End")
        h.xdotool("type", "--delay", "60", "xyz")
        self.click(win, "Ok")
        self.assertEqual(corvset.wait(30), 0)
        with open(self.ini, "rb") as f:
            text = f.read().decode("latin-1")
        self.assertIn("[TYPES]\r\nF0=XYZ\r\n", text)

        # The reload started the watchers anew; they see folders made from now on.
        time.sleep(3)
        after = self.make_folder("after")
        write(os.path.join(after, "plan.xyz"), "second plan\n")
        write(os.path.join(after, "notes.txt"), "notes\n")
        h.wait_for(lambda: self.copy_of("after/notes.txt"), BACKUP_WAIT, step=1,
                   what="the backup of notes.txt after the reload")
        # plan.xyz was queued before notes.txt; the drain that copied notes.txt left it out.
        self.assertIsNone(self.copy_of("after/plan.xyz"))
        self.assertTrue(self.winmsg.find("_CORVMON_WND"), "the monitor runs on")


if __name__ == "__main__":
    unittest.main()
