"""The release bundle as a Windows user gets it: built by tools/package (a line per stage, no build
chatter), readable by Zip readers, with the help files and the plain-text guides the build made; unpacked
into a fresh prefix, where corvset.exe writes its template and corvand.exe backs up a file."""
import os
import subprocess
import unittest
import zipfile

import corvharness as h

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
WM_COMMAND = 0x0111
FILE_LIST_COMMAND = 201  # the tray menu's "File list ..."
IDCANCEL = 2
EXPECTED = ["corvand.exe", "corvset.exe", "zip.dll", "corvhelp.chm", "corvhelp-de.chm", "USER-GUIDE.txt",
            "USER-GUIDE-DE.txt", "LICENSE.txt"]


def version():
    header = os.path.join(REPO, "build", "generated", "corvana_version.h")
    with open(header) as f:
        for line in f:
            if line.startswith("#define CORVANA_VERSION_STR"):
                return line.split('"')[1]
    raise AssertionError("no version in " + header)


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = h.Display(private=True)
        cls.dist = os.path.join(h.test_root(), "dist")
        env = dict(os.environ, CORVANA_DIST_DIR=cls.dist)
        # With its build step: everything it packs is built already, so the build only checks that.
        out = subprocess.run([os.path.join(REPO, "tools", "package")], cwd=REPO, env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600)
        cls.package_rc = out.returncode
        cls.package_output = out.stdout.decode(errors="replace")
        cls.bundle = os.path.join(cls.dist, "corvana-%s-win64.zip" % version())
        cls.prefix = h.Prefix("tools_package_e2e", fresh=True)
        cls.session = h.WineSession(cls.prefix)

    @classmethod
    def tearDownClass(cls):
        cls.session.close()
        cls.display.close()

    def test_bundle_holds_the_programs_help_guide_and_license(self):
        self.assertTrue(os.path.exists(self.bundle), self.package_output)
        with zipfile.ZipFile(self.bundle) as z:
            self.assertIsNone(z.testzip())
            self.assertEqual(sorted(z.namelist()), sorted(EXPECTED))
            for name in EXPECTED[:-1]:
                with open(os.path.join(h.bin_dir(), name), "rb") as built:
                    self.assertEqual(z.read(name), built.read(), name)
        seven = subprocess.run(["7z", "t", self.bundle], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.assertEqual(seven.returncode, 0, seven.stdout.decode(errors="replace"))

    def test_output_is_a_line_per_stage_ending_with_the_bundle(self):
        lines = self.package_output.splitlines()
        self.assertEqual(self.package_rc, 0, self.package_output)
        for stage in ("Checking the tools", "Building corvand.exe, corvset.exe, zip.dll", "Writing corvana-"):
            self.assertEqual(len([l for l in lines if l.startswith(stage)]), 1, stage + "\n" + self.package_output)
        self.assertEqual([l for l in lines if "CMake" in l or l.startswith("[") or "warning" in l.lower()], [],
                         self.package_output)
        self.assertLess(len(lines), 10, self.package_output)
        self.assertEqual(lines[-1], self.bundle)

    def test_unpacked_bundle_configures_and_backs_up(self):
        install = self.prefix.c_path("Corvana")
        with zipfile.ZipFile(self.bundle) as z:
            z.extractall(install)
        ini = self.prefix.appdata("corvan", "corvand.ini")
        self.assertFalse(os.path.exists(ini))

        # First start of the configuration program writes the default configuration.
        corvset = self.session.start("C:\\Corvana\\corvset.exe")
        h.wait_for(lambda: os.path.exists(ini) and os.path.getsize(ini) > 0, 30, what="corvand.ini")
        with open(ini, "rb") as f:
            self.assertTrue(f.read().startswith(b"[BACKUP]\r\npath=C:\\BACKUP\r\n"))
        h._end(corvset)

        # Back up drive T: into U:\BACKUP and watch nothing else.
        watched = self.prefix.map_drive("t")
        backup = self.prefix.map_drive("u")
        unwatched = "".join(c for c in "ABCDEFGHIJKLMNOPQRSTUVWXYZ" if c != "T")
        with open(ini, "wb") as f:
            f.write(("[BACKUP]\r\npath=U:\\BACKUP\r\nhis=0\r\nDISKS=%s\r\n" % unwatched).encode())

        self.session.start("C:\\Corvana\\corvand.exe")
        winmsg = h.Winmsg(self.session)
        monitor = h.wait_for(lambda: winmsg.find("_CORVMON_WND"), 30, what="the monitor's window")[0]
        # The file list shows what the monitor has noted, long before a copy is made: the evidence
        # that its watcher sees a change.
        self.assertTrue(winmsg.post(monitor["hwnd"], WM_COMMAND, FILE_LIST_COMMAND, 0))
        file_list = h.wait_for(lambda: [w for w in winmsg.find("#32770") if w["visible"]], 30, what="the file list")[0]
        box = h.wait_for(lambda: winmsg.control(file_list, cls="listbox"), 10, what="the file list's box")

        def noted(linux_path, windows_path, text):
            """Writes the file and tells whether the monitor lists it; a change Wine did not report is
            written again at the next try."""
            with open(linux_path, "w") as f:
                f.write(text)
            rc, out = winmsg("items", box["hwnd"])
            return windows_path.upper() in out.upper()

        # Changes at the top of the drive are reported once the watch has begun.
        h.wait_for(lambda: noted(os.path.join(watched, "probe.txt"), "T:\\probe.txt", "probe\n"), 30, step=1,
                   what="the monitor to note a change at the top of T:")
        # Wine reports changes below the top only in folders made after the watch began, and only once
        # it has seen the folder made.
        os.makedirs(os.path.join(watched, "Letters"))
        h.wait_for(lambda: noted(os.path.join(watched, "Letters", "hello.txt"), "T:\\Letters\\hello.txt",
                                 "hello from the bundle\n"), 30, step=1, what="the monitor to note hello.txt")
        self.assertTrue(winmsg.post(file_list["hwnd"], WM_COMMAND, IDCANCEL, 0))
        copy = h.wait_for(lambda: h.find_ci(backup, "BACKUP/T/Letters/hello.txt"), 75, step=1,
                          what="the backup copy")
        with open(copy) as f:
            self.assertEqual(f.read(), "hello from the bundle\n")


if __name__ == "__main__":
    unittest.main()
