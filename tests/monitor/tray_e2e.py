"""The tray icon of the real monitor, used as a user would: real X clicks on the icon in Wine's system tray,
the icon's colour read from screenshots, the popup menu read while it is open."""
import os
import time
import unittest

import corvharness as h

WM_CLOSE = 0x0010
WM_QUERYENDSESSION = 0x0011
WM_ENDSESSION = 0x0016
WM_COMMAND = 0x0111
WM_MOUSEMOVE = 0x0200
WM_LBUTTONUP = 0x0202
WM_LBUTTONDBLCLK = 0x0203
WM_RBUTTONUP = 0x0205
WM_RBUTTONDBLCLK = 0x0206
WM_MBUTTONDOWN = 0x0207
WM_RBUTTONDOWN = 0x0204
TRAY_CALLBACK = 1034
MFT_RADIOCHECK = 0x200
MFS_CHECKED = 0x8

MODES = ("active", "stop", "record")


def colour_name(rgb):
    """The mode an icon colour shows: green Active, red Stop, amber Record; None for anything else."""
    r, g, b = rgb
    if g > r + 40 and g > b + 40:
        return "active"
    if r > g + 90 and r > b + 90:
        return "stop"
    if r > b + 90 and g > b + 40 and r > g:
        return "record"
    return None


class TrayTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = h.Display(private=True)
        cls.prefix = h.Prefix("monitor_tray_e2e", fresh=True)
        cls.prefix.map_drive("t")
        cls.prefix.write_monitor_config()
        folder = cls.prefix.install("Corvana")
        cls.session = h.WineSession(cls.prefix)
        cls.winmsg = h.Winmsg(cls.session)
        cls.monitor = cls.session.start(folder + "\\corvand.exe", env={"LC_ALL": "en_US.UTF-8"})
        cls.hwnd = h.wait_for(lambda: cls.winmsg.find("_CORVMON_WND"), 30, what="the monitor's window")[0]["hwnd"]
        h.wait_for(lambda: cls.mode_shown() == "active", 20, what="the Active icon in the tray")

    @classmethod
    def tearDownClass(cls):
        cls.session.close()
        cls.display.close()

    @classmethod
    def mode_shown(cls):
        return colour_name(h.tray_icon_colour())

    def setUp(self):
        self.assertIsNone(self.monitor.poll(), "the monitor has ended")
        self.close_menu()
        self.step_to("active")

    # A press within the double-click time of the one before makes a double click, which steps once:
    # separate clicks keep more than that (500 ms by default) between them.
    CLICK_APART = 0.8
    last_click = 0.0

    def click_icon(self, button=1, repeat=1):
        wait = TrayTest.last_click + self.CLICK_APART - time.monotonic()
        if wait > 0:
            time.sleep(wait)
        x, y = h.tray_icon_center()
        h.click(x, y, button=button, repeat=repeat)
        TrayTest.last_click = time.monotonic()

    def wait_shown(self, mode, what=""):
        return h.wait_for(lambda: self.mode_shown() == mode, 10, what="the %s icon %s" % (mode, what))

    def step_to(self, mode):
        for _ in range(3):
            if self.mode_shown() == mode:
                return
            before = self.mode_shown()
            self.click_icon()
            h.wait_for(lambda: self.mode_shown() != before, 10, what="a new icon after a click")
        self.assertEqual(self.mode_shown(), mode)

    def open_menu(self):
        self.click_icon(button=3)
        return h.wait_for(lambda: self.winmsg.menu(), 10, what="the popup menu")

    def mode_marked(self):
        """The mode the menu marks, from a real right click: the menu opens only once the monitor has
        handled every click and posted message before it, so this also proves that nothing else came."""
        items = self.open_menu()
        marks = [MODES[item[0] - 101] for item in items if 101 <= item[0] <= 103 and item[2] & MFS_CHECKED]
        self.close_menu()
        return marks

    def close_menu(self):
        if self.winmsg.menu() is not None:
            h.key("Escape")
            h.wait_for(lambda: self.winmsg.menu() is None, 10, what="the menu to close")

    def test_left_clicks_step_active_stop_record_active(self):
        shown = []
        for _ in range(3):
            before = self.mode_shown()
            self.click_icon()
            h.wait_for(lambda: self.mode_shown() != before, 10, what="a new icon after a click")
            self.assertEqual(self.mode_marked(), [self.mode_shown()], "one step per click")
            shown.append(self.mode_shown())
        self.assertEqual(shown, ["stop", "record", "active"])

    def test_right_click_menu_marks_the_current_mode(self):
        for index, mode in enumerate(MODES):
            self.step_to(mode)
            items = self.open_menu()
            marks = [item[0] for item in items if item[2] & MFS_CHECKED]
            self.assertEqual(marks, [101 + index], "radio mark in mode %s: %s" % (mode, items))
            marked = [item for item in items if item[0] == 101 + index][0]
            self.assertTrue(marked[1] & MFT_RADIOCHECK, "the mark is a radio mark: %s" % (marked,))
            self.close_menu()
            self.assertEqual(self.mode_shown(), mode, "opening the menu changed the mode")

    def test_button_up_double_click_and_other_mouse_messages_do_nothing(self):
        for message in (WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONUP, WM_RBUTTONDBLCLK, WM_MOUSEMOVE, WM_MBUTTONDOWN):
            self.assertTrue(self.winmsg.post(self.hwnd, TRAY_CALLBACK, 4749, message))
        self.assertIsNone(self.winmsg.menu(), "a menu opened without a right button press")
        # A posted right button press is handled after them: its menu is the only one, in Active mode.
        self.assertTrue(self.winmsg.post(self.hwnd, TRAY_CALLBACK, 4749, WM_RBUTTONDOWN))
        items = h.wait_for(lambda: self.winmsg.menu(), 10, what="the probe's menu")
        self.assertEqual([item[0] for item in items if item[2] & MFS_CHECKED], [101])
        self.assertEqual(len([w for w in self.winmsg.find("#32768") if w["visible"]]), 1, "a second menu")
        self.close_menu()
        self.assertEqual(self.mode_shown(), "active")

    def test_real_double_click_steps_once(self):
        # Button down, up, then the double click and up: only the first press counts.
        self.click_icon(repeat=2)
        self.wait_shown("stop", "after a double click")
        self.assertEqual(self.mode_marked(), ["stop"])
        self.assertEqual(self.mode_shown(), "stop")

    def test_icon_comes_back_after_a_cancelled_session_end(self):
        self.step_to("record")
        self.assertEqual(self.winmsg.send(self.hwnd, WM_QUERYENDSESSION, 0, 0), 1, "the session may end")
        h.wait_for(lambda: self.mode_shown() is None, 10, what="the icon to go")
        self.winmsg.send(self.hwnd, WM_ENDSESSION, 0, 0)  # the session end was cancelled
        self.wait_shown("record", "back after the cancelled session end")
        # Still one icon, and it still works.
        self.click_icon()
        self.wait_shown("active", "after a click on the icon that came back")

    def test_icon_comes_back_when_the_shell_restarts(self):
        self.step_to("stop")
        self.winmsg.send(self.hwnd, WM_QUERYENDSESSION, 0, 0)  # takes the icon away
        h.wait_for(lambda: self.mode_shown() is None, 10, what="the icon to go")
        self.assertTrue(self.winmsg.post(self.hwnd, "register:TaskbarCreated"))
        self.wait_shown("stop", "back after TaskbarCreated")
        # Announced again while the icon is there: still one icon, and it still follows the mode.
        self.assertTrue(self.winmsg.post(self.hwnd, "register:TaskbarCreated"))
        self.assertTrue(self.winmsg.post(self.hwnd, TRAY_CALLBACK, 4749, WM_RBUTTONDOWN))  # handled after it
        h.wait_for(lambda: self.winmsg.menu(), 10, what="the probe's menu")
        self.close_menu()
        self.assertIsNone(colour_name(h.tray_icon_colour(index=1)), "a second icon appeared")
        self.click_icon()
        self.wait_shown("record", "after a click")


if __name__ == "__main__":
    unittest.main()
