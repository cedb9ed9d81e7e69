"""Screenshots of the test display and checks that something was really drawn.

    import screens
    shot = screens.capture("main_frame.png")                 # whole screen, into the folder below
    screens.capture("main_frame_only.png", box=frame.rect)   # cropped to a window's rectangle
    assert screens.drawn(shot, text_box)                     # the box is not all one colour

Screenshots go to KORVANE_SCREENSHOTS (CTest sets it to <build>/screenshots, which CI keeps as
artifacts), or to build/windows/screenshots of this checkout. The display is the one the Wine
programs use (scripts/wine-defaults.sh). Boxes are (left, top, right, bottom) in screen pixels:
tuples or probe.Rect. Uses ImageMagick's import and convert; no Python packages.

From the shell:
    python3 screens.py capture NAME [--box L,T,R,B]
    python3 screens.py drawn FILE L,T,R,B [--background '#rrggbb'] [--min-fraction F]
"""
import argparse
import json
import os
import subprocess
import sys
from collections import Counter

_ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
_WINE_DEFAULTS = os.path.join(_ROOT, "scripts", "wine-defaults.sh")


def screenshot_dir():
    folder = os.environ.get("KORVANE_SCREENSHOTS") or os.path.join(_ROOT, "build", "windows", "screenshots")
    os.makedirs(folder, exist_ok=True)
    return folder


def _box(box):
    if hasattr(box, "left"):
        return (box.left, box.top, box.right, box.bottom)
    left, top, right, bottom = box
    return (int(left), int(top), int(right), int(bottom))


def _crop_args(box):
    left, top, right, bottom = _box(box)
    if right <= left or bottom <= top:
        raise ValueError(f"empty box {box}")
    return ["-crop", f"{right - left}x{bottom - top}+{left}+{top}", "+repage"]


def capture(name, box=None):
    """Takes the test display's whole screen (import -window root), cropped to box when given.
    A bare name goes into the screenshot folder; returns the file's path."""
    path = name if os.path.dirname(name) else os.path.join(screenshot_dir(), name)
    if not os.path.splitext(path)[1]:
        path += ".png"
    # The display is whatever wine-defaults.sh chooses for the Wine programs.
    subprocess.run(["bash", "-c", 'source "$1" && exec import -window root "$2"', "_", _WINE_DEFAULTS, path],
                   check=True, timeout=60)
    if box is not None:
        subprocess.run(["convert", path, *_crop_args(box), path], check=True, timeout=60)
    return path


class Pixels:
    """The RGB pixels of a picture file, or of a box of it."""

    def __init__(self, path, box=None, ppm=None):
        if ppm is None:
            crop = _crop_args(box) if box is not None else []
            ppm = subprocess.run(["convert", path, *crop, "-depth", "8", "ppm:-"],
                                 check=True, capture_output=True, timeout=60).stdout
        # Binary PPM as ImageMagick writes it: "P6\n<width> <height>\n255\n", then the rows.
        magic, size, depth, rows = ppm.split(b"\n", 3)
        if magic != b"P6" or depth != b"255":
            raise ValueError(f"unexpected picture header from ImageMagick for {path or 'the screen'}")
        self.width, self.height = (int(v) for v in size.split())
        self.data = rows[:3 * self.width * self.height]

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])

    def colours(self):
        """How often each colour occurs."""
        d = self.data
        return Counter(d[i:i + 3] for i in range(0, len(d), 3))

    def differing(self, background, tolerance=24):
        """How many pixels differ from background by more than tolerance in some channel."""
        count = 0
        d, (r, g, b) = self.data, background
        for i in range(0, len(d), 3):
            if abs(d[i] - r) > tolerance or abs(d[i + 1] - g) > tolerance or abs(d[i + 2] - b) > tolerance:
                count += 1
        return count


def grab(box):
    """The screen's pixels in box, read from the display with no picture file in between: quick
    enough to watch a drawing change on a loaded machine."""
    ppm = subprocess.run(["bash", "-c", 'source "$1" && shift && exec import -window root "$@" -depth 8 ppm:-', "_",
                          _WINE_DEFAULTS, *_crop_args(box)], check=True, capture_output=True, timeout=60).stdout
    return Pixels(None, ppm=ppm)


def parse_colour(text):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def box_stats(path, box, background=None, tolerance=24):
    """What is in a box: its pixel count, distinct colours, the background (given, or the most
    common colour) and the share of pixels that differ from it."""
    pixels = Pixels(path, box)
    colours = pixels.colours()
    if background is None:
        background = tuple(colours.most_common(1)[0][0])
    total = pixels.width * pixels.height
    differing = pixels.differing(background, tolerance)
    return {"pixels": total, "colours": len(colours), "background": "#%02x%02x%02x" % tuple(background),
            "differing": differing, "fraction": differing / total if total else 0.0}


def drawn(path, box, background=None, min_fraction=0.005, tolerance=24):
    """True when at least min_fraction of the box's pixels differ from the background (given, or
    the box's most common colour): something was drawn there, not one flat colour."""
    return box_stats(path, box, background, tolerance)["fraction"] >= min_fraction


def _main(argv):
    parser = argparse.ArgumentParser(description="Screenshots of the test display")
    commands = parser.add_subparsers(dest="command", required=True)
    take = commands.add_parser("capture")
    take.add_argument("name")
    take.add_argument("--box")
    check = commands.add_parser("drawn")
    check.add_argument("file")
    check.add_argument("box")
    check.add_argument("--background")
    check.add_argument("--min-fraction", type=float, default=0.005)
    args = parser.parse_args(argv)
    if args.command == "capture":
        box = [int(v) for v in args.box.split(",")] if args.box else None
        print(capture(args.name, box))
        return 0
    box = [int(v) for v in args.box.split(",")]
    background = parse_colour(args.background) if args.background else None
    stats = box_stats(args.file, box, background)
    print(json.dumps(stats))
    return 0 if stats["fraction"] >= args.min_fraction else 1


if __name__ == "__main__":
    sys.exit(_main(sys.argv[1:]))
