"""The window probe (korvane-probe.exe) for end-to-end tests written in Python.

Each call runs the probe once under Wine through cmake/wine-run.sh and returns what it printed
(one JSON object per line) as Python objects:

    import probe
    frame = probe.wait(cls="OrrWindow", title="...", visible=True)
    probe.click(frame.client.left + 20, frame.client.top + 10)
    box = probe.msgbox(answer="cancel")

The probe and wine-run.sh are found through KORVANE_PROBE and KORVANE_WINE_RUN (CTest sets both
for tests registered with korvane_e2e_test); a Probe object can also be given them directly.
A probe exit code of 1 (not found, timed out, refused) raises NotFound, anything else ProbeError.
"""
import json
import os
import subprocess
import sys
from dataclasses import dataclass

# Window messages the tests name; the probe also accepts names such as "WM_USER+190" itself.
WM_CLOSE = 0x0010
WM_SYSCOMMAND = 0x0112
WM_HOTKEY = 0x0312
WM_USER = 0x0400

# Style bits the tests look at.
WS_POPUP = 0x80000000
WS_VISIBLE = 0x10000000
WS_CAPTION = 0x00C00000
WS_MINIMIZEBOX = 0x00020000
WS_EX_TOPMOST = 0x00000008
WS_EX_TOOLWINDOW = 0x00000080
WS_EX_APPWINDOW = 0x00040000
WS_EX_LAYERED = 0x00080000


class ProbeError(Exception):
    def __init__(self, code, message):
        super().__init__(f"korvane-probe exit {code}: {message}")
        self.code = code


class NotFound(ProbeError):
    pass


@dataclass(frozen=True)
class Rect:
    left: int
    top: int
    right: int
    bottom: int

    @property
    def width(self):
        return self.right - self.left

    @property
    def height(self):
        return self.bottom - self.top

    @property
    def center(self):
        return ((self.left + self.right) // 2, (self.top + self.bottom) // 2)

    def offset(self, dx, dy):
        return Rect(self.left + dx, self.top + dy, self.right + dx, self.bottom + dy)

    def inset(self, d):
        return Rect(self.left + d, self.top + d, self.right - d, self.bottom - d)

    def contains(self, x, y):
        return self.left <= x < self.right and self.top <= y < self.bottom


def _rect(values):
    return None if values is None else Rect(*values)


@dataclass(frozen=True)
class Window:
    hwnd: int
    cls: str
    title: str
    pid: int
    tid: int
    parent: int
    owner: int
    rect: Rect          # window rectangle, screen coordinates
    client: Rect        # client rectangle, screen coordinates
    region: Rect        # region box relative to the window, or None without a region
    style: int
    exstyle: int
    visible: bool
    enabled: bool
    minimized: bool
    maximized: bool
    topmost: bool
    layered: bool
    foreground: bool

    @classmethod
    def from_json(cls, d):
        return cls(hwnd=d["hwnd"], cls=d["class"], title=d["title"], pid=d["pid"], tid=d["tid"],
                   parent=d["parent"], owner=d["owner"], rect=_rect(d["rect"]),
                   client=_rect(d["client"]), region=_rect(d["region"]),
                   style=int(d["style"], 16), exstyle=int(d["exstyle"], 16),
                   visible=d["visible"], enabled=d["enabled"], minimized=d["minimized"],
                   maximized=d["maximized"], topmost=d["topmost"], layered=d["layered"],
                   foreground=d["foreground"])


@dataclass(frozen=True)
class MessageBox:
    hwnd: int
    owner: int
    pid: int
    title: str
    text: str
    buttons: tuple      # (id, text) pairs of the visible buttons
    default: int        # id of the default button, 0 when none

    @classmethod
    def from_json(cls, d):
        return cls(hwnd=d["hwnd"], owner=d["owner"], pid=d["pid"], title=d["title"],
                   text=d["text"], buttons=tuple((b["id"], b["text"]) for b in d["buttons"]),
                   default=d["default"])


_LOADER_FAULT_AT_EXIT = "Inconsistency detected by ld.so"
_QUERIES = {"list", "wait", "rect", "pixel"}


class Probe:
    def __init__(self, exe=None, wine_run=None):
        self.exe = exe or os.environ["KORVANE_PROBE"]
        self.wine_run = wine_run or os.environ["KORVANE_WINE_RUN"]

    def run(self, *args, timeout=None):
        """Runs one probe command; its JSON lines as dictionaries."""
        # The probe keeps its own time limits; this one only guards against a stuck Wine.
        limit = 60 if timeout is None else timeout + 60
        for start in (1, 2):
            done = subprocess.run([self.wine_run, self.exe, *[str(a) for a in args]],
                                  capture_output=True, timeout=limit)
            message = done.stderr.decode("utf-8", "replace").strip()
            if not (done.returncode == 127 and _LOADER_FAULT_AT_EXIT in message):
                break
            # Wine's Unix side sometimes trips glibc's loader check while the process ends, after
            # the probe has written its answer: the answer stands, but the exit code is lost. A
            # query that answered nothing is asked once more; an action is never repeated.
            print(f"probe: Wine's loader failed at exit of '{args[0]}' (start {start})",
                  file=sys.stderr)
            if done.stdout.strip():
                done.returncode = 0
                break
            if args[0] not in _QUERIES or start == 2:
                break
        if done.returncode == 1:
            raise NotFound(1, message)
        if done.returncode != 0:
            raise ProbeError(done.returncode, message)
        lines = done.stdout.decode("utf-8").splitlines()
        return [json.loads(line) for line in lines if line.startswith("{")]

    @staticmethod
    def _filter(cls, title, pid, visible):
        args = []
        if cls is not None:
            args += ["--class", cls]
        if title is not None:
            args += ["--title", title]
        if pid is not None:
            args += ["--pid", pid]
        if visible:
            args.append("--visible")
        return args

    def list(self, cls=None, title=None, pid=None, visible=False, children=False):
        args = ["list", *self._filter(cls, title, pid, visible)]
        if children:
            args.append("--children")
        return [Window.from_json(d) for d in self.run(*args)]

    def wait(self, cls=None, title=None, pid=None, visible=True, timeout=10):
        args = ["wait", *self._filter(cls, title, pid, visible), "--timeout", timeout]
        return Window.from_json(self.run(*args, timeout=timeout)[0])

    def wait_gone(self, cls=None, title=None, pid=None, timeout=10):
        self.run("wait", *self._filter(cls, title, pid, False), "--gone", "--timeout", timeout,
                 timeout=timeout)

    def rect(self, hwnd):
        return Window.from_json(self.run("rect", hwnd)[0])

    def post(self, hwnd, message, wparam=0, lparam=0):
        self.run("post", hwnd, message, wparam, lparam)

    def send(self, hwnd, message, wparam=0, lparam=0, timeout=5):
        return self.run("send", hwnd, message, wparam, lparam, "--timeout", timeout,
                        timeout=timeout)[0]["result"]

    def copydata(self, hwnd, number, text, timeout=30):
        return self.run("copydata", hwnd, number, text, "--timeout", timeout, timeout=timeout)[0]["result"]

    def move(self, x, y):
        self.run("move", x, y)

    def click(self, x, y, double=False, right=False):
        args = ["click", x, y]
        if double:
            args.append("--double")
        if right:
            args.append("--right")
        self.run(*args)

    def key(self, *chords, window=None):
        """Presses key chords ("alt+f4", "return"); with window, brings it to the front first."""
        args = ["key", *chords]
        if window is not None:
            args += ["--window", window]
        self.run(*args)

    def foreground(self, hwnd):
        self.run("foreground", hwnd)

    def msgbox(self, answer=None, pid=None, title=None, timeout=10):
        """Waits for a message box, reads it and, with answer, presses that button (ok, cancel,
        yes, no, ...) or key (enter, escape) and waits for the box to close."""
        args = ["msgbox", *self._filter(None, title, pid, False), "--timeout", timeout]
        if answer is not None:
            args += ["--answer", answer]
        # The probe waits up to the time-out for each step: the box, its buttons, the click, closing.
        return MessageBox.from_json(self.run(*args, timeout=4 * timeout + 10)[0])

    def pixel(self, x, y):
        colour = self.run("pixel", x, y)[0]["colour"]
        return tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))

    def start(self, program, *args, cwd=None, log=None):
        """Starts a Windows program under the same Wine; the caller ends it (Popen)."""
        out = open(log, "wb") if log else subprocess.DEVNULL
        try:
            return subprocess.Popen([self.wine_run, program, *[str(a) for a in args]],
                                    cwd=cwd, stdout=out, stderr=subprocess.STDOUT)
        finally:
            if log:
                out.close()


def windows_path(path):
    """A Unix path as Windows programs under Wine name it (drive Z: is the Unix root in every
    Wine prefix), for arguments that a program opens itself."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


_default = None


def default():
    """The probe named by the environment (KORVANE_PROBE, KORVANE_WINE_RUN)."""
    global _default
    if _default is None:
        _default = Probe()
    return _default


def list(**kw):  # noqa: A001 - reads as probe.list(cls="OrrWindow")
    return default().list(**kw)


def wait(**kw):
    return default().wait(**kw)


def wait_gone(**kw):
    return default().wait_gone(**kw)


def rect(hwnd):
    return default().rect(hwnd)


def post(hwnd, message, wparam=0, lparam=0):
    default().post(hwnd, message, wparam, lparam)


def send(hwnd, message, wparam=0, lparam=0, timeout=5):
    return default().send(hwnd, message, wparam, lparam, timeout)


def copydata(hwnd, number, text, timeout=30):
    return default().copydata(hwnd, number, text, timeout)


def move(x, y):
    default().move(x, y)


def click(x, y, double=False, right=False):
    default().click(x, y, double=double, right=right)


def key(*chords, window=None):
    default().key(*chords, window=window)


def foreground(hwnd):
    default().foreground(hwnd)


def msgbox(**kw):
    return default().msgbox(**kw)


def pixel(x, y):
    return default().pixel(x, y)


def start(program, *args, **kw):
    return default().start(program, *args, **kw)

