"""tools/run --demo as a developer meets it on a machine without a display: a line per stage and no
build or CMake chatter, a word on how to watch the tray, the demo saying what it waits for and for how
long, and the backup tree it made."""
import os
import subprocess
import unittest

import corvharness as h

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


class RunDemoTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        data = os.path.join(h.test_root(), "tools_run_e2e")
        env = dict(os.environ, XDG_DATA_HOME=data)
        env.pop("DISPLAY", None)
        env.pop("WINEPREFIX", None)
        done = subprocess.run([os.path.join(REPO, "tools", "run"), "--demo"], cwd=REPO, env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600)
        cls.rc = done.returncode
        cls.out = done.stdout.decode(errors="replace")
        cls.lines = cls.out.splitlines()
        cls.backup = os.path.join(data, "corvana", "backup", "BACKUP", "W", "Reports")

    def test_demo_copies_the_files_and_keeps_the_older_version(self):
        self.assertEqual(self.rc, 0, self.out)
        with open(os.path.join(self.backup, "report.txt")) as f:
            self.assertEqual(f.read(), "second draft\n")
        with open(os.path.join(self.backup, "report01.txt")) as f:
            self.assertEqual(f.read(), "first draft\n")
        self.assertFalse(os.path.exists(os.path.join(self.backup, "notes.tmp")), "type TMP is left out")
        self.assertIn("Demo done", self.out)

    def test_output_is_a_line_per_stage_and_says_what_it_waits_for(self):
        for stage in ("Checking the tools", "Building corvand.exe, corvset.exe, zip.dll and the help file",
                      "Starting corvand.exe", "Stopping corvand.exe"):
            self.assertEqual(len([l for l in self.lines if l.startswith(stage)]), 1, stage + "\n" + self.out)
        waits = [l for l in self.lines if l.startswith("Waiting for ")]
        self.assertEqual(len(waits), 2, self.out)
        for line in waits:
            self.assertIn("giving up after 60 s", line)
        self.assertEqual([l for l in self.lines if "CMake" in l or l.startswith("[") or "warning" in l.lower()],
                         [], self.out)
        self.assertLess(len(self.lines), 40, self.out)

    def test_without_a_display_it_says_what_it_started_and_how_to_watch(self):
        started = [l for l in self.lines if l.startswith("No display is set: started a virtual one (Xvfb on :")]
        self.assertEqual(len(started), 1, self.out)
        self.assertIn("PID", started[0])
        self.assertIn("DISPLAY=:99 tools/run", self.out)


if __name__ == "__main__":
    unittest.main()
