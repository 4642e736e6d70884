"""tools/run --demo as a developer meets it on a machine without a display: a line per stage and no
build or CMake chatter, a word on how to watch the tray, the demo saying what it waits for and for how
long, and the backup tree it made. And tools/run stopped with Ctrl+C, which must end the monitor through
its own Close, so that it saves its pending list."""
import glob
import os
import re
import signal
import subprocess
import time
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
        for stage in ("Checking the tools", "Building corvand.exe, corvset.exe, zip.dll and the help files",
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


class RunInterruptTest(unittest.TestCase):
    """Ctrl+C in the terminal: SIGINT to tools/run's whole process group, as a terminal sends it."""

    def test_ctrl_c_ends_the_monitor_through_its_close_and_the_pending_list_is_saved(self):
        data = os.path.join(h.test_root(), "tools_run_e2e_interrupt")
        env = dict(os.environ, XDG_DATA_HOME=data)
        env.pop("DISPLAY", None)
        env.pop("WINEPREFIX", None)
        output = os.path.join(data, "run.out")
        os.makedirs(data, exist_ok=True)
        with open(output, "wb") as out:
            run = subprocess.Popen([os.path.join(REPO, "tools", "run")], cwd=REPO, env=env, stdout=out,
                                   stderr=subprocess.STDOUT, start_new_session=True)
        try:
            def said():
                with open(output, errors="replace") as f:
                    return f.read()

            h.wait_for(lambda: "stop with Ctrl+C" in said() or run.poll() is not None, 600, step=1,
                       what="tools/run to start the monitor")
            self.assertIsNone(run.poll(), said())
            monitor_pid = int(re.search(r"^corvand\.exe is running \(PID (\d+)\)", said(), re.M).group(1))
            prefix = os.path.join(data, "corvana", "prefix")
            log = h.wait_for(lambda: (glob.glob(os.path.join(prefix, "drive_c", "users", "*", "AppData", "Roaming",
                                                             "corvan")) or [None])[0], 30, what="the configuration folder")
            log = os.path.join(log, "files.log")
            # A change at the top of the watched drive waits 16 s or more for its copy; the list is written
            # within seconds of it, and once more when the monitor ends through its Close.
            waiting = os.path.join(data, "corvana", "watched", "waiting.txt")

            def listed():
                with open(waiting, "w") as f:
                    f.write("not copied yet\n")
                try:
                    with open(log, errors="replace") as f:
                        return "W:\\WAITING.TXT" in f.read().upper()
                except FileNotFoundError:
                    return False

            h.wait_for(listed, 15, step=1, what="files.log to list the waiting file")
            before = os.stat(log)
            time.sleep(1)
            os.killpg(run.pid, signal.SIGINT)
            rc = run.wait(60)
        finally:
            if run.poll() is None:
                os.killpg(run.pid, signal.SIGKILL)
                run.wait()
        text = said()
        self.assertEqual(rc, 130, text)
        self.assertIn("Stopping corvand.exe", text)
        with self.assertRaises(ProcessLookupError, msg="the monitor has ended"):
            os.kill(monitor_pid, 0)
        after = os.stat(log)
        self.assertNotEqual((before.st_ino, before.st_mtime_ns), (after.st_ino, after.st_mtime_ns),
                            "the monitor wrote its list at its end, as its Close does")
        with open(log, errors="replace") as f:
            self.assertIn("W:\\WAITING.TXT", f.read().upper())


if __name__ == "__main__":
    unittest.main()
