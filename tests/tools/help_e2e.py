"""The help: the built help files of both languages and their context maps, read back with chmls; the
plain-text guides; and every help entry of the real programs in both languages, which must ask the
system's help viewer for the file of the user's language beside them by its full path and for their
page's context. Wine's own viewer has no HTML engine here, so a stand-in viewer planted in the prefix
records the calls."""
import html
import os
import re
import shutil
import struct
import subprocess
import sys
import unittest

import corvharness as h

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "monitor"))
from monitor_ui import Monitor  # noqa: E402

HH_DISPLAY_TOPIC = 0
HH_HELP_CONTEXT = 15

# The context numbers the programs pass, and the heading of the page each must open, by language.
PAGES = {
    "en": {
        10: 'The page "Configuration"',
        20: 'The page "Drives"',
        30: 'The page "Folder"',
        40: 'The page "Files"',
        308: "The file list",
        309: "The icon and its modes",
        310: "Getting a file back",  # the versions window
    },
    "de": {
        10: "Die Seite \u201eEinstellungen\u201c",
        20: "Die Seite \u201eLaufwerke\u201c",
        30: "Die Seite \u201eOrdner\u201c",
        40: "Die Seite \u201eDateien\u201c",
        308: "Die Dateiliste",
        309: "Das Symbol und seine Modi",
        310: "Eine Datei zur\u00fcckholen",
    },
}
# Per language: the help file, its language id, the guide's title, its second page, the plain-text guide.
FILES = {
    "en": ("corvhelp.chm", 0x409, "Corvana user guide", "the-icon-and-its-modes.html", "USER-GUIDE.txt"),
    "de": ("corvhelp-de.chm", 0x407, "Corvana Benutzerhandbuch", "das-symbol-und-seine-modi.html",
           "USER-GUIDE-DE.txt"),
}
CAPTION = {"en": "Corvana Configuration", "de": "Corvana Einstellungen"}
# The stand-in is loaded only when Wine is told to prefer a native help viewer over its own.
NATIVE_VIEWER = {"WINEDLLOVERRIDES": "mscoree,mshtml,winemenubuilder.exe=;hhctrl.ocx=n"}


def chmls(*args, cwd=None):
    done = subprocess.run(["chmls", *args], cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
    return done.returncode, done.stdout.decode("utf-8", errors="replace")


def as_in_page(text):
    """TEXT as the pages write it: escaped, every character beyond ASCII a character reference."""
    return html.escape(text, quote=True).encode("ascii", "xmlcharrefreplace").decode("ascii")


class HelpFileTest(unittest.TestCase):
    """The files the build puts beside the programs, one help file and one plain-text guide a language."""

    def setUp(self):
        self.work = os.path.join(h.test_root(), "help_file")
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.work)

    def page(self, chm, name, encoding="ascii"):
        target = os.path.join(self.work, name)
        rc, out = chmls("extract", chm, "/" + name, target)
        self.assertEqual(rc, 0, out)
        with open(target, encoding=encoding) as f:
            return f.read()

    def test_every_context_of_the_programs_opens_its_page_in_both_languages(self):
        for language, (name, _, _, _, _) in FILES.items():
            with self.subTest(language=language):
                chm = os.path.join(h.bin_dir(), name)
                rc, listing = chmls("-n", "list", chm)
                self.assertEqual(rc, 0, listing)
                names = set(line.strip() for line in listing.splitlines())
                # chmls writes the map as NAME.ali beside the file it reads.
                shutil.copy(chm, self.work)
                rc, out = chmls("extractalias", name, cwd=self.work)
                self.assertEqual(rc, 0, out)
                with open(os.path.join(self.work, os.path.splitext(name)[0] + ".ali")) as f:
                    aliases = dict(line.strip().split("=", 1) for line in f if "=" in line)
                contexts = {int(k[len("helpid"):]): v for k, v in aliases.items()}
                self.assertEqual(sorted(PAGES[language]), sorted(contexts))
                for number, heading in PAGES[language].items():
                    topic = contexts[number]
                    self.assertNotIn("/", topic, "the topic is a page of the file, not a path of the build")
                    self.assertIn("/" + topic, names)
                    self.assertIn("<h1>%s</h1>" % as_in_page(heading), self.page(chm, topic), number)

    def test_contents_lists_every_page_and_starts_with_the_guide_in_its_language(self):
        for language, (name, lcid, title, second, _) in FILES.items():
            with self.subTest(language=language):
                chm = os.path.join(h.bin_dir(), name)
                with open(chm, "rb") as f:
                    header = f.read(0x18)
                self.assertEqual(struct.unpack_from("<I", header, 0x14)[0], lcid, "the viewer's language")
                rc, listing = chmls("-n", "list", chm)
                pages = sorted(line.strip()[1:] for line in listing.splitlines() if line.strip().endswith(".html"))
                toc = self.page(chm, "toc.hhc", "cp1252")
                linked = sorted(set(re.findall(r'name="Local" value="([^"]+)"', toc)))
                self.assertEqual(pages, linked)
                self.assertLess(toc.index('value="index.html"'), toc.index('value="%s"' % second))
                self.assertIn("<h1>%s</h1>" % title, self.page(chm, "index.html"))
                for heading in PAGES[language].values():
                    self.assertIn('value="%s"' % html.escape(heading, quote=True), toc, "the title as it is")

    def test_plain_text_guides_read_in_notepad(self):
        for language, (_, _, title, _, text_name) in FILES.items():
            with self.subTest(language=language):
                with open(os.path.join(h.bin_dir(), text_name), "rb") as f:
                    raw = f.read()
                self.assertNotIn(b"\n", raw.replace(b"\r\n", b""), "every line ends in CR LF")
                text = raw.decode("cp1252")
                for markup in ("`", "**", "<!--", "](", "|---"):
                    self.assertNotIn(markup, text)
                self.assertTrue(text.startswith(title.upper() + "\r\n"))
                for heading in PAGES[language].values():
                    self.assertIn("\r\n%s\r\n" % heading, text)
                long_lines = [line for line in text.split("\r\n") if len(line) > 78 and " " in line.strip()]
                self.assertEqual(long_lines, [])
        with open(os.path.join(h.bin_dir(), "USER-GUIDE-DE.txt"), "rb") as f:
            self.assertIn("\u00dcberwachung".encode("cp1252"), f.read(), "umlauts in the Windows code page")


class HelpCallsTest(unittest.TestCase):
    """Every help entry of both programs in both languages, chosen with real clicks and keys."""

    @classmethod
    def setUpClass(cls):
        cls.m = Monitor("tools_help_e2e")
        folder = cls.m.prefix.c_path(Monitor.PROGRAM_FOLDER)
        # the real configuration program, not a stand-in
        for name in ("corvset.exe", "corvhelp.chm", "corvhelp-de.chm"):
            shutil.copy(os.path.join(h.bin_dir(), name), os.path.join(folder, name))
        viewer = cls.m.prefix.c_path("windows", "system32", "hhctrl.ocx")
        os.unlink(viewer)  # shared with the template prefix by a hard link: never written through
        shutil.copy(os.path.join(h.test_bin_dir(), "standin", "hhctrl.ocx"), viewer)
        cls.log = cls.m.prefix.c_path("windows", "system32", "hhctrl.calls")
        cls.chm = {language: "C:\\%s\\%s" % (Monitor.PROGRAM_FOLDER, files[0]) for language, files in FILES.items()}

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
        captions = {"en": ("File list", "File versions"), "de": ("Dateiliste", "Versionen einer Datei")}
        for language, (list_caption, versions_caption) in captions.items():
            with self.subTest(language=language):
                chm = self.chm[language]
                self.m.start(language, env=NATIVE_VIEWER)
                try:
                    before = len(self.calls())
                    self.m.choose("help")
                    self.assertEqual(self.next_call(before), [(chm, str(HH_HELP_CONTEXT), "309")])

                    self.m.choose("show", "file_list")
                    dialog = self.m.wait_dialog(list_caption)
                    before = len(self.calls())
                    self.m.click_control(dialog, 9)
                    self.assertEqual(self.next_call(before), [(chm, str(HH_HELP_CONTEXT), "308")])
                    self.m.click_control(dialog, 2)

                    self.m.choose("show", "versions")
                    versions = self.m.wait_dialog(versions_caption)
                    before = len(self.calls())
                    self.m.click_control(versions, 9)
                    self.assertEqual(self.next_call(before), [(chm, str(HH_HELP_CONTEXT), "310")])
                    self.m.click_control(versions, 2)
                finally:
                    self.m.stop()

    def start_configuration(self, language):
        session = self.m.session
        winmsg = self.m.winmsg
        locale = {"en": "en_US.UTF-8", "de": "de_DE.UTF-8"}[language]
        proc = session.start("C:\\%s\\corvset.exe" % Monitor.PROGRAM_FOLDER, env=dict(NATIVE_VIEWER, LC_ALL=locale))
        win = h.wait_for(lambda: [w for w in winmsg.find("-", CAPTION[language]) if w["visible"]], 60,
                         what="the configuration window")[0]
        for wid in h.x_windows_named("^%s$" % CAPTION[language]):
            h.xdotool("windowraise", wid, check=False)
        return proc, win

    def test_configuration_pages_f1_help_button_and_contents(self):
        winmsg = self.m.winmsg
        chm = self.chm["en"]
        proc, win = self.start_configuration("en")
        try:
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
                    self.assertEqual(self.next_call(before), [(chm, str(HH_HELP_CONTEXT), str(context))])
                    before = len(self.calls())
                    click("Help")
                    self.assertEqual(self.next_call(before), [(chm, str(HH_HELP_CONTEXT), str(context))])

            # Help, Contents: the help file's start page.
            left, top = win["rect"][0], win["rect"][1]
            h.click(left + 45, top + 32)
            popup = h.wait_for(lambda: [w for w in winmsg.find("#32768") if w["visible"]], 10, what="the menu")[0]
            pl, pt, pr, pb = popup["rect"]
            row = (pb - pt - 6) // 2
            before = len(self.calls())
            h.click((pl + pr) // 2, pt + 3 + row // 2)
            self.assertEqual(self.next_call(before), [(chm, str(HH_DISPLAY_TOPIC), "0")])
            click("Cancel")
            proc.wait(20)
        finally:
            h._end(proc)

    def test_configuration_in_german_opens_the_german_pages(self):
        # "Hilfe" on the first page; then Ctrl+Tab steps through the other three, and F1 asks for each
        # one's page.
        chm = self.chm["de"]
        proc, win = self.start_configuration("de")
        try:
            help_button = h.wait_for(lambda: [c for c in self.m.winmsg.children(win["hwnd"])
                                              if c["visible"] and c["text"].replace("&", "") == "Hilfe"], 10,
                                     what="the button Hilfe")[0]
            left, top, right, bottom = help_button["rect"]
            before = len(self.calls())
            h.click((left + right) // 2, (top + bottom) // 2)
            self.assertEqual(self.next_call(before), [(chm, str(HH_HELP_CONTEXT), "10")])
            for context in (20, 30, 40):
                with self.subTest(context=context):
                    h.key("ctrl+Tab")
                    before = len(self.calls())
                    h.key("F1")
                    self.assertEqual(self.next_call(before), [(chm, str(HH_HELP_CONTEXT), str(context))])
        finally:
            h._end(proc)


if __name__ == "__main__":
    unittest.main()
