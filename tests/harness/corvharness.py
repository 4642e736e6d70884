"""Test harness shared by every test group that runs Windows programs under Wine.

Each test group gets its own Wine prefix, copied from one template made once per run, with drive Z:
removed and test drives mapped to temporary folders. The run shares one Xvfb display. Every process the
harness starts is recorded and ended by its PID, also when a test fails or times out.
"""

import atexit
import contextlib
import fcntl
import os
import re
import shutil
import signal
import subprocess
import time

WINE = shutil.which("wine") or "wine"
WINESERVER = shutil.which("wineserver") or "wineserver"


def test_root():
    """Folder of this run's prefixes, drives and scratch files."""
    root = os.environ.get("CORVANA_TEST_ROOT") or "/tmp/corvana-test-%d" % os.getuid()
    os.makedirs(root, exist_ok=True)
    return root


def bin_dir():
    return os.environ.get("CORVANA_BIN") or os.path.join(_repo_root(), "build", "bin")


def test_bin_dir():
    return os.environ.get("CORVANA_TEST_BIN") or os.path.join(_repo_root(), "build", "tests")


def _repo_root():
    return os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


@contextlib.contextmanager
def _locked(path):
    with open(path, "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        try:
            yield
        finally:
            fcntl.flock(lock, fcntl.LOCK_UN)


def base_env(prefix=None):
    env = dict(os.environ)
    env["WINEDEBUG"] = "-all"
    env["WINEDLLOVERRIDES"] = "mscoree,mshtml,winemenubuilder.exe="
    if prefix:
        env["WINEPREFIX"] = prefix
    return env


FAKETIME_LIBRARY = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"


def run_clock_offset():
    """Seconds by which the run's clock is moved (tools/test --clock sets FAKETIME to "+Ns"), else 0."""
    m = re.fullmatch(r"\s*([+-]\d+)s?\s*", os.environ.get("FAKETIME", ""))
    return int(m.group(1)) if m else 0


def midday_clock():
    """Environment that starts a program's clock at noon of the current local day (of the run's clock),
    running on: a test of a few minutes then never crosses midnight, so the day it predicts from is the
    programs' day. Every program of a prefix gets the same offset, so their clocks agree. File times stay
    the host's: files a test writes without setting their time are some hours off, on the same day."""
    if not os.path.exists(FAKETIME_LIBRARY):
        raise RuntimeError("faketime is not installed (tools/deps installs it)")
    now = time.time()
    t = time.localtime(now)
    noon = time.mktime((t.tm_year, t.tm_mon, t.tm_mday, 12, 0, 0, 0, 0, -1))
    return {"LD_PRELOAD": FAKETIME_LIBRARY, "FAKETIME": "%+ds" % (run_clock_offset() + int(noon - now)),
            "NO_FAKE_STAT": "1"}


def _wait_wineserver(prefix):
    subprocess.run([WINESERVER, "-w"], env=base_env(prefix), stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=120)


def template_prefix():
    """The run's template prefix: built once (about 6 s), copied for each group."""
    root = test_root()
    template = os.path.join(root, "template")
    with _locked(os.path.join(root, "template.lock")):
        if not os.path.exists(os.path.join(template, ".ready")):
            shutil.rmtree(template, ignore_errors=True)
            env = base_env(template)
            subprocess.run([WINE, "wineboot", "-i"], env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=300)
            _wait_wineserver(template)
            with contextlib.suppress(FileNotFoundError):
                os.unlink(os.path.join(template, "dosdevices", "z:"))
            open(os.path.join(template, ".ready"), "w").close()
    return template


# Wine's program files, which it never writes, are shared with the template by hard links: a copied
# prefix then costs a few MB instead of about 700 MB. Everything else (registry, .ini files) is copied.
_SHARED_SUFFIXES = (".dll", ".exe", ".drv", ".sys", ".acm", ".ocx", ".cpl", ".tlb", ".ax", ".ds",
                    ".nls", ".ttf", ".fon", ".mui", ".msstyles", ".com", ".vxd", ".so")


def _copy_prefix(source, target):
    tmp = target + ".tmp"
    shutil.rmtree(tmp, ignore_errors=True)
    for folder, dirs, files in os.walk(source):
        rel = os.path.relpath(folder, source)
        dest = os.path.normpath(os.path.join(tmp, rel))
        os.makedirs(dest, exist_ok=True)
        for name in dirs + files:
            src = os.path.join(folder, name)
            dst = os.path.join(dest, name)
            if os.path.islink(src):
                os.symlink(os.readlink(src), dst)
                if name in dirs:
                    dirs.remove(name)
            elif name in files:
                if name.lower().endswith(_SHARED_SUFFIXES):
                    os.link(src, dst)
                else:
                    shutil.copy2(src, dst)
        shutil.copystat(folder, dest)
    os.rename(tmp, target)


def fill_disk(folder):
    """Writes a file into folder until its file system is full; returns the file's path."""
    path = os.path.join(folder, "filler")
    fd = os.open(path, os.O_WRONLY | os.O_CREAT)
    try:
        while True:
            os.write(fd, b"\0" * 4096)
    except OSError:
        pass  # full
    finally:
        os.close(fd)
    return path


class Prefix:
    """A Wine prefix of one test group, with its own mapped drives."""

    def __init__(self, group, fresh=False, midday=False):
        """MIDDAY: every program of the prefix runs with its clock at noon of today (midday_clock)."""
        self.group = group
        self.clock = midday_clock() if midday else {}
        root = test_root()
        self.path = os.path.join(root, "prefixes", group)
        self.drive_root = os.path.join(root, "drives", group)
        with _locked(os.path.join(root, "prefix-%s.lock" % group)):
            if fresh and os.path.exists(self.path):
                self.kill_server()
                shutil.rmtree(self.path)
            if not os.path.exists(self.path):
                os.makedirs(os.path.dirname(self.path), exist_ok=True)
                _copy_prefix(template_prefix(), self.path)
        if midday:
            self.kill_server()  # a server started with another clock would give it to every program

    @property
    def env(self):
        e = base_env(self.path)
        e.update(self.clock)
        return e

    def map_drive(self, letter, folder=None):
        """Maps drive LETTER: to FOLDER (default: a fresh folder of this group); returns the folder."""
        letter = letter.lower()
        if folder is None:
            folder = os.path.join(self.drive_root, letter)
            shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder, exist_ok=True)
        link = os.path.join(self.path, "dosdevices", letter + ":")
        with contextlib.suppress(FileNotFoundError):
            os.unlink(link)
        os.symlink(folder, link)
        return folder

    def unmap_drive(self, letter):
        with contextlib.suppress(FileNotFoundError):
            os.unlink(os.path.join(self.path, "dosdevices", letter.lower() + ":"))

    def c_path(self, *parts):
        """Linux path of a file below drive C: of this prefix."""
        return os.path.join(self.path, "drive_c", *parts)

    def appdata(self, *parts):
        user = os.environ.get("USER") or "root"
        if os.getuid() == 0:
            user = "root"
        return self.c_path("users", user, "AppData", "Roaming", *parts)

    def install(self, folder, *names):
        """Copies deliverables (default: corvand.exe) from the build into C:\\FOLDER, as a user would
        install them; returns the Windows path of the program folder."""
        target = self.c_path(folder)
        os.makedirs(target, exist_ok=True)
        for name in names or ("corvand.exe",):
            shutil.copy2(os.path.join(bin_dir(), name), os.path.join(target, name))
        return "C:\\" + folder.replace("/", "\\")

    def write_monitor_config(self, backup="T:\\BACKUP", disks="ABCDEFGHIJKLMNOPQRSTUVWXYZ", extra=""):
        """Writes %APPDATA%\\corvan\\corvand.ini: the backup folder, the drives NOT watched (by default
        every drive, so that the monitor watches nothing real), and EXTRA lines of the BACKUP section
        or further sections (CR LF added)."""
        folder = self.appdata("corvan")
        os.makedirs(folder, exist_ok=True)
        lines = ["[BACKUP]", "PATH=" + backup, "DISKS=" + disks] + [l for l in extra.splitlines() if l]
        path = os.path.join(folder, "corvand.ini")
        with open(path, "wb") as f:
            f.write(("\r\n".join(lines) + "\r\n").encode("latin-1"))
        return path

    def kill_server(self):
        subprocess.run([WINESERVER, "-k"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)

    @contextlib.contextmanager
    def small_drive(self, letter, size="1m"):
        """Maps drive LETTER: to a tmpfs of SIZE, for full-disk tests; yields its folder, or None where
        mounting is not allowed (it needs root). Unmapped and unmounted at the end."""
        folder = os.path.join(test_root(), "small-disk-%s" % self.group)
        os.makedirs(folder, exist_ok=True)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=" + size, "tmpfs", folder],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
        if not mounted:
            yield None
            return
        try:
            self.map_drive(letter, folder)
            yield folder
        finally:
            self.unmap_drive(letter)
            self.kill_server()
            subprocess.run(["umount", folder], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class Display:
    """An Xvfb display: the run's (from DISPLAY) or one started here and ended by its PID.

    PRIVATE starts one of its own even when the run has one: for tests that click the tray or compare
    screenshots, which must not meet the windows of groups running beside them (every prefix has its
    own "Wine System Tray" window, all at the same place)."""

    def __init__(self, private=False):
        self.proc = None
        self.name = None if private else os.environ.get("DISPLAY")
        if not self.name:
            r, w = os.pipe()
            self.proc = subprocess.Popen(
                ["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                start_new_session=True)
            os.close(w)
            number = b""
            with os.fdopen(r, "rb") as pipe:
                while not number.endswith(b"\n"):
                    chunk = pipe.read(1)
                    if not chunk:
                        break
                    number += chunk
            self.name = ":" + number.decode().strip()
            _started.append(self.proc)
        os.environ["DISPLAY"] = self.name

    def close(self):
        if self.proc:
            _end(self.proc)
            self.proc = None


_started = []


def _end(proc, grace=3.0):
    """Ends a process we started, and its process group, by PID."""
    if proc.poll() is None:
        with contextlib.suppress(ProcessLookupError, PermissionError):
            os.killpg(proc.pid, signal.SIGTERM)
        try:
            proc.wait(grace)
        except subprocess.TimeoutExpired:
            with contextlib.suppress(ProcessLookupError, PermissionError):
                os.killpg(proc.pid, signal.SIGKILL)
            proc.wait(5)
    for pipe in (proc.stdin, proc.stdout, proc.stderr):
        if pipe:
            with contextlib.suppress(OSError):
                pipe.close()
    if proc in _started:
        _started.remove(proc)


def end_all():
    for proc in list(_started):
        _end(proc)


atexit.register(end_all)


class WineSession:
    """Programs of one test running in a prefix; all are ended by PID when the session closes."""

    def __init__(self, prefix):
        self.prefix = prefix
        self.procs = []

    def start(self, exe, *args, env=None, cwd=None):
        e = self.prefix.env
        e.update(env or {})
        proc = subprocess.Popen([WINE, exe, *args], env=e, cwd=cwd, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, start_new_session=True)
        self.procs.append(proc)
        _started.append(proc)
        return proc

    def run(self, exe, *args, env=None, timeout=60, check=False):
        """Runs a program to its end; returns (exit code, stdout text)."""
        proc = self.start(exe, *args, env=env)
        try:
            out, _ = proc.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            _end(proc)
            raise
        finally:
            if proc in _started:
                _started.remove(proc)
        text = out.decode("latin-1")
        if check and proc.returncode != 0:
            raise RuntimeError("%s %s exited %d: %s" % (exe, args, proc.returncode, text))
        return proc.returncode, text

    def close(self):
        for proc in self.procs:
            _end(proc)
        self.procs = []
        self.prefix.kill_server()


def wait_for(predicate, timeout=20.0, step=0.2, what="condition"):
    """Polls PREDICATE until it returns a true value; returns it or raises AssertionError. A helper
    program that times out inside PREDICATE (Wine can be slow to start on a loaded machine) counts as
    a false value."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            value = predicate()
        except subprocess.TimeoutExpired:
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(step)


# --- Acting on the display as a user would -------------------------------------------------------

def xdotool(*args, check=True):
    out = subprocess.run(["xdotool", *map(str, args)], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         timeout=30)
    if check and out.returncode != 0:
        raise RuntimeError("xdotool %s failed" % (args,))
    return out.stdout.decode().strip()


def x_windows_named(name):
    """X window ids whose name matches the regular expression NAME."""
    out = subprocess.run(["xdotool", "search", "--name", name], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, timeout=30)
    return [int(w) for w in out.stdout.split()]


def x_geometry(window):
    """(x, y, width, height) of an X window on the screen."""
    out = xdotool("getwindowgeometry", "--shell", window)
    vals = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
    return int(vals["X"]), int(vals["Y"]), int(vals["WIDTH"]), int(vals["HEIGHT"])


def click(x, y, button=1, repeat=1):
    """A real X mouse click at screen position (x, y)."""
    # "mousemove --sync" waits for the pointer to move, which takes it 15 s when it is there already.
    here = dict(line.split("=", 1) for line in xdotool("getmouselocation", "--shell").splitlines() if "=" in line)
    if (int(here.get("X", -1)), int(here.get("Y", -1))) != (x, y):
        xdotool("mousemove", "--sync", x, y)
    time.sleep(0.1)
    if repeat > 1:
        xdotool("click", "--repeat", repeat, "--delay", 80, button)
    else:
        xdotool("click", button)


def click_control(control, settle=0.6):
    """A real click in the middle of a control (a dict from Winmsg.children or Winmsg.control)."""
    left, top, right, bottom = control["rect"]
    click((left + right) // 2, (top + bottom) // 2)
    time.sleep(settle)


def key(*keys):
    xdotool("key", *keys)


def screenshot(path):
    """Saves the whole virtual screen as PNG to PATH. xwd fails now and then when a window goes while it
    reads the tree: it is tried again."""
    for attempt in range(5):
        shot = subprocess.run(["xwd", "-root", "-silent"], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
        if shot.returncode == 0:
            break
        time.sleep(0.3)
    else:
        raise AssertionError("xwd failed: %s" % shot.stderr.decode(errors="replace").strip())
    subprocess.run(["convert", "xwd:-", path], input=shot.stdout, timeout=60, check=True)
    return path


def pixel(path, x, y):
    """(r, g, b) of one pixel of a PNG screenshot."""
    out = subprocess.run(["convert", path, "-crop", "1x1+%d+%d" % (x, y), "-type", "TrueColor", "-depth", "8", "txt:-"],
                         stdout=subprocess.PIPE, timeout=30, check=True).stdout.decode()
    return _txt_rgb(out)


def _txt_rgb(out):
    # ImageMagick's txt: format, after a comment line: "0,0: (r,g,b)  #RRGGBB  srgb(...)"
    for line in out.splitlines():
        if not line.startswith("#") and "#" in line:
            hexpart = line.split("#")[1][:6]
            return tuple(int(hexpart[i:i + 2], 16) for i in (0, 2, 4))
    raise ValueError("no pixel in: " + out)


def region_mean(path, x, y, w, h):
    """Mean (r, g, b) of a region of a PNG screenshot."""
    out = subprocess.run(["convert", path, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", "-resize", "1x1!", "-type", "TrueColor",
                          "-depth", "8", "txt:-"], stdout=subprocess.PIPE, timeout=30, check=True).stdout.decode()
    return _txt_rgb(out)


# --- Wine's system tray ----------------------------------------------------------------------------

TRAY_CELL = 20  # each icon's square in the tray window: a 16-pixel icon with a 2-pixel border


def tray_window(timeout=20.0):
    """(x, y, width, height) of the "Wine System Tray" window of this display."""
    windows = wait_for(lambda: x_windows_named("^Wine System Tray$"), timeout, what="Wine's system tray window")
    return x_geometry(windows[0])


def tray_icon_center(index=0):
    """Screen position of the middle of the INDEXth icon (0 = the first added) in the tray."""
    x, y, _, _ = tray_window()
    return x + TRAY_CELL * index + TRAY_CELL // 2, y + TRAY_CELL // 2


def tray_icon_colour(path=None, index=0):
    """Mean (r, g, b) of the inner 12x12 pixels of a tray icon, from a new screenshot (or PATH)."""
    cx, cy = tray_icon_center(index)
    if path is None:
        path = screenshot(os.path.join(test_root(), "tray-%d.png" % os.getpid()))
    return region_mean(path, cx - 6, cy - 6, 12, 12)


class Winmsg:
    """The winmsg helper program, run in a session's prefix."""

    def __init__(self, session):
        self.session = session
        self.exe = os.path.join(test_bin_dir(), "winmsg.exe")

    def __call__(self, *args, timeout=30, env=None):
        return self.session.run(self.exe, *map(str, args), timeout=timeout, env=env)

    def today(self):
        """The local date and time as the programs of this prefix see them: (Y, M, D, h, m, s)."""
        rc, out = self("today")
        if rc != 0:
            raise RuntimeError("winmsg today failed: %s" % out)
        return tuple(int(v) for v in out.split())

    def date_text(self, day=None, locale=None):
        """The user's short date of DAY ((Y, M, D); default today) as the platform formats it under
        LOCALE (an LC_ALL value): a test never formats a date itself."""
        args = ["date"] + ([str(v) for v in day[:3]] if day else [])
        rc, out = self(*args, env={"LC_ALL": locale} if locale else None)
        if rc != 0 or not out.strip():
            raise RuntimeError("winmsg date failed: %s" % out)
        return out.strip()

    def find(self, cls="-", caption=None):
        """Top-level windows as dicts (hwnd, cls, caption, visible, rect, enabled)."""
        args = ["find", cls] + ([caption] if caption is not None else [])
        rc, out = self(*args)
        rows = []
        for line in out.splitlines():
            f = line.rstrip("\r").split("\t")
            if len(f) >= 6:
                rows.append({"hwnd": int(f[0]), "cls": f[1], "caption": f[2], "visible": f[3] == "1",
                             "rect": tuple(int(v) for v in f[4].split(",")), "enabled": f[5] == "1"})
        return rows

    def children(self, window):
        rc, out = self("children", window)
        rows = []
        for line in out.splitlines():
            f = line.rstrip("\r").split("\t")
            if len(f) >= 7:
                rows.append({"id": int(f[0]), "hwnd": int(f[1]), "cls": f[2], "text": f[3], "visible": f[4] == "1",
                             "rect": tuple(int(v) for v in f[5].split(",")), "enabled": f[6] == "1"})
        return rows

    def control(self, window, text=None, cls=None):
        """The first visible child of WINDOW (a dict from find) with TEXT and of class CLS, or None. The "&"
        that marks a caption's mnemonic letter does not count: "Cancel" finds "&Cancel"."""
        for c in self.children(window["hwnd"]):
            if c["visible"] and (text is None or plain_caption(c["text"]) == plain_caption(text)) and \
                    (cls is None or c["cls"].lower() == cls):
                return c
        return None

    def post(self, window, msg, w=0, l=0):
        return self("post", window, msg, w, l)[0] == 0

    def send(self, window, msg, w=0, l=0):
        rc, out = self("send", window, msg, w, l)
        return int(out.strip()) if rc == 0 and out.strip() else None

    def prop(self, window, name):
        """The property NAME of WINDOW (a handle) as a number, or None."""
        rc, out = self("prop", window, name)
        return int(out.strip()) if rc == 0 and out.strip() else None

    def prop_atom(self, window, name):
        """The text of the global atom held in the property NAME of WINDOW, or None."""
        rc, out = self("propatom", window, name)
        return out.replace("\r\n", "\n").rstrip("\n") if rc == 0 else None

    def text(self, window):
        """The text of WINDOW (a handle) exactly, outside the code page as well, or None."""
        rc, out = self("text", window)
        return out.encode("latin-1").decode("utf-8") if rc == 0 else None

    def focus(self, window):
        """The handle of the window that has the keyboard focus in the thread of WINDOW (a handle), or None."""
        rc, out = self("focus", window)
        return int(out.strip()) if rc == 0 and out.strip() else None

    def click_button(self, caption, button):
        return self("click", caption, button)[0] == 0

    def menu(self):
        """Items of the open popup menu as (id, type flags, state flags, text), or None when none is open."""
        rc, out = self("menu")
        if rc != 0:
            return None
        items = []
        for line in out.splitlines():
            f = line.rstrip("\r").split("\t")
            if len(f) >= 4:
                items.append((int(f[0]), int(f[1], 16), int(f[2], 16), f[3]))
        return items


UTF8_MARK = b"\xef\xbb\xbf"


def stored_text(data):
    """The text of a file the monitor keeps for itself (files.log, its logs): UTF-8 behind the mark it
    writes now, else the ANSI code page of the test prefixes (1252), as earlier versions wrote them."""
    if data.startswith(UTF8_MARK):
        return data[len(UTF8_MARK):].decode("utf-8")
    return data.decode("cp1252")


def plain_caption(caption):
    """A caption as it shows: without the "&" before a mnemonic letter ("&&" shows as "&")."""
    return caption.replace("&&", "\0").replace("&", "").replace("\0", "&")


def find_ci(root, relative):
    """Linux path of ROOT/RELATIVE matched without regard to case (as Windows names match), or None.
    RELATIVE uses "/" or "\\" as separators."""
    path = root
    for part in relative.replace("\\", "/").split("/"):
        if not part:
            continue
        try:
            names = os.listdir(path)
        except (FileNotFoundError, NotADirectoryError):
            return None
        match = next((n for n in names if n.lower() == part.lower()), None)
        if match is None:
            return None
        path = os.path.join(path, match)
    return path


# The file the monitor's writer leaves in each drive folder of a backup tree; compress enters no other.
DRIVE_MARK = "cv~drive.mrk"
# The writer's own files in a backup tree besides the copies: the drive folders' marks and the record of
# the versions it made in each folder (with the temporary copy of that record).
BOOKKEEPING = (DRIVE_MARK, "cv~versions.lst", "cv~versions.new")


def backup_listing(folder):
    """The names in FOLDER (a Linux path in a backup tree) without the writer's bookkeeping files."""
    return [n for n in os.listdir(folder) if n.lower() not in BOOKKEEPING]


def mark_drive_folder(folder):
    """Makes FOLDER (a Linux path) a drive folder of a backup tree as the monitor's writer leaves it."""
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, DRIVE_MARK), "wb") as f:
        f.write(b"drive folder\r\n")
