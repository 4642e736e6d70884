"""The tray shows when copies cannot be made: with the backup folder on a drive that does not exist, the
real monitor's icon carries its warning mark after the drain, and loses it once the drive is there and
the file has been copied. The icon is read from screenshots of Wine's tray."""
import os
import time
import unittest

import corvharness as h
from backup_monitor import BACKUP_WAIT, read, write
from monitor_ui import Monitor

ICON = 16  # the icon's side in the tray's 20-pixel cell


def reddish(rgb):
    r, g, b = rgb
    return r > 180 and g < 80 and b < 80


def greenish(rgb):
    r, g, b = rgb
    return g > r + 40 and g > b + 40


class TrayHealthTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.m = Monitor("monitor_tray_health_e2e", backup="Q:\\BACKUP")
        cls.m.prefix.unmap_drive("q")

    @classmethod
    def tearDownClass(cls):
        cls.m.close()

    def mark_colour(self):
        """Mean colour of a part of the mark's corner that the Active icon itself covers (Wine's tray
        keeps old pixels where a new icon is transparent)."""
        cx, cy = h.tray_icon_center()
        left, top = cx - ICON // 2, cy - ICON // 2
        shot = h.screenshot(os.path.join(h.test_root(), "tray-health-%d.png" % os.getpid()))
        return h.region_mean(shot, left + 10, top + 10, 2, 2)

    def test_mark_while_the_backup_folder_cannot_be_reached(self):
        m = self.m
        m.start("en")
        h.wait_for(lambda: greenish(h.tray_icon_colour()), 20, what="the Active icon")
        self.assertTrue(greenish(self.mark_colour()), "a mark before anything failed")

        folder = os.path.join(m.drive, "work")
        os.makedirs(folder)
        time.sleep(2)  # Wine watches inside a new folder only once told of its creation
        write(os.path.join(folder, "first.txt"), b"first")
        h.wait_for(lambda: reddish(self.mark_colour()), BACKUP_WAIT, step=1, what="the warning mark")
        self.assertTrue(greenish(h.tray_icon_colour()), "the mode's picture stays")
        m.screenshot("tray-health-mark.png")
        self.assertEqual(m.dialogs("Corvana"), [], "an unreachable folder shows no box")

        # The drive comes; the next drain copies the waiting file and the mark goes.
        backup = m.prefix.map_drive("q")
        write(os.path.join(folder, "second.txt"), b"second")
        copy = os.path.join(backup, "BACKUP", "T", "work", "first.txt")
        h.wait_for(lambda: os.path.exists(copy) and read(copy) == b"first", BACKUP_WAIT, step=1,
                   what="the waiting file's backup")
        h.wait_for(lambda: greenish(self.mark_colour()), 20, what="the mark to go")


if __name__ == "__main__":
    unittest.main()
