"""One monitor at a time: a second start ends at once and leaves the first alone; a monitor ended from
outside removes its icon and ends with 0; a new start runs again, in Active mode."""
import time
import unittest

import corvharness as h
from tray_e2e import colour_name

WM_CLOSE = 0x0010


class SingleInstanceTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = h.Display(private=True)
        cls.prefix = h.Prefix("monitor_single_instance_e2e", fresh=True)
        cls.prefix.map_drive("t")
        cls.prefix.write_monitor_config()
        cls.folder = cls.prefix.install("Corvana")

    @classmethod
    def tearDownClass(cls):
        cls.display.close()

    def setUp(self):
        self.session = h.WineSession(self.prefix)
        self.winmsg = h.Winmsg(self.session)

    def tearDown(self):
        self.session.close()

    def start_monitor(self):
        proc = self.session.start(self.folder + "\\corvand.exe")
        windows = h.wait_for(lambda: self.winmsg.find("_CORVMON_WND"), 30, what="the monitor's window")
        h.wait_for(lambda: colour_name(h.tray_icon_colour()) == "active", 20, what="the Active icon")
        return proc, windows[0]["hwnd"]

    def test_second_start_ends_at_once_and_leaves_the_first_running(self):
        first, hwnd = self.start_monitor()
        window = self.winmsg.find("_CORVMON_WND")[0]
        self.assertFalse(window["visible"], "the monitor's window is never shown")
        self.assertEqual(window["caption"], "")
        started = time.monotonic()
        rc, _ = self.session.run(self.folder + "\\corvand.exe", timeout=30)
        self.assertEqual(rc, 0)
        self.assertLess(time.monotonic() - started, 15, "the second instance did not end at once")
        self.assertIsNone(first.poll(), "the first instance ended")
        self.assertEqual([w["hwnd"] for w in self.winmsg.find("_CORVMON_WND")], [hwnd])
        shot = h.screenshot(h.os.path.join(h.test_root(), "single-instance.png"))
        self.assertEqual(colour_name(h.tray_icon_colour(shot, 0)), "active")
        self.assertIsNone(colour_name(h.tray_icon_colour(shot, 1)), "a second icon appeared")

    def test_two_starts_at_the_same_moment_leave_one_monitor(self):
        first = self.session.start(self.folder + "\\corvand.exe")
        second = self.session.start(self.folder + "\\corvand.exe")
        ended = h.wait_for(lambda: [p for p in (first, second) if p.poll() is not None], 30,
                           what="one of the two to end")
        self.assertEqual(len(ended), 1)
        self.assertEqual(ended[0].returncode, 0)
        h.wait_for(lambda: self.winmsg.find("_CORVMON_WND"), 30, what="the monitor's window")
        h.wait_for(lambda: colour_name(h.tray_icon_colour()) == "active", 20, what="the Active icon")
        self.assertEqual(len(self.winmsg.find("_CORVMON_WND")), 1)
        self.assertEqual(len([p for p in (first, second) if p.poll() is None]), 1, "two monitors run")

    def test_monitor_ended_from_outside_leaves_no_icon_and_starts_again_active(self):
        first, hwnd = self.start_monitor()
        x, y = h.tray_icon_center()
        h.click(x, y)  # to Stop
        h.wait_for(lambda: colour_name(h.tray_icon_colour()) == "stop", 10, what="the Stop icon")
        self.assertTrue(self.winmsg.post(hwnd, WM_CLOSE))
        h.wait_for(lambda: first.poll() is not None, 20, what="the monitor to end")
        self.assertEqual(first.returncode, 0)
        self.assertEqual(self.winmsg.find("_CORVMON_WND"), [])
        h.wait_for(lambda: colour_name(h.tray_icon_colour()) is None, 10, what="the icon to go")

        second, _ = self.start_monitor()  # waits for the Active icon: the mode is not kept
        self.assertIsNone(second.poll())


if __name__ == "__main__":
    unittest.main()
