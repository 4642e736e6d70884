"""The real monitor picks the German texts for every German user locale and the English ones otherwise:
its popup menu, opened with a real right click on the tray icon, is read while it is open."""
import unittest

import corvharness as h

WM_CLOSE = 0x0010
SUBMENU = None  # the submenu's id is a menu handle: not compared

GERMAN = [
    (101, "&Aktiv"), (102, "&Stop"), (103, "&Protokoll-Modus"), (SUBMENU, "A&nzeigen"), (207, "&Jetzt alles sichern"),
    (0, ""),
    (105, "Corvana &konfigurieren..."), (106, "&Hilfe zu Corvana"), (104, "&Info ..."), (107, "&Corvana Homepage"),
    (0, ""), (999, "&Beenden"),
]
ENGLISH = [
    (101, "&Active"), (102, "&Stop"), (103, "&Record mode"), (SUBMENU, "Sh&ow"), (207, "&Back up everything now"), (0, ""),
    (105, "&Configure Corvana..."), (106, "&Help"), (104, "&Info ..."), (107, "Corvana Home&page"),
    (0, ""), (999, "C&lose"),
]

LOCALES = [
    ("de_DE", GERMAN), ("de_AT", GERMAN), ("de_CH", GERMAN), ("de_LI", GERMAN), ("de_LU", GERMAN),
    ("en_US", ENGLISH), ("en_GB", ENGLISH), ("fr_FR", ENGLISH), ("it_IT", ENGLISH),
]


class LanguageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = h.Display(private=True)
        cls.prefix = h.Prefix("monitor_language_e2e", fresh=True)
        cls.prefix.map_drive("t")
        cls.prefix.write_monitor_config()
        cls.folder = cls.prefix.install("Corvana")

    @classmethod
    def tearDownClass(cls):
        cls.display.close()

    def menu_under_locale(self, locale):
        session = h.WineSession(self.prefix)
        try:
            winmsg = h.Winmsg(session)
            monitor = session.start(self.folder + "\\corvand.exe", env={"LC_ALL": locale + ".UTF-8"})
            hwnd = h.wait_for(lambda: winmsg.find("_CORVMON_WND"), 30, what="the monitor's window")[0]["hwnd"]
            h.wait_for(lambda: h.tray_icon_colour() != (0, 0, 0), 20, what="the tray icon")
            x, y = h.tray_icon_center()
            h.click(x, y, button=3)
            items = h.wait_for(lambda: winmsg.menu(), 10, what="the popup menu")
            h.key("Escape")
            h.wait_for(lambda: winmsg.menu() is None, 10, what="the menu to close")
            winmsg.post(hwnd, WM_CLOSE)
            h.wait_for(lambda: monitor.poll() is not None, 20, what="the monitor to end")
            # The submenu's item carries the submenu's handle as its id.
            return [(SUBMENU if i == 3 else item[0], item[3]) for i, item in enumerate(items)]
        finally:
            session.close()

    def test_popup_menu_language_follows_the_user_locale(self):
        for locale, expected in LOCALES:
            with self.subTest(locale=locale):
                items = self.menu_under_locale(locale)
                self.assertEqual(items, expected)


if __name__ == "__main__":
    unittest.main()
