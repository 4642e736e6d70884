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

    def watched_folder(self, prefix, files, evidence):
        """Makes the folders PREFIX1 to PREFIX3 a few seconds apart, each holding FILES (pairs of name and
        text), and waits until the copy of EVIDENCE in one of them shows: the watchers were running when
        that folder was made. Returns its name. (More folders would keep the quiet period from ending.)"""
        names = []
        for n in range(1, 4):
            names.append("%s%d" % (prefix, n))
            folder = self.make_folder(names[-1])
            for name, text in files:
                write(os.path.join(folder, name), text)
        return h.wait_for(lambda: next((n for n in names if self.copy_of(n + "/" + evidence)), None), BACKUP_WAIT,
                          step=1, what="the backup of %s in a watched folder" % evidence)

    def copy_of(self, relative):
        return h.find_ci(self.backup, "BACKUP/S/" + relative)

    def click(self, window, text=None, cls=None):
        control = self.winmsg.control(window, text, cls)
        self.assertIsNotNone(control, "no visible control %r (%s)" % (text, cls))
        h.click_control(control)

    def test_ok_in_the_configuration_program_reloads_the_running_monitor(self):
        self.session.start(self.folder + "\\corvand.exe")
        h.wait_for(lambda: self.winmsg.find("_CORVMON_WND"), 60, what="the monitor's window")
        # The watchers open their drives right after the window exists: a folder made then is watched.
        self.watched_folder("before", [("plan.xyz", "first plan\n")], "plan.xyz")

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

        # The reload starts the watchers anew; they see folders made from then on.
        after = self.watched_folder("after", [("plan.xyz", "second plan\n"), ("notes.txt", "notes\n")],
                                    "notes.txt")
        # plan.xyz was queued before notes.txt; the drain that copied notes.txt left it out, in every folder.
        for n in range(1, 4):
            self.assertIsNone(self.copy_of("after%d/plan.xyz" % n))
        self.assertTrue(self.copy_of(after + "/notes.txt"))
        self.assertTrue(self.winmsg.find("_CORVMON_WND"), "the monitor runs on")


if __name__ == "__main__":
    unittest.main()
