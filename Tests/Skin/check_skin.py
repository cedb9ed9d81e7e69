#!/usr/bin/python3
"""Checks the skin that goes into the resource pack.

    check_skin.py layouts --pack DIR
        Every layout parses; every picture a layout or a window names is in the pack at the size
        the windows draw it; the pack holds nothing else.
    check_skin.py render --skin DIR --work DIR
        Renders the art again from its sources and compares it with the committed files (same
        sizes; pixels equal up to rasteriser noise). Exits 77 (skipped) when Pillow or the fonts are missing.
"""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

SKIP = 77

# Pictures the windows load by name besides those their layouts list, at the sizes they rely on:
# the loading bar is drawn from x 87 (normal) and x 64 (update) inside the 591 pixel window, the
# update mode's own background covers the window, the game frame's metrics come from its top,
# left and bottom pictures.
WINDOW_PICTURES = {
    "loading_bar.png": None,
    "loading_update_bg.png": (591, 304),
    "logo.png": (99, 34),
    "top.png": (900, 34),
    "left.png": (7, 4),
    "bottom.png": (4, 18),
}
# The loading window's offers, drawn in three states at 64 x 24.
WINDOW_PICTURES.update({"%s%02d.png" % (name, state): (64, 24)
                        for name in ("retry", "back", "pause", "resume", "offline") for state in (1, 2, 3)})
LAYOUTS = ("SplashScreen.xml", "MainFrame.xml", "GameWindow.xml", "SpeedCap.xml")
# Every picture also comes at 1.5 and 2 times its size for screens above 96 DPI, rounded half up.
LARGER_ART = (("@1.5x", 15), ("@2x", 20))


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise ValueError("%s is not a PNG file" % path)
    return struct.unpack(">II", head[16:24])


def attr(element, name, default=""):
    for key, value in element.attrib.items():
        if key.lower() == name.lower():
            return value
    return default


def check_layouts(pack):
    faults = []
    expected = {"game.ico"} | set(LAYOUTS)

    def need_one(name, size, where):
        expected.add(name)
        path = os.path.join(pack, name)
        if not os.path.exists(path):
            faults.append("%s: %s is not in the pack" % (where, name))
        elif size is not None and png_size(path) != size:
            faults.append("%s: %s is %dx%d, the window draws it at %dx%d" % ((where, name) + png_size(path) + size))

    def need(name, size, where):
        need_one(name, size, where)
        path = os.path.join(pack, name)
        if size is None and os.path.exists(path):
            size = png_size(path)
        stem, dot, ext = name.rpartition(".")
        for suffix, tenths in LARGER_ART:
            larger = None if size is None else tuple((side * tenths + 5) // 10 for side in size)
            need_one(stem + suffix + dot + ext, larger, where)

    for layout in LAYOUTS:
        try:
            root = ElementTree.parse(os.path.join(pack, layout)).getroot()
        except (OSError, ElementTree.ParseError) as error:
            faults.append("%s: %s" % (layout, error))
            continue
        window = root[0]
        for element in window:
            kind = element.tag.lower()
            if kind == "image":
                need(attr(element, "Path"), (int(attr(element, "Width")), int(attr(element, "Height"))), layout)
            elif kind == "button":
                size = (int(attr(element, "Width")), int(attr(element, "Height")))
                for state in ("Normal", "Hover", "Click"):
                    need(attr(element, state), size, "%s button %s" % (layout, attr(element, "ID")))
    for name, size in WINDOW_PICTURES.items():
        need(name, size, "window")
    bar = os.path.join(pack, "loading_bar.png")
    if os.path.exists(bar) and png_size(bar)[0] > 591 - 87:
        faults.append("loading_bar.png is wider than the loading window from x 87")
    extra = sorted(set(os.listdir(pack)) - expected)
    if extra:
        faults.append("the pack holds files no window uses: %s" % ", ".join(extra))
    return faults


def check_render(skin, work):
    render = os.path.join(skin, "render.py")
    if os.path.isdir(work):
        shutil.rmtree(work)
    result = subprocess.run([sys.executable, render, "--out", work], capture_output=True, text=True)
    if result.returncode == 3:
        print("SKIPPED: cannot render the skin here: %s" % result.stderr.strip())
        return None
    if result.returncode != 0:
        return ["render.py failed:\n" + result.stdout + result.stderr]
    faults = []
    rendered = sorted(os.listdir(work))
    committed = sorted(n for n in os.listdir(skin) if n.endswith(".png") or n == "game.ico")
    for name in sorted(set(committed) - set(rendered)):
        faults.append("%s is committed but no source draws it" % name)
    for name in rendered:
        path = os.path.join(skin, name)
        if not os.path.exists(path):
            faults.append("%s is drawn but not committed" % name)
            continue
        if not same_picture(path, os.path.join(work, name)):
            faults.append("%s differs from what its sources draw (run Assets/Skin/render.py)" % name)
    return faults


def same_picture(committed, rendered):
    """Same sizes and, pixel by pixel, the same picture up to the small differences that a newer
    font rasteriser or zlib in Debian's archive can bring; a changed source moves far more."""
    from PIL import Image, ImageChops, ImageStat
    with open(committed, "rb") as a, open(rendered, "rb") as b:
        if a.read() == b.read():
            return True
    with Image.open(committed) as a, Image.open(rendered) as b:
        frames_a = sorted(a.info.get("sizes", {a.size}))
        frames_b = sorted(b.info.get("sizes", {b.size}))
        if frames_a != frames_b:
            return False
        pa, pb = a.convert("RGBA"), b.convert("RGBA")
        if pa.size != pb.size:
            return False
        difference = ImageChops.difference(pa, pb)
        # Mean difference per channel under one level, and no channel off by more than 2 % of
        # the pixels by more than 48 levels.
        if max(ImageStat.Stat(difference).mean) >= 1.0:
            return False
        far = sum(1 for value in difference.convert("L").getdata() if value > 48)
        return far <= pa.size[0] * pa.size[1] * 0.02


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=("layouts", "render"))
    parser.add_argument("--pack")
    parser.add_argument("--skin")
    parser.add_argument("--work")
    args = parser.parse_args()
    faults = check_layouts(args.pack) if args.mode == "layouts" else check_render(args.skin, args.work)
    if faults is None:
        return SKIP
    for fault in faults:
        print("FAULT: " + fault)
    print("%d passed, %d failed" % (0 if faults else 1, 1 if faults else 0))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
