"""The release bundle as a Windows user gets it: built by tools/package, readable by Zip readers, with
the help file and the plain-text guide the build made; unpacked into a fresh prefix, where corvset.exe
writes its template and corvand.exe backs up a file."""
import os
import subprocess
import time
import unittest
import zipfile

import corvharness as h

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
EXPECTED = ["corvand.exe", "corvset.exe", "zip.dll", "corvhelp.chm", "USER-GUIDE.txt", "LICENSE.txt"]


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
        out = subprocess.run([os.path.join(REPO, "tools", "package"), "--no-build"], cwd=REPO, env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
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
            for name in ("corvand.exe", "corvset.exe", "zip.dll", "corvhelp.chm", "USER-GUIDE.txt"):
                with open(os.path.join(h.bin_dir(), name), "rb") as built:
                    self.assertEqual(z.read(name), built.read(), name)
        seven = subprocess.run(["7z", "t", self.bundle], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.assertEqual(seven.returncode, 0, seven.stdout.decode(errors="replace"))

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
        h.wait_for(lambda: winmsg.find("_CORVMON_WND"), 30, what="the monitor's window")
        time.sleep(2)  # the watchers open their drives right after the window exists
        # Wine reports changes only in folders made after the watch began, and only once it has
        # seen the folder's creation.
        os.makedirs(os.path.join(watched, "Letters"))
        time.sleep(2)
        with open(os.path.join(watched, "Letters", "hello.txt"), "w") as f:
            f.write("hello from the bundle\n")
        copy = h.wait_for(lambda: h.find_ci(backup, "BACKUP/T/Letters/hello.txt"), 75, step=1,
                          what="the backup copy")
        with open(copy) as f:
            self.assertEqual(f.read(), "hello from the bundle\n")


if __name__ == "__main__":
    unittest.main()
