"""The harness itself: prefixes without Z:, mapped drives, the window helper, screenshots, clean ends."""
import os
import unittest

import corvharness as h


class HarnessTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = h.Display()
        cls.prefix = h.Prefix("harness_selftest", fresh=True)
        cls.session = h.WineSession(cls.prefix)
        cls.winmsg = h.Winmsg(cls.session)

    @classmethod
    def tearDownClass(cls):
        cls.session.close()
        cls.display.close()

    def test_prefix_has_no_host_root_and_maps_drives(self):
        self.assertFalse(os.path.lexists(os.path.join(self.prefix.path, "dosdevices", "z:")))
        folder = self.prefix.map_drive("t")
        with open(os.path.join(folder, "probe.txt"), "w") as f:
            f.write("x")
        rc, out = self.winmsg("attrib", "T:\\probe.txt")
        self.assertEqual(rc, 0, out)
        rc, _ = self.winmsg("attrib", "Z:\\etc\\passwd")
        self.assertEqual(rc, 1)

    def test_window_helper_lists_top_level_windows(self):
        # Every prefix with a display has the desktop's shell windows at least.
        self.assertIsInstance(self.winmsg.find(), list)
        self.assertEqual(self.winmsg.find("NoSuchClassHere"), [])

    def test_screenshot_of_the_virtual_display(self):
        path = os.path.join(h.test_root(), "selftest.png")
        h.screenshot(path)
        self.assertGreater(os.path.getsize(path), 100)
        self.assertEqual(len(h.pixel(path, 0, 0)), 3)


if __name__ == "__main__":
    unittest.main()
