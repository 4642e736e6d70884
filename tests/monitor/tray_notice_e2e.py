"""The tray tells the user when backups fail, without a hover: with the backup drive unmapped the real
monitor's tip names the unreachable folder and one balloon says so, however many drains fail after it;
mapped again, the state clears and one balloon says backups work again. A full backup drive gives its
own balloon and tip.

Wine's tray draws the tip and the balloon in windows that other programs cannot read; the monitor keeps
both, and the number of balloons shown, in properties of its main window, which winmsg reads."""
import os
import subprocess
import time
import unittest

import corvharness as h
from backup_monitor import BACKUP_WAIT, read, write
from monitor_ui import Monitor

TRAY_CALLBACK = 1034
NIN_BALLOONUSERCLICK = 0x0405
QUIET_PERIODS = 2 * 16 + 10  # two quiet ticks and a margin: a drain has run after a new file


class TrayNoticeTest(unittest.TestCase):
    def setUp(self):
        self.m = Monitor("monitor_tray_notice_e2e", backup="Q:\\BACKUP")
        self.addCleanup(self.m.close)
        self.folder = os.path.join(self.m.drive, "work")

    def tip(self):
        return self.m.winmsg.prop_atom(self.m.hwnd, "CorvanaTip") or ""

    def balloons(self):
        return self.m.winmsg.prop(self.m.hwnd, "CorvanaBalloons") or 0

    def balloon(self):
        return (self.m.winmsg.prop_atom(self.m.hwnd, "CorvanaBalloonTitle"),
                self.m.winmsg.prop_atom(self.m.hwnd, "CorvanaBalloonText"))

    def change(self, name, data):
        if not os.path.isdir(self.folder):
            os.makedirs(self.folder)
            time.sleep(2)  # Wine watches inside a new folder only once told of its creation
        write(os.path.join(self.folder, name), data)

    def test_unreachable_backup_drive_is_told_once_and_its_return_too(self):
        m = self.m
        m.prefix.unmap_drive("q")
        m.start("en")
        self.assertEqual(self.balloons(), 0, "a balloon before anything failed")

        self.change("first.txt", b"first")
        h.wait_for(lambda: self.balloons() >= 1, BACKUP_WAIT, step=1, what="the balloon")
        title, text = self.balloon()
        self.assertEqual(title, "Corvana: backups fail")
        self.assertEqual(text, "The backup folder Q:\\BACKUP cannot be reached.\nFiles wait until it is back.")
        self.assertEqual(self.tip(), "Corvana \x96 Active \x96 backup folder Q:\\BACKUP not reachable")
        m.screenshot("tray-notice-unreachable.png")

        # A click on the balloon opens the status and history window. Wine's balloon lets clicks through
        # and tells the program nothing: the test sends what the shell sends for a click.
        self.assertTrue(m.winmsg.post(m.hwnd, TRAY_CALLBACK, 0, NIN_BALLOONUSERCLICK))
        window = h.wait_for(lambda: [w for w in m.winmsg.find("#32770") if w["visible"] and
                                     w["caption"] == "Corvana \x96 State and history"], 15,
                            what="the history window")[0]
        state = [c["text"] for c in m.winmsg.children(window["hwnd"]) if c["id"] == 301][0]
        self.assertIn("backup folder Q:\\BACKUP not reachable", state)
        m.winmsg.post(window["hwnd"], 0x0111, 2, 0)  # Close

        # Another file, another drain that fails alike: no second balloon (the sleep proves an absence).
        self.change("second.txt", b"second")
        time.sleep(QUIET_PERIODS)
        self.assertEqual(self.balloons(), 1, "the same cause told twice")
        self.assertIn("not reachable", self.tip())

        # The drive is back: the waiting files are copied, the tip clears and health is told once.
        backup = m.prefix.map_drive("q")
        self.change("third.txt", b"third")
        copy = os.path.join(backup, "BACKUP", "T", "work", "first.txt")
        h.wait_for(lambda: os.path.exists(copy) and read(copy) == b"first", BACKUP_WAIT, step=1,
                   what="the waiting file's backup")
        h.wait_for(lambda: self.balloons() == 2, 20, what="the balloon of health")
        self.assertEqual(self.balloon(), ("Corvana", "Backups work again."))
        h.wait_for(lambda: "not reachable" not in self.tip(), 20, what="the tip to clear")
        self.assertTrue(self.tip().startswith("Corvana \x96 Active"), self.tip())
        self.assertEqual(m.dialogs("Corvana"), [], "an unreachable folder shows no box")

    def test_full_backup_drive_has_a_balloon_and_tip_of_its_own(self):
        m = self.m
        with m.prefix.small_drive("q", "1m") as small:
            if small is None:
                self.skipTest("cannot mount a small file system here")
            os.makedirs(os.path.join(small, "BACKUP"))
            filler = h.fill_disk(small)
            m.start("de")
            self.change("big.bin", os.urandom(64 * 1024))
            h.wait_for(lambda: self.balloons() >= 1, BACKUP_WAIT, step=1, what="the balloon")
            title, text = self.balloon()
            self.assertEqual(title, "Corvana: Sicherung gest\xf6rt")
            self.assertTrue(text.startswith("Das Sicherungslaufwerk von Q:\\BACKUP ist voll."), text)
            self.assertEqual(self.tip(), "Corvana \x96 Aktiv \x96 Sicherungsplatte voll")
            # The drain's one error box says the same; it goes with OK.
            for box in m.dialogs("Corvana"):
                m.winmsg.click_button("Corvana", 1)
            os.remove(filler)
            self.change("more.txt", b"room again")
            h.wait_for(lambda: self.balloons() == 2, BACKUP_WAIT, step=1, what="the balloon of health")
            self.assertEqual(self.balloon(), ("Corvana", "Die Sicherung l\xe4uft wieder."))
            m.stop()


if __name__ == "__main__":
    unittest.main()
