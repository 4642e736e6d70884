"""The real monitor in a test prefix of its own, for the end-to-end tests of backups: drive S: is
watched, drive T: holds the backup folder, the configuration file lies under %APPDATA%\\corvan.

Wine reports changes only in folders made after the watch began: tests make the folders they write
into after the monitor has started.
"""
import os
import signal
import time

import corvharness as h

# The quiet timer ticks every 16 s; the worker starts at the second tick after the last new file.
BACKUP_WAIT = 75

WM_CLOSE = 0x0010
WM_COMMAND = 0x0111
CMD_FILE_LIST = 201


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


class BackupMonitor:
    """corvand.exe in a prefix of its own, with a watched drive S: and a backup drive T:."""

    def __init__(self, group, ini, backup_folder=None, before_start=None, midday=False):
        """BEFORE_START(monitor), if given, runs once the drives and the configuration are in place.
        MIDDAY: the monitor's clock starts at noon of today, for tests that must not cross midnight."""
        self.display = h.Display()
        self.prefix = h.Prefix(group, fresh=True, midday=midday)
        self.source = self.prefix.map_drive("s")
        self.backup_drive = self.prefix.map_drive("t", backup_folder)
        self.appdata = self.prefix.appdata("corvan")
        os.makedirs(self.appdata, exist_ok=True)
        with open(os.path.join(self.appdata, "corvand.ini"), "w", newline="\r\n") as f:
            f.write(ini)
        if before_start:
            before_start(self)
        self.session = h.WineSession(self.prefix)
        self.winmsg = h.Winmsg(self.session)
        self.start()

    def start(self):
        """Starts the monitor (again) and waits until it watches."""
        self.proc = self.session.start(os.path.join(h.bin_dir(), "corvand.exe"))
        h.wait_for(lambda: self.winmsg.find("_CORVMON_WND"), timeout=60, what="the monitor's window")
        # The watchers open their drives right after the window exists.
        time.sleep(2)

    def kill(self):
        """Kills the monitor by its PID at once, as a crash would end it: nothing of its own runs."""
        assert self.proc.poll() is None, "the monitor ended before it was killed"
        os.kill(self.proc.pid, signal.SIGKILL)
        self.proc.wait(20)
        h.wait_for(lambda: not self.winmsg.find("_CORVMON_WND"), timeout=30, what="the killed monitor's window to go")

    def handled(self):
        """Proves that the monitor has handled every message posted to it so far: a posted command 201
        (File list) is handled after them, and its dialog is visible; the dialog is closed again."""
        window = self.winmsg.find("_CORVMON_WND")[0]["hwnd"]
        assert self.winmsg.post(window, WM_COMMAND, CMD_FILE_LIST)
        dialog = h.wait_for(lambda: self.file_list_dialogs(), timeout=60, what="the probe's file list dialog")[0]
        self.winmsg.post(dialog["hwnd"], WM_CLOSE)
        h.wait_for(lambda: not self.file_list_dialogs(), timeout=20, what="the probe's dialog to close")
        return True

    def file_list_dialogs(self):
        return [w for w in self.winmsg.find("#32770") if w["caption"] in ("File list", "Dateiliste")]

    def backup(self, *parts):
        return os.path.join(self.backup_drive, "BACKUP", "S", *parts)

    def close(self):
        self.session.close()
        self.display.close()


def make_folder(path):
    """Makes a folder on a watched drive and gives Wine the moment it needs to watch inside it (it starts
    watching a new folder only when told of its creation; a file written sooner goes unseen)."""
    os.makedirs(path)
    time.sleep(2)
