"""Facts of the tests' Wine prefix, read through Wine itself: programs' output and folders."""
import os
import re
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
WINE_DEFAULTS = os.path.join(HERE, "..", "..", "scripts", "wine-defaults.sh")


def wine_output(*args):
    env = dict(os.environ, WINEDEBUG="-all")
    return subprocess.run([os.environ["KORVANE_WINE_RUN"], *args], capture_output=True, env=env,
                          timeout=120).stdout.decode("utf-8", "replace").strip()


def unix_path(windows_path):
    return subprocess.run(["bash", "-c", 'source "$1" && winepath -u "$2"', "_", WINE_DEFAULTS, windows_path],
                          capture_output=True, timeout=120).stdout.decode().strip().rstrip("/")


def application_data():
    return unix_path(wine_output("cmd", "/c", "echo", "%APPDATA%"))


def desktop():
    return unix_path(wine_output("cmd", "/c", "echo", "%USERPROFILE%\\Desktop"))


_TREE_LINE = re.compile(r"^\s*(0x[0-9a-f]+) .*?(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s+\+(-?\d+)\+(-?\d+)\s*$")


def _x(*args):
    return subprocess.run(["bash", "-c", 'source "$1" && shift && exec "$@"', "_", WINE_DEFAULTS, *args],
                          capture_output=True, timeout=60).stdout.decode("utf-8", "replace")


def shown_x_windows(size):
    """The shown top-level X windows of the test display with that (width, height), as screen
    boxes (left, top, right, bottom). Asks the X server, not a Windows program, so a busy Windows
    process cannot keep the answer waiting."""
    boxes = []
    for line in _x("xwininfo", "-root", "-children").splitlines():
        m = _TREE_LINE.match(line)
        if not m or (int(m.group(2)), int(m.group(3))) != tuple(size):
            continue
        if "IsViewable" in _x("xwininfo", "-id", m.group(1)):
            left, top = int(m.group(6)), int(m.group(7))
            boxes.append((left, top, left + size[0], top + size[1]))
    return boxes
