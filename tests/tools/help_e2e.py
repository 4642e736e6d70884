"""The help: the built corvhelp.chm and its context map, read back with chmls; the plain-text guide;
and every help entry of the real programs, which must ask the system's help viewer for the file beside
them by its full path and for their page's context. Wine's own viewer has no HTML engine here, so a
stand-in viewer planted in the prefix records the calls."""
import os
import re
import shutil
import subprocess
import sys
import unittest

import corvharness as h

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "monitor"))
from monitor_ui import Monitor  # noqa: E402

HH_DISPLAY_TOPIC = 0
HH_HELP_CONTEXT = 15

# The context numbers the programs pass, and the heading of the page each must open.
PAGES = {
    10: 'The page "Configuration"',
    20: 'The page "Drives"',
    30: 'The page "Folder"',
    40: 'The page "Files"',
    308: "The file list",
    309: "The icon and its modes",
    310: "Getting a file back",  # the versions window
}
CAPTION = "Corvana Configuration"
# The stand-in is loaded only when Wine is told to prefer a native help viewer over its own.
NATIVE_VIEWER = {"WINEDLLOVERRIDES": "mscoree,mshtml,winemenubuilder.exe=;hhctrl.ocx=n"}


def chmls(*args):
    done = subprocess.run(["chmls", *args], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
    return done.returncode, done.stdout.decode("utf-8", errors="replace")


class HelpFileTest(unittest.TestCase):
    """The file the build puts beside the programs."""

    chm = os.path.join(h.bin_dir(), "corvhelp.chm")

    def setUp(self):
        self.work = os.path.join(h.test_root(), "help_file")
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.work)

    def page(self, name):
        target = os.path.join(self.work, name)
        rc, out = chmls("extract", self.chm, "/" + name, target)
        self.assertEqual(rc, 0, out)
        with open(target, encoding="ascii") as f:
            return f.read()

    def test_every_context_of_the_programs_opens_its_page(self):
        rc, listing = chmls("-n", "list", self.chm)
        self.assertEqual(rc, 0, listing)
        names = set(line.strip() for line in listing.splitlines())
        # chmls writes the map as corvhelp.ali beside the file it reads.
        shutil.copy(self.chm, self.work)
        done = subprocess.run(["chmls", "extractalias", "corvhelp.chm"], cwd=self.work, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=60)
        self.assertEqual(done.returncode, 0, done.stdout)
        with open(os.path.join(self.work, "corvhelp.ali")) as f:
            aliases = dict(line.strip().split("=", 1) for line in f if "=" in line)
        contexts = {int(k[len("helpid"):]): v for k, v in aliases.items()}
        self.assertEqual(sorted(PAGES), sorted(contexts))
        for number, heading in PAGES.items():
            with self.subTest(context=number):
                topic = contexts[number]
                self.assertNotIn("/", topic, "the topic is a page of the file, not a path of the build")
                self.assertIn("/" + topic, names)
                self.assertIn("<h1>%s</h1>" % heading.replace('"', "&quot;"), self.page(topic))

    def test_contents_lists_every_page_and_starts_with_the_guide(self):
        rc, listing = chmls("-n", "list", self.chm)
        pages = sorted(line.strip()[1:] for line in listing.splitlines() if line.strip().endswith(".html"))
        toc = self.page("toc.hhc")
        linked = sorted(set(re.findall(r'name="Local" value="([^"]+)"', toc)))
        self.assertEqual(pages, linked)
        self.assertLess(toc.index('value="index.html"'), toc.index('value="the-icon-and-its-modes.html"'))
        self.assertIn("<h1>Corvana user guide</h1>", self.page("index.html"))

    def test_plain_text_guide_reads_in_notepad(self):
        with open(os.path.join(h.bin_dir(), "USER-GUIDE.txt"), "rb") as f:
            raw = f.read()
        self.assertNotIn(b"\n", raw.replace(b"\r\n", b""), "every line ends in CR LF")
        text = raw.decode("cp1252")
        for markup in ("`", "**", "<!--", "](", "|---"):
            self.assertNotIn(markup, text)
        self.assertTrue(text.startswith("CORVANA USER GUIDE\r\n"))
        for heading in PAGES.values():
            self.assertIn("\r\n%s\r\n" % heading, text)
        long_lines = [line for line in text.split("\r\n") if len(line) > 78 and " " in line.strip()]
        self.assertEqual(long_lines, [])


class HelpCallsTest(unittest.TestCase):
    """Every help entry of both programs, chosen with real clicks and keys."""

    @classmethod
    def setUpClass(cls):
        cls.m = Monitor("tools_help_e2e")
        folder = cls.m.prefix.c_path(Monitor.PROGRAM_FOLDER)
        for name in ("corvset.exe", "corvhelp.chm"):  # the real configuration program, not a stand-in
            shutil.copy(os.path.join(h.bin_dir(), name), os.path.join(folder, name))
        viewer = cls.m.prefix.c_path("windows", "system32", "hhctrl.ocx")
        os.unlink(viewer)  # shared with the template prefix by a hard link: never written through
        shutil.copy(os.path.join(h.test_bin_dir(), "standin", "hhctrl.ocx"), viewer)
        cls.log = cls.m.prefix.c_path("windows", "system32", "hhctrl.calls")
        cls.chm = "C:\\%s\\corvhelp.chm" % Monitor.PROGRAM_FOLDER

    @classmethod
    def tearDownClass(cls):
        cls.m.close()

    def calls(self):
        try:
            with open(self.log) as f:
                return [tuple(line.rstrip("\n").split("|")) for line in f if line.strip()]
        except FileNotFoundError:
            return []

    def next_call(self, before):
        return h.wait_for(lambda: self.calls()[before:], 20, what="a call of the help viewer")

    def test_monitor_help_file_list_help_and_versions_help(self):
        self.m.start("en", env=NATIVE_VIEWER)
        try:
            before = len(self.calls())
            self.m.choose("help")
            self.assertEqual(self.next_call(before), [(self.chm, str(HH_HELP_CONTEXT), "309")])

            self.m.choose("show", "file_list")
            dialog = self.m.wait_dialog("File list")
            before = len(self.calls())
            self.m.click_control(dialog, 9)
            self.assertEqual(self.next_call(before), [(self.chm, str(HH_HELP_CONTEXT), "308")])
            self.m.click_control(dialog, 2)

            self.m.choose("show", "versions")
            versions = self.m.wait_dialog("File versions")
            before = len(self.calls())
            self.m.click_control(versions, 9)
            self.assertEqual(self.next_call(before), [(self.chm, str(HH_HELP_CONTEXT), "310")])
            self.m.click_control(versions, 2)
        finally:
            self.m.stop()

    def test_configuration_pages_f1_help_button_and_contents(self):
        session = self.m.session
        winmsg = self.m.winmsg
        proc = session.start("C:\\%s\\corvset.exe" % Monitor.PROGRAM_FOLDER, env=NATIVE_VIEWER)
        try:
            win = h.wait_for(lambda: [w for w in winmsg.find("-", CAPTION) if w["visible"]], 60,
                             what="the configuration window")[0]
            for wid in h.x_windows_named("^%s$" % CAPTION):
                h.xdotool("windowraise", wid, check=False)

            def shown(text):
                """The visible control whose text, without its mnemonic mark, is TEXT."""
                for c in winmsg.children(win["hwnd"]):
                    if c["visible"] and c["text"].replace("&", "") == text:
                        return c
                return None

            def click(text):
                control = h.wait_for(lambda: shown(text), 10, what="the control %r" % text)
                left, top, right, bottom = control["rect"]
                h.click((left + right) // 2, (top + bottom) // 2)

            # Each page button, and a control only that page shows: the evidence that it is open.
            pages = (("Configuration", "Search folder...", 10), ("Drives", "  Not controlled disk drives  ", 20),
                     ("Folder", "Add...", 30), ("Files", "Registered file types:", 40))
            for button, own, context in pages:
                with self.subTest(page=button):
                    click(button)
                    h.wait_for(lambda: shown(own), 10, what="the page %s" % button)
                    before = len(self.calls())
                    h.key("F1")
                    self.assertEqual(self.next_call(before), [(self.chm, str(HH_HELP_CONTEXT), str(context))])
                    before = len(self.calls())
                    click("Help")
                    self.assertEqual(self.next_call(before), [(self.chm, str(HH_HELP_CONTEXT), str(context))])

            # Help, Contents: the help file's start page.
            left, top = win["rect"][0], win["rect"][1]
            h.click(left + 45, top + 32)
            popup = h.wait_for(lambda: [w for w in winmsg.find("#32768") if w["visible"]], 10, what="the menu")[0]
            pl, pt, pr, pb = popup["rect"]
            row = (pb - pt - 6) // 2
            before = len(self.calls())
            h.click((pl + pr) // 2, pt + 3 + row // 2)
            self.assertEqual(self.next_call(before), [(self.chm, str(HH_DISPLAY_TOPIC), "0")])
            click("Cancel")
            proc.wait(20)
        finally:
            h._end(proc)


if __name__ == "__main__":
    unittest.main()
