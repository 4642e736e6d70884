"""The configuration program as a user meets it: the real corvset.exe under Xvfb, driven by real X
clicks and key presses, on the configuration file of a prefix of its own; a stand-in window of the
monitor's class records the reload messages."""
import os
import shutil
import subprocess
import time
import unittest

import corvharness as h

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CAPTION = "Corvana Configuration"
RUN_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"


class CorvsetTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = h.Display(private=True)
        cls.prefix = h.Prefix("config_corvset_e2e", fresh=True)
        cls.drive_t = cls.prefix.map_drive("t")
        cls.session = h.WineSession(cls.prefix)
        cls.winmsg = h.Winmsg(cls.session)
        cls.exe = os.path.join(h.bin_dir(), "corvset.exe")
        cls.stub = os.path.join(h.test_bin_dir(), "corvmon_stub.exe")
        cls.ini = cls.prefix.appdata("corvan", "corvand.ini")
        cls.shots = os.path.join(h.test_root(), "screens")
        os.makedirs(cls.shots, exist_ok=True)
        with open(os.path.join(SOURCE, "config", "templates", "nt.ini"), "rb") as f:
            cls.template = f.read()
        cls.session.run("reg", "add", RUN_KEY, "/f", timeout=60)

    @classmethod
    def tearDownClass(cls):
        cls.session.close()
        cls.display.close()
        shutil.rmtree(cls.prefix.path, ignore_errors=True)  # a prefix is large; the screenshots stay

    def tearDown(self):
        for proc in self.session.procs:
            h._end(proc)
        self.session.procs = []

    # --- helpers ---------------------------------------------------------------------------------

    def start(self):
        proc = self.session.start(self.exe)
        win = h.wait_for(lambda: [w for w in self.winmsg.find("-", CAPTION) if w["visible"]], 60,
                         what="the configuration window")
        self.assertEqual(len(win), 1)
        self.raise_window(CAPTION)
        time.sleep(0.5)
        return proc, win[0]

    def raise_window(self, caption):
        """Puts the X window on top, so that clicks reach it while other groups share the display."""
        for wid in h.x_windows_named("^%s$" % caption):
            h.xdotool("windowraise", wid, check=False)

    def start_monitor(self):
        log = os.path.join(self.drive_t, "reloads.log")
        if os.path.exists(log):
            os.unlink(log)
        proc = self.session.start(self.stub, "T:\\reloads.log")
        self.assertEqual(proc.stdout.readline().strip(), b"ready")
        return log

    def reloads(self, log):
        if not os.path.exists(log):
            return []
        with open(log) as f:
            return f.read().splitlines()

    def visible_children(self, window):
        return [c for c in self.winmsg.children(window["hwnd"]) if c["visible"]]

    def control(self, window, text, cls=None):
        """The visible child of WINDOW with TEXT (and class CLS), found afresh."""
        found = [c for c in self.visible_children(window)
                 if (text is None or c["text"] == text) and (cls is None or c["cls"].lower() == cls)]
        self.assertTrue(found, "no visible control %r (%s)" % (text, cls))
        return found[0]

    def click(self, control):
        left, top, right, bottom = control["rect"]
        h.click((left + right) // 2, (top + bottom) // 2)
        time.sleep(0.6)

    def click_box(self, control):
        """A click on the box of a check box."""
        left, top, right, bottom = control["rect"]
        h.click(left + 7, (top + bottom) // 2)
        time.sleep(0.6)

    def question(self, caption):
        box = h.wait_for(lambda: [w for w in self.winmsg.find("#32770", caption) if w["visible"]], 20,
                         what="the question %r" % caption)[0]
        self.raise_window(caption)
        return box

    def answer(self, caption, button):
        box = self.question(caption)
        self.click(self.control(box, button))

    def ended(self, proc, timeout=20):
        try:
            return proc.wait(timeout) == 0
        except subprocess.TimeoutExpired:
            return False

    def shot(self, name, caption):
        """A picture of the X window named CAPTION, taken from the window itself: under Xvfb without a
        window manager the root picture misses what Wine draws into some windows."""
        time.sleep(0.5)
        path = os.path.join(self.shots, "corvset-%s.png" % name)
        wid = h.x_windows_named("^%s$" % caption)[0]
        xwd = subprocess.run(["xwd", "-id", str(wid), "-silent"], stdout=subprocess.PIPE, timeout=30, check=True).stdout
        subprocess.run(["convert", "xwd:-", path], input=xwd, timeout=60, check=True)
        return path

    def read_ini(self):
        with open(self.ini, "rb") as f:
            return f.read()

    def run_value(self):
        rc, out = self.session.run("reg", "query", RUN_KEY, "/v", "Corvana", timeout=60)
        if rc != 0:
            return None
        for line in out.splitlines():
            if "Corvana" in line and "REG_SZ" in line:
                return line.split("REG_SZ", 1)[1].strip()
        return ""

    # --- tests -----------------------------------------------------------------------------------

    def test_first_start_writes_the_template_and_the_pages_switch_by_click(self):
        if os.path.exists(self.ini):
            os.unlink(self.ini)
        proc, win = self.start()
        self.assertEqual(self.read_ini(), self.template)
        self.assertEqual(win["rect"], (222, 191, 222 + 638, 191 + 513))
        self.control(win, "Search folder...")  # the Configuration page
        self.shot("1-configuration", CAPTION)
        pages = [("Drives", "2-drives", None, "listbox"), ("Folder", "3-folder", "Add...", None),
                 ("Files", "4-files", "Registered file types:", None)]
        for button, name, text, cls in pages:
            self.click(self.control(win, button))
            self.control(win, text, cls)
            self.assertFalse([c for c in self.visible_children(win) if c["text"] == "Search folder..."])
            self.shot(name, CAPTION)
        for strip, name in (("Exclusive", "5-files-exclusive"), ("Including", "6-files-including")):
            self.click(self.control(win, strip))
            self.control(win, "Search...")
            self.shot(name, CAPTION)
        self.click(self.control(win, "Folder"))
        self.click(self.control(win, "Including"))
        self.control(win, "   Controlled folder   ")
        self.shot("7-folder-including", CAPTION)
        # Resting the mouse on Ok shows its hint.
        left, top, right, bottom = self.control(win, "Ok")["rect"]
        h.xdotool("mousemove", (left + right) // 2, (top + bottom) // 2)
        time.sleep(0.3)
        h.xdotool("mousemove", (left + right) // 2 + 2, (top + bottom) // 2)
        tip = h.wait_for(lambda: [w for w in self.winmsg.find("tooltips_class32") if w["visible"]], 10,
                         what="the hint of Ok")[0]
        self.assertGreater(tip["rect"][2] - tip["rect"][0], 100)
        self.click(self.control(win, "Cancel"))  # nothing changed: no question
        self.assertTrue(self.ended(proc))
        self.assertEqual(self.read_ini(), self.template, "pos is rewritten with the same place")

    def test_ok_with_a_new_file_type_saves_it_and_tells_the_monitor_once(self):
        log = self.start_monitor()
        proc, win = self.start()
        self.click(self.control(win, "Files"))
        edits = [c for c in self.visible_children(win) if c["cls"].lower() == "edit"]
        self.assertEqual(len(edits), 1, "the individual types are the one edit of the file type page")
        self.click(edits[0])
        h.key("End")
        h.xdotool("type", "--delay", "60", ", xyz")
        time.sleep(0.5)
        self.click(self.control(win, "Ok"))
        self.assertTrue(self.ended(proc))
        text = self.read_ini().decode("latin-1")
        types = text[text.index("[TYPES]"):text.index("[FILES]")]
        self.assertTrue(types.endswith("=XYZ\r\n"), types)
        h.wait_for(lambda: self.reloads(log), 10, what="the reload message")
        time.sleep(1)
        self.assertEqual(self.reloads(log), ["1035 0 0"])

    def test_ok_without_changes_tells_the_monitor_nothing(self):
        log = self.start_monitor()
        proc, win = self.start()
        before = self.read_ini()
        self.click(self.control(win, "Drives"))
        self.click(self.control(win, "Ok"))
        self.assertTrue(self.ended(proc))
        time.sleep(1.5)
        self.assertEqual(self.reloads(log), [])
        self.assertEqual(self.read_ini(), before)

    def test_closing_question_cancel_keeps_the_window_yes_saves_no_drops(self):
        self.session.run("reg", "delete", RUN_KEY, "/v", "Corvana", "/f", timeout=60)
        proc, win = self.start()
        self.click_box(self.control(win, "Starting together with Windows"))
        self.click(self.control(win, "Cancel"))
        box = self.question("Ending configuration")
        self.shot("8-closing-question", "Ending configuration")
        self.click(self.control(box, "Cancel"))
        time.sleep(1)
        self.assertIsNone(proc.poll(), "Cancel returns to the window")
        self.assertIsNone(self.run_value())
        self.click(self.control(win, "Cancel"))
        self.answer("Ending configuration", "&Yes")
        self.assertTrue(self.ended(proc))
        value = self.run_value()
        self.assertTrue(value and value.startswith('"') and value.endswith('\\corvand.exe"'), value)

        proc, win = self.start()
        self.click_box(self.control(win, "Starting together with Windows"))
        self.click(self.control(win, "Cancel"))
        self.answer("Ending configuration", "&No")
        self.assertTrue(self.ended(proc))
        self.assertEqual(self.run_value(), value, "No drops the change")

    def test_a_backup_folder_holding_other_files_is_warned_about_before_the_save(self):
        mixed = os.path.join(self.drive_t, "Documents")
        os.makedirs(os.path.join(mixed, "C"), exist_ok=True)
        with open(os.path.join(mixed, "letter.doc"), "w") as f:
            f.write("my own letter\n")
        proc, win = self.start()
        before = self.read_ini()
        h.click_control(self.winmsg.control(win, cls="edit"))
        h.key("End", "shift+Home")
        h.xdotool("type", "--delay", "60", "T:\\Documents")
        h.click_control(self.winmsg.control(win, "Ok"))
        box = self.question("Backup folder")
        self.shot("10-backup-folder-warning", "Backup folder")
        h.click_control(self.winmsg.control(box, "&No"))
        h.wait_for(lambda: not [w for w in self.winmsg.find("#32770", "Backup folder") if w["visible"]], 10,
                   what="the warning to close")
        self.assertIsNone(proc.poll(), "No goes back to the window")
        self.assertEqual(self.read_ini(), before)
        h.click_control(self.winmsg.control(win, "Ok"))
        self.answer("Backup folder", "&Yes")
        self.assertTrue(self.ended(proc))
        self.assertIn(b"path=T:\\DOCUMENTS\r\n", self.read_ini())
        self.assertTrue(os.path.exists(os.path.join(mixed, "letter.doc")))
        os.unlink(self.ini)  # the next start writes the template again

    def test_a_second_copy_ends_at_once(self):
        proc, win = self.start()
        started = time.monotonic()
        rc, _ = self.session.run(self.exe, timeout=30)
        self.assertEqual(rc, 0)
        self.assertLess(time.monotonic() - started, 15)
        self.assertEqual(len(self.winmsg.find("-", CAPTION)), 1)
        self.assertIsNone(proc.poll())

    def test_about_box_and_defaults_from_the_menu(self):
        proc, win = self.start()
        left, top = win["rect"][0], win["rect"][1]
        menu_y = top + 32  # the menu bar, below the caption

        def open_menu(x_offset, item):
            h.click(left + x_offset, menu_y)
            popup = h.wait_for(lambda: [w for w in self.winmsg.find("#32768") if w["visible"]], 10,
                               what="the menu")[0]
            pl, pt, pr, pb = popup["rect"]
            row = (pb - pt - 6) // 2
            h.click((pl + pr) // 2, pt + 3 + row * item + row // 2)
            time.sleep(0.8)

        open_menu(45, 1)  # Help, About...
        about = h.wait_for(lambda: [w for w in self.winmsg.find("-", "About") if w["visible"]], 10,
                           what="the about box")[0]
        self.control(about, "Version 2.20")
        time.sleep(1)
        self.shot("9-about", "About")
        h.key("Return")
        h.wait_for(lambda: not [w for w in self.winmsg.find("-", "About") if w["visible"]], 10,
                   what="the about box to close")
        # A change, then File, Defaults...: Yes replaces the file with the template.
        self.click_box(self.control(win, "Compressing old backup files"))
        open_menu(16, 0)
        self.answer("Defaults", "&Yes")
        time.sleep(1)
        self.assertEqual(self.read_ini(), self.template)
        self.click(self.control(win, "Ok"))
        self.assertTrue(self.ended(proc))


if __name__ == "__main__":
    unittest.main()
