"""The configuration program as a user meets it: the real corvset.exe under Xvfb, driven by real X
clicks and key presses, on the configuration file of a prefix of its own; a stand-in window of the
monitor's class records the reload messages."""
import os
import re
import shutil
import subprocess
import time
import unittest

import corvharness as h

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CAPTION = "Corvana Configuration"
RUN_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"
EXPLORER_KEYS = (r"HKCU\Software\Classes\*\shell\Corvana.Versions",
                 r"HKCU\Software\Classes\Directory\shell\Corvana.Restore",
                 r"HKCU\Software\Classes\Drive\shell\Corvana.Restore")


class CorvsetTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = h.Display(private=True)
        cls.prefix = h.Prefix("config_corvset_e2e", fresh=True, midday=True)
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

    def start(self, exe=None, env=None, caption=CAPTION, ready="Search folder..."):
        proc = self.session.start(exe or self.exe, env=env)
        win = h.wait_for(lambda: [w for w in self.winmsg.find("-", caption) if w["visible"]], 60,
                         what="the configuration window")
        self.assertEqual(len(win), 1)
        self.raise_window(caption)
        # The window is ready for the user once its first page shows.
        self.control(win[0], ready)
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

    def reloads_after_probe(self, log):
        """The reload lines of LOG once a probe message, posted now, has arrived after them: whatever the
        program posted before it ended is then in the log."""
        stub = self.winmsg.find("_CORVMON_WND")[0]
        self.winmsg.post(stub["hwnd"], 1035, 7, 0)
        lines = h.wait_for(lambda: [l for l in [self.reloads(log)] if "1035 7 0" in l], 10, what="the probe")[0]
        self.assertEqual(lines[-1], "1035 7 0")
        return lines[:-1]

    def control(self, window, text=None, cls=None, timeout=10):
        """The visible child of WINDOW with TEXT (and class CLS), once it shows."""
        return h.wait_for(lambda: self.winmsg.control(window, text, cls), timeout,
                          what="the control %r (%s)" % (text, cls))

    def click(self, window, text=None, cls=None):
        h.click_control(self.control(window, text, cls))

    def click_box(self, window, text):
        """A click on the box of a check box."""
        left, top, right, bottom = self.control(window, text)["rect"]
        h.click(left + 7, (top + bottom) // 2)

    def gone(self, window, text):
        h.wait_for(lambda: not self.winmsg.control(window, text), 10, what="%r to go" % text)

    def question(self, caption):
        box = h.wait_for(lambda: [w for w in self.winmsg.find("#32770", caption) if w["visible"]], 20,
                         what="the question %r" % caption)[0]
        self.raise_window(caption)
        return box

    def answer(self, caption, button):
        self.click(self.question(caption), button)
        self.closed(caption)

    def closed(self, caption):
        h.wait_for(lambda: not [w for w in self.winmsg.find("#32770", caption) if w["visible"]], 10,
                   what="the box %r to close" % caption)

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

    def reg_default(self, key):
        """The default value of KEY as `reg query` prints it, or None when the key is missing."""
        rc, out = self.session.run("reg", "query", key, "/ve", timeout=60)
        if rc != 0:
            return None
        for line in out.splitlines():
            if "REG_SZ" in line:
                return line.split("REG_SZ", 1)[1].strip()
        return ""

    # --- tests -----------------------------------------------------------------------------------

    def test_first_start_writes_the_template_and_the_pages_switch_by_click(self):
        if os.path.exists(self.ini):
            os.unlink(self.ini)
        proc, win = self.start()
        self.assertEqual(self.read_ini(), self.template)
        self.assertEqual(win["rect"], (222, 191, 222 + 638, 191 + 513))
        self.shot("1-configuration", CAPTION)
        pages = [("Drives", "2-drives", None, "listbox"), ("Folder", "3-folder", "Add...", None),
                 ("Files", "4-files", "Registered file types:", None)]
        for button, name, text, cls in pages:
            self.click(win, button)
            self.control(win, text, cls)
            self.gone(win, "Search folder...")
            self.shot(name, CAPTION)
        for strip, name in (("Exclusive", "5-files-exclusive"), ("Including", "6-files-including")):
            self.click(win, strip)
            self.control(win, "Search...")
            self.shot(name, CAPTION)
        self.click(win, "Folder")
        self.click(win, "Including")
        self.control(win, "   Controlled folder   ")
        self.shot("7-folder-including", CAPTION)
        # Resting the mouse on Ok shows its hint.
        left, top, right, bottom = self.control(win, "Ok")["rect"]
        h.xdotool("mousemove", (left + right) // 2, (top + bottom) // 2)
        h.xdotool("mousemove", (left + right) // 2 + 2, (top + bottom) // 2)
        tip = h.wait_for(lambda: [w for w in self.winmsg.find("tooltips_class32") if w["visible"]], 10,
                         what="the hint of Ok")[0]
        self.assertGreater(tip["rect"][2] - tip["rect"][0], 100)
        self.click(win, "Cancel")  # nothing changed: no question
        self.assertTrue(self.ended(proc))
        self.assertEqual(self.read_ini(), self.template, "pos is rewritten with the same place")

    def test_ok_with_a_new_file_type_saves_it_and_tells_the_monitor_once(self):
        log = self.start_monitor()
        proc, win = self.start()
        self.click(win, "Files")
        self.control(win, "Registered file types:")
        edits = [c for c in self.winmsg.children(win["hwnd"]) if c["visible"] and c["cls"].lower() == "edit"]
        self.assertEqual(len(edits), 1, "the individual types are the one edit of the file type page")
        h.click_control(edits[0])
        h.key("End")
        h.xdotool("type", "--delay", "60", ", xyz")
        self.click(win, "Ok")
        self.assertTrue(self.ended(proc))
        text = self.read_ini().decode("latin-1")
        types = text[text.index("[TYPES]"):text.index("[FILES]")]
        self.assertTrue(types.endswith("=XYZ\r\n"), types)
        self.assertEqual(self.reloads_after_probe(log), ["1035 0 0"])

    def test_ok_without_changes_tells_the_monitor_nothing(self):
        log = self.start_monitor()
        proc, win = self.start()
        before = self.read_ini()
        self.click(win, "Drives")
        self.control(win, None, "listbox")
        self.click(win, "Ok")
        self.assertTrue(self.ended(proc))
        self.assertEqual(self.reloads_after_probe(log), [])
        self.assertEqual(self.read_ini(), before)

    def test_closing_question_cancel_keeps_the_window_yes_saves_no_drops(self):
        self.session.run("reg", "delete", RUN_KEY, "/v", "Corvana", "/f", timeout=60)
        proc, win = self.start()
        self.click_box(win, "Starting together with Windows")
        self.click(win, "Cancel")
        box = self.question("Ending configuration")
        self.shot("8-closing-question", "Ending configuration")
        self.click(box, "Cancel")
        self.closed("Ending configuration")
        h.wait_for(lambda: [w for w in self.winmsg.find("-", CAPTION) if w["enabled"]], 10,
                   what="the window to take input again")
        self.assertIsNone(proc.poll(), "Cancel returns to the window")
        self.assertIsNone(self.run_value())
        self.click(win, "Cancel")
        self.answer("Ending configuration", "&Yes")
        self.assertTrue(self.ended(proc))
        value = self.run_value()
        self.assertTrue(value and value.startswith('"') and value.endswith('\\corvand.exe"'), value)

        proc, win = self.start()
        self.click_box(win, "Starting together with Windows")
        self.click(win, "Cancel")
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
        self.click(win, cls="edit")
        h.key("End", "shift+Home")
        h.xdotool("type", "--delay", "60", "T:\\Documents")
        # The template keeps a folder a day, which would hold the copies apart: without it they would
        # lie among the user's files.
        self.click_box(win, "Adding current date at the name of the backup folder")
        self.click(win, "Ok")
        box = self.question("Backup folder")
        self.shot("10-backup-folder-warning", "Backup folder")
        self.click(box, "&No")
        self.closed("Backup folder")
        self.assertIsNone(proc.poll(), "No goes back to the window")
        self.assertEqual(self.read_ini(), before)
        self.click(win, "Ok")
        self.answer("Backup folder", "&Yes")
        self.assertTrue(self.ended(proc))
        self.assertIn(b"path=T:\\DOCUMENTS\r\n", self.read_ini())
        self.assertTrue(os.path.exists(os.path.join(mixed, "letter.doc")))
        os.unlink(self.ini)  # the next start writes the template again

    def test_the_line_under_the_folder_follows_the_typing_and_ok_offers_to_start_the_monitor(self):
        # Installed as a user would, with a stand-in for the monitor beside it.
        folder = self.prefix.install("Corvana", "corvset.exe")
        shutil.copy2(self.stub, self.prefix.c_path("Corvana", "corvand.exe"))
        if os.path.exists(self.ini):
            os.unlink(self.ini)
        proc, win = self.start(folder + "\\corvset.exe")
        _, month, day = self.winmsg.today()[:3]
        day = "%02d%02d" % (month, day)
        self.control(win, "Copies go to C:\\BACKUP%s today (a folder per day)" % day)
        self.assertFalse(self.control(win, "Compressing old backup files")["enabled"])
        self.control(win, "(not together with a folder per day)")
        self.click(win, cls="edit")
        h.key("End", "shift+Home")
        h.xdotool("type", "--delay", "60", "T:\\Saved")
        self.control(win, "Copies go to T:\\Saved%s today (a folder per day)" % day)
        self.shot("11-where-copies-go", CAPTION)
        # A click on the greyed-out box does nothing; the dated folders' box frees it.
        self.click_box(win, "Compressing old backup files")
        self.click_box(win, "Adding current date at the name of the backup folder")
        self.control(win, "Copies go to T:\\Saved")
        self.assertTrue(self.control(win, "Compressing old backup files")["enabled"])
        self.gone(win, "(not together with a folder per day)")

        self.assertEqual(self.winmsg.find("_CORVMON_WND"), [])
        self.click(win, "Ok")
        self.shot("12-start-the-monitor", "Starting the monitor")
        self.answer("Starting the monitor", "&Yes")
        # Once, with a monitor there: the files already on the drives can be backed up now.
        marker = os.path.join(os.path.dirname(self.ini), "everything.run")
        offered = os.path.join(os.path.dirname(self.ini), "everything.offered")
        self.answer("Back up everything now", "&Yes")
        monitor = h.wait_for(lambda: self.winmsg.find("_CORVMON_WND"), 30, what="the started monitor")[0]
        self.assertTrue(self.ended(proc))
        self.assertTrue(os.path.exists(marker), "the run's marker for the monitor")
        self.assertTrue(os.path.exists(offered))
        os.unlink(marker)
        os.unlink(offered)
        saved = self.read_ini()
        self.assertIn(b"path=T:\\SAVED\r\n", saved)
        self.assertNotIn(b"COMPRESS", saved)
        self.assertNotIn(b"DATE", saved)
        self.winmsg.post(monitor["hwnd"], 0x10)  # WM_CLOSE ends the stand-in
        h.wait_for(lambda: not self.winmsg.find("_CORVMON_WND"), 20, what="the stand-in to end")
        os.unlink(self.ini)

    def test_a_monitor_that_cannot_be_started_is_reported(self):
        # A file of the monitor's name that is no program: the start fails, and the user is told so.
        folder = self.prefix.install("Broken", "corvset.exe")
        with open(self.prefix.c_path("Broken", "corvand.exe"), "wb") as f:
            f.write(b"not a program")
        if os.path.exists(self.ini):
            os.unlink(self.ini)
        proc, win = self.start(folder + "\\corvset.exe")
        self.click(win, "Ok")
        self.answer("Starting the monitor", "&Yes")
        box = self.question("Starting the monitor")
        # The box's text spans lines, and so does winmsg's listing of it.
        _, listing = self.winmsg("children", box["hwnd"])
        self.assertIn("The monitor could not be started:", listing)
        self.assertIn(folder + "\\corvand.exe", listing)
        self.click(box, "OK")
        self.assertTrue(self.ended(proc))
        os.unlink(self.ini)

    def test_a_german_user_sees_german_texts(self):
        caption = "Corvana Einstellungen"
        proc, win = self.start(env={"LC_ALL": "de_DE.UTF-8"}, caption=caption, ready="Ordner suchen...")
        self.control(win, "Sicherungsordner:")
        self.shot("de-1-einstellungen", caption)
        for page, text, name in (("Laufwerke", None, "de-2-laufwerke"), ("Ordner", "Hinzuf\xfcgen...", "de-3-ordner"),
                                 ("Dateien", "Bekannte Dateitypen:", "de-4-dateien")):
            self.click(win, page)
            self.control(win, text, None if text else "listbox")
            self.shot(name, caption)
        for page, strip, heading, name in (
                ("Ordner", "Einschlie\xdfen", "   \xdcberwachte Ordner   ", "de-6-ordner-einschliessen"),
                ("Dateien", "Ausnehmen", "   Nicht \xfcberwachte Dateien   ", "de-7-dateien-ausnehmen"),
                ("Dateien", "Einschlie\xdfen", "   \xdcberwachte Dateien   ", "de-8-dateien-einschliessen")):
            self.click(win, page)
            self.click(win, strip)
            self.control(win, heading)
            self.shot(name, caption)
        # Help, Info... by their access keys.
        h.key("alt+h")
        h.wait_for(lambda: [w for w in self.winmsg.find("#32768") if w["visible"]], 10, what="the menu")
        h.key("n")
        about = h.wait_for(lambda: [w for w in self.winmsg.find("-", "Info") if w["visible"]], 10,
                           what="the about box")[0]
        self.control(about, "Einstellungsprogramm")
        self.shot("de-9-info", "Info")
        h.key("Return")
        h.wait_for(lambda: not [w for w in self.winmsg.find("-", "Info") if w["visible"]], 10,
                   what="the about box to close")
        self.click(win, "Einstellungen")
        self.click_box(win, "Mit Windows starten")
        self.click(win, "Abbrechen")
        box = self.question("Einstellungen beenden")
        self.control(box, "Sollen die \xc4nderungen gespeichert werden?")
        self.shot("de-5-frage", "Einstellungen beenden")
        self.click(box, "&Nein")
        self.assertTrue(self.ended(proc))

    def test_the_keyboard_reaches_every_control_changes_pages_and_ends_with_enter_or_escape(self):
        proc, win = self.start()
        edit = self.control(win, cls="edit")
        focus = lambda: self.winmsg.focus(win["hwnd"])
        h.wait_for(lambda: focus() == edit["hwnd"], 10, what="the focus in the backup folder field")
        names = {c["hwnd"]: h.plain_caption(c["text"]) or c["cls"] for c in self.winmsg.children(win["hwnd"]) if c["visible"]}
        # Tab goes round every control once, back to the field; Shift+Tab goes the same way back.
        cycle = [edit["hwnd"]]
        while len(cycle) < 30:
            h.key("Tab")
            now = h.wait_for(lambda: [f for f in [focus()] if f and f != cycle[-1]], 10, what="the focus to move")[0]
            if now == edit["hwnd"]:
                break
            cycle.append(now)
            if names.get(now) == "Ok" and not [n for n in cycle if names.get(n) == "Cancel"]:
                self.shot("13-tab-reaches-ok", CAPTION)
        reached = [names.get(f, f) for f in cycle]
        for name in ("Ok", "Cancel", "Help", "Configuration", "Drives", "Folder", "Files", "Search folder...",
                     "Adding current date at the name of the backup folder", "Starting together with Windows"):
            self.assertIn(name, reached)
        self.assertNotIn("Compressing old backup files", reached, "a greyed-out box is passed over")
        h.key("shift+Tab")
        h.wait_for(lambda: focus() == cycle[-1], 10, what="Shift+Tab to go back")
        h.key("shift+Tab")
        h.wait_for(lambda: focus() == cycle[-2], 10, what="Shift+Tab to go back again")
        # Ctrl+Tab and Ctrl+Shift+Tab change pages; Alt and a marked letter presses a button.
        h.key("ctrl+Tab")
        self.control(win, None, "listbox")
        self.gone(win, "Search folder...")
        self.shot("14-ctrl-tab-drives", CAPTION)
        h.key("ctrl+shift+Tab")
        self.control(win, "Search folder...")
        h.key("alt+l")
        self.control(win, "Add...")
        self.shot("15-alt-l-folder", CAPTION)
        h.key("Escape")  # Cancel: nothing changed, so no question
        self.assertTrue(self.ended(proc))

        proc, win = self.start()
        edit = self.control(win, cls="edit")
        h.wait_for(lambda: self.winmsg.focus(win["hwnd"]) == edit["hwnd"], 10, what="the focus in the field")
        # The field selects its text when it gets the focus; End drops that, Ctrl+A selects it again.
        h.key("End")
        h.key("ctrl+a")
        h.key("BackSpace")
        h.key("Return")  # Ok
        self.assertTrue(self.ended(proc))
        self.assertIn(b"path=\r\n", self.read_ini())
        os.unlink(self.ini)

        # In the list of files, Enter starts a new line and Escape closes nothing.
        proc, win = self.start()
        self.click(win, "Files")
        self.click(win, "Exclusive")
        self.click(win, None, "edit")
        h.xdotool("type", "--delay", "60", "a.tmp")
        h.key("Return")
        h.xdotool("type", "--delay", "60", "b.tmp")
        h.key("Escape")
        self.click(win, "Ok")
        self.assertTrue(self.ended(proc))
        self.assertIn(b"=A.TMP\r\nF3=B.TMP\r\n", self.read_ini())
        os.unlink(self.ini)

    def test_a_backup_folder_named_outside_the_code_page_is_kept_exactly(self):
        # Cyrillic, CJK and an emoji (a surrogate pair), typed by real key presses under the Unix locale
        # C.UTF-8; the code page of the prefix (1252) holds none of them.
        folder = "T:\\\u041a\u043e\u043f\u0438\u0438 \u5199\u771f \U0001F600"
        env = {"LC_ALL": "C.UTF-8"}
        if os.path.exists(self.ini):
            os.unlink(self.ini)
        proc, win = self.start(env=env)
        edit = self.control(win, cls="edit")
        self.click(win, cls="edit")
        h.key("End", "shift+Home")
        h.xdotool("type", "--delay", "80", folder)
        h.wait_for(lambda: self.winmsg.text(edit["hwnd"]) == folder, 10, what="the typed folder in the field")
        self.click(win, "Ok")
        self.assertTrue(self.ended(proc))
        saved = self.read_ini()
        self.assertTrue(saved.startswith(b"\xff\xfe"), "the file takes the profile functions' Unicode form")
        text = saved[2:].decode("utf-16-le")
        self.assertIn("\r\npath=%s\r\n" % folder.upper(), text)
        self.assertIn("\r\nhis=2\r\n", text, "the other values are kept")

        proc, win = self.start(env=env)
        edit = self.control(win, cls="edit")
        self.assertEqual(self.winmsg.text(edit["hwnd"]), folder.upper(), "shown again as saved")
        self.click(win, "Cancel")
        self.assertTrue(self.ended(proc))
        os.unlink(self.ini)
        self.rest_pointer()

    def test_explorer_entries_are_written_on_ok_removed_when_unticked_and_by_uninstall(self):
        folder = self.prefix.install("Corvana Explorer", "corvset.exe")
        monitor = folder + "\\corvand.exe"
        if os.path.exists(self.ini):
            os.unlink(self.ini)
        proc, win = self.start(folder + "\\corvset.exe")
        self.click(win, "Ok")  # on by default: a first start's Ok writes them
        self.answer_start_question_if_any()
        self.assertTrue(self.ended(proc))
        for key, option, text in zip(EXPLORER_KEYS, ("/versions", "/restore", "/restore"),
                                     ("Corvana versions", "Restore with Corvana", "Restore with Corvana")):
            self.assertEqual(self.reg_default(key + "\\command"), '"%s" %s "%%1"' % (monitor, option), key)
            self.assertTrue(self.reg_default(key).startswith(text), key)
        for key in EXPLORER_KEYS:
            self.assertIsNone(self.reg_default(key.replace("HKCU", "HKLM", 1)), "nothing for the machine")

        proc, win = self.start(folder + "\\corvset.exe")
        self.click_box(win, "Corvana in Explorer's menus (versions and restoring)")
        self.click(win, "Ok")
        self.answer_start_question_if_any()
        self.assertTrue(self.ended(proc))
        for key in EXPLORER_KEYS:
            self.assertIsNone(self.reg_default(key), "unticked: %s is gone" % key)
        self.assertIn(b"NOEXPLORER=Y\r\n", self.read_ini())

        # Ticked again, with autostart on; then /uninstall takes both back and leaves the file.
        proc, win = self.start(folder + "\\corvset.exe")
        self.click_box(win, "Corvana in Explorer's menus (versions and restoring)")
        if self.run_value() is None:
            self.click_box(win, "Starting together with Windows")
        self.click(win, "Ok")
        self.answer_start_question_if_any()
        self.assertTrue(self.ended(proc))
        self.assertIsNotNone(self.reg_default(EXPLORER_KEYS[0] + "\\command"))
        self.assertIsNotNone(self.run_value())
        settings = self.read_ini()
        rc, _ = self.session.run(folder + "\\corvset.exe", "/uninstall", timeout=60)
        self.assertEqual(rc, 0)
        for key in EXPLORER_KEYS:
            self.assertIsNone(self.reg_default(key), "uninstalled: %s" % key)
        self.assertIsNone(self.run_value(), "the autostart entry goes as well")
        self.assertEqual(self.read_ini(), settings, "the settings stay")
        rc, _ = self.session.run(folder + "\\corvset.exe", "/uninstall", timeout=60)
        self.assertEqual(rc, 0, "a second uninstall finds nothing to do")
        os.unlink(self.ini)
        self.rest_pointer()

    def rest_pointer(self):
        """Moves the pointer from the last click to the empty lower part of the page of a window at the
        template's place: resting on a tool button of the next test's window, it would open that button's
        hint over the next screenshot; outside every window, the keys of the next test would go nowhere
        (without a window manager they go to the window under the pointer)."""
        h.xdotool("mousemove", 540, 640)

    def answer_start_question_if_any(self):
        """No monitor lies beside the installed program, so Ok asks nothing; were one there, No."""
        if [w for w in self.winmsg.find("#32770", "Starting the monitor") if w["visible"]]:
            self.answer("Starting the monitor", "&No")

    def test_a_second_copy_ends_at_once(self):
        proc, win = self.start()
        started = time.monotonic()
        rc, _ = self.session.run(self.exe, timeout=30)
        self.assertEqual(rc, 0)
        self.assertLess(time.monotonic() - started, 15)
        self.assertEqual(len(self.winmsg.find("-", CAPTION)), 1)
        self.assertIsNone(proc.poll())

    def test_about_box_shows_the_built_version_and_defaults_come_from_the_menu(self):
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

        open_menu(45, 1)  # Help, About...
        about = h.wait_for(lambda: [w for w in self.winmsg.find("-", "About") if w["visible"]], 10,
                           what="the about box")[0]
        self.control(about, "Version " + built_version())
        self.shot("9-about", "About")
        h.key("Return")
        h.wait_for(lambda: not [w for w in self.winmsg.find("-", "About") if w["visible"]], 10,
                   what="the about box to close")
        # A change, then File, Defaults...: Yes replaces the file with the template.
        self.click_box(win, "Compressing old backup files")
        open_menu(16, 0)
        self.answer("Defaults", "&Yes")
        h.wait_for(lambda: self.read_ini() == self.template, 10, what="the template")
        self.click(win, "Ok")
        self.assertTrue(self.ended(proc))


def built_version():
    """"major.minor" of the one version the build sets, in the top CMakeLists.txt."""
    with open(os.path.join(SOURCE, "CMakeLists.txt")) as f:
        match = re.search(r"project\(\w+ VERSION (\d+)\.(\d+)", f.read())
    return "%s.%s" % match.groups()


if __name__ == "__main__":
    unittest.main()
