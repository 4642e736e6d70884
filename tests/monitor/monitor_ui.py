"""The real monitor driven as a user would: right-clicks on its tray icon, clicks on the items of its
popup menu and on the buttons of its dialogs, in a prefix and on an X display of the test's own.

Programs the monitor starts are seen through stand-ins (copies of the winmsg helper, which record their
command line in NAME.calls beside themselves) or, for Explorer, through the Linux process list.
"""
import os
import shutil
import time

import corvharness as h

WM_COMMAND = 0x0111
RELOAD_MESSAGE = 1035
MFS_CHECKED = 0x8
MFS_HILITE = 0x80
MFT_SEPARATOR = 0x800

# Wine's popup menus: a frame above the first item, text items and separators of fixed heights.
MENU_TOP_MARGIN = 4
MENU_ITEM_HEIGHT = 16
MENU_SEPARATOR_HEIGHT = 8

LANGUAGES = {"de": "de_DE.UTF-8", "en": "en_US.UTF-8"}

# Menu texts by language (the texts a user reads, without the marks of their access keys).
TEXTS = {
    "de": {"active": "Aktiv", "stop": "Stop", "record": "Protokoll-Modus", "show": "Anzeigen",
           "file_list": "Dateiliste ...", "backup_folder": "Sicherungsordner", "versions": "Versionen einer Datei ...",
           "history": "Verlauf ...", "configure": "Corvana konfigurieren...", "help": "Hilfe zu Corvana", "info": "Info ...",
           "homepage": "Corvana Homepage", "close": "Beenden",
           "list_caption": "Dateiliste", "about_caption": "Info \xfcber Corvana", "save_caption": "Dateiliste speichern"},
    "en": {"active": "Active", "stop": "Stop", "record": "Record mode", "show": "Show",
           "file_list": "File list ...", "backup_folder": "Backup folder", "versions": "File versions ...",
           "history": "History ...", "configure": "Configure Corvana...", "help": "Help", "info": "Info ...",
           "homepage": "Corvana Homepage", "close": "Close",
           "list_caption": "File list", "about_caption": "Info about Corvana", "save_caption": "Save file list"},
}
MODE_IDS = {101: "active", 102: "stop", 103: "record"}

# File list dialog controls.
LIST_BOX = 101
SAVE_BUTTON = 102
DELETE_BUTTON = 110
CLOSE_BUTTON = 2


def center(rect):
    left, top, right, bottom = rect
    return (left + right) // 2, (top + bottom) // 2


class Monitor:
    """corvand.exe installed in a folder whose name holds a space and a comma, with a stand-in for the
    configuration program beside it and a stand-in web browser."""

    PROGRAM_FOLDER = "Corv Ana, 2"

    def __init__(self, group, backup="T:\\BACKUP", disks="ABCDEFGHIJKLMNOPQRSUVWXYZ", midday=False):
        """MIDDAY: the programs' clock starts at noon of today, for tests that must not cross midnight."""
        self.display = h.Display(private=True)
        self.prefix = h.Prefix(group, fresh=True, midday=midday)
        self.drive = self.prefix.map_drive("t")  # watched; holds the backup folder too
        self.prefix.write_monitor_config(backup=backup, disks=disks)
        self.folder = self.prefix.install(self.PROGRAM_FOLDER)
        self.standin("corvset.exe")
        self.session = h.WineSession(self.prefix)
        self.winmsg = h.Winmsg(self.session)
        os.makedirs(self.prefix.c_path("standin"), exist_ok=True)
        shutil.copy(os.path.join(h.test_bin_dir(), "winmsg.exe"), self.prefix.c_path("standin", "browser.exe"))
        # Web addresses open with the stand-in browser instead of the host's.
        for scheme in ("http", "https"):
            self.session.run("reg", "add", "HKLM\\Software\\Classes\\%s\\shell\\open\\command" % scheme, "/ve", "/d",
                             '"C:\\standin\\browser.exe" "%1"', "/f", check=True)
        self.proc = None
        self.language = None
        self.hwnd = None

    def standin(self, name):
        shutil.copy(os.path.join(h.test_bin_dir(), "winmsg.exe"), self.prefix.c_path(self.PROGRAM_FOLDER, name))

    @property
    def texts(self):
        return TEXTS[self.language]

    def start(self, language="en", env=None):
        self.language = language
        # The language's locale, unless the caller names one (C.UTF-8 for names outside the code page).
        self.proc = self.session.start(self.folder + "\\corvand.exe", env=dict({"LC_ALL": LANGUAGES[language]}, **(env or {})))
        self.hwnd = h.wait_for(lambda: self.winmsg.find("_CORVMON_WND"), 60, what="the monitor's window")[0]["hwnd"]
        h.wait_for(lambda: h.x_windows_named("^Wine System Tray$"), 20, what="the tray")
        time.sleep(1.5)  # the icon and the watchers
        return self

    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def wait_ended(self, timeout=20):
        h.wait_for(lambda: self.proc.poll() is not None, timeout, what="the monitor to end")
        return self.proc.returncode

    def stop(self):
        """Ends the monitor as the user does (menu item Close) if it still runs."""
        if self.running():
            self.close_menus()
            self.winmsg.post(self.hwnd, WM_COMMAND, 999, 0)
            try:
                self.wait_ended()
            except AssertionError:
                h._end(self.proc)
        self.proc = None

    def close(self):
        self.stop()
        self.session.close()
        self.display.close()

    def command(self, command_id):
        """WM_COMMAND posted from outside, as another program would (995 and 996)."""
        self.assertion(self.winmsg.post(self.hwnd, WM_COMMAND, command_id, 0), "post %d" % command_id)

    @staticmethod
    def assertion(value, what):
        if not value:
            raise AssertionError(what)

    # --- The tray menu ---------------------------------------------------------------------------

    def popup_windows(self):
        return [w for w in self.winmsg.find("#32768") if w["visible"]]

    def open_menu(self):
        self.close_menus()
        x, y = h.tray_icon_center()
        h.click(x, y, button=3)
        return h.wait_for(lambda: self.winmsg.menu(), 10, what="the popup menu")

    def close_menus(self):
        for _ in range(3):
            if not self.popup_windows():
                return
            h.key("Escape")
            time.sleep(0.4)

    def _item_y(self, items, index, top):
        y = top + MENU_TOP_MARGIN
        for item in items[:index]:
            y += MENU_SEPARATOR_HEIGHT if item[1] & MFT_SEPARATOR else MENU_ITEM_HEIGHT
        return y + MENU_ITEM_HEIGHT // 2

    def _point_at(self, text, rect):
        """Moves the mouse onto the item TEXT of the newest open menu (RECT) and checks that it is the
        one highlighted; returns the point."""
        def shown(item):
            return item[3].replace("&", "")  # the text as read, without its access key's mark

        items = h.wait_for(lambda: (lambda got: got if got and text in [shown(i) for i in got] else None)(self.winmsg.menu()),
                           10, what="the item %r in the open menu" % text)
        names = [shown(item) for item in items]
        index = names.index(text)
        x = (rect[0] + rect[2]) // 2
        y = self._item_y(items, index, rect[1])
        for dy in (0, -3, 3, -6, 6):
            h.xdotool("mousemove", "--sync", x, y + dy)
            time.sleep(0.15)
            lit = [shown(item) for item in self.winmsg.menu() or [] if item[2] & MFS_HILITE]
            if lit == [text]:
                return x, y + dy
        return x, y  # the highlight could not be read; the estimate stands

    def choose(self, *path):
        """Right-clicks the icon and clicks the menu items named by PATH (keys of TEXTS), e.g.
        choose("show", "file_list")."""
        self.open_menu()
        for depth, key in enumerate(path):
            text = self.texts[key]
            windows = h.wait_for(lambda: len(self.popup_windows()) > depth and self.popup_windows(), 10,
                                 what="menu level %d" % depth)
            # The newest menu window is the one whose items winmsg reads: the submenu once it is open.
            rect = windows[0]["rect"] if depth == 0 else max(windows, key=lambda w: w["rect"][0])["rect"]
            x, y = self._point_at(text, rect)
            h.click(x, y)
            time.sleep(0.5)

    def mode(self):
        """The mode the menu marks, read from the open menu (closed again afterwards)."""
        items = self.open_menu()
        marked = [MODE_IDS[item[0]] for item in items if item[0] in MODE_IDS and item[2] & MFS_CHECKED]
        self.close_menus()
        self.assertion(len(marked) == 1, "one marked mode in %s" % (items,))
        return marked[0]

    # --- Dialogs ---------------------------------------------------------------------------------

    def dialogs(self, caption):
        return [w for w in self.winmsg.find("#32770", caption) if w["visible"]]

    def wait_dialog(self, caption, timeout=15):
        return h.wait_for(lambda: self.dialogs(caption), timeout, what="the dialog %r" % caption)[0]

    def control(self, dialog, control_id, cls=None):
        rows = [c for c in self.winmsg.children(dialog["hwnd"])
                if c["id"] == control_id and (cls is None or c["cls"] == cls)]
        self.assertion(rows, "control %d in %r" % (control_id, dialog["caption"]))
        return rows[0]

    def click_control(self, dialog, control_id, cls=None):
        x, y = center(self.control(dialog, control_id, cls)["rect"])
        h.click(x, y)
        time.sleep(0.5)

    def list_lines(self, dialog):
        rc, out = self.winmsg("items", self.control(dialog, LIST_BOX)["hwnd"])
        return [line.rstrip("\r") for line in out.splitlines() if line.strip()]

    def enabled(self, dialog, control_id):
        return self.control(dialog, control_id)["enabled"]

    # --- What the monitor started ----------------------------------------------------------------

    def calls(self, path):
        """Command lines recorded by the stand-in at PATH (a Linux path of the .exe)."""
        try:
            with open(path + ".calls", "rb") as f:
                return [line.decode("latin-1") for line in f.read().split(b"\r\n") if line]
        except FileNotFoundError:
            return []

    def explorer_processes(self):
        """argv of the Explorer processes of this prefix other than the desktop."""
        found = []
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                with open("/proc/%s/environ" % pid, "rb") as f:
                    env = f.read().split(b"\0")
                with open("/proc/%s/cmdline" % pid, "rb") as f:
                    argv = [a.decode("latin-1") for a in f.read().split(b"\0")]
            except OSError:
                continue
            while argv and argv[-1] == "":
                argv.pop()
            if ("WINEPREFIX=" + self.prefix.path).encode() not in env:
                continue
            if argv and argv[0].lower().endswith("explorer.exe") and "/desktop" not in argv:
                found.append(argv)
        return found

    def screenshot(self, name):
        return h.screenshot(os.path.join(h.test_root(), name))
