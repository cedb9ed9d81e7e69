#!/usr/bin/python3
"""Renders every picture of the skin (and game.ico) into a folder, by default this one.

    render.py [--out DIR]

Every picture is also written at 1.5 and 2 times its size ("bg@1.5x.png", "bg@2x.png") for
screens above 96 DPI. Needs Debian's python3-pil and fonts-noto-cjk. The output is the same bytes on every run:
fixed seeds, no time or text chunks in the files. Exit code 3 when a requirement is missing.
"""
import argparse
import os
import sys

sys.dont_write_bytecode = True  # keep the skin folder free of caches
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

MISSING = 3


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=HERE, help="folder for the pictures (default: beside this script)")
    args = parser.parse_args()
    try:
        import PIL  # noqa: F401
    except ImportError:
        print("render.py: Pillow is missing (Debian package python3-pil)", file=sys.stderr)
        return MISSING
    from skinart import fonts, gamewindow, icon, loading, mainframe, scaled, speedcap
    try:
        fonts.check_all()
    except fonts.MissingFont as error:
        print("render.py: %s" % error, file=sys.stderr)
        return MISSING

    os.makedirs(args.out, exist_ok=True)
    pictures = {}
    for module in (mainframe, loading, gamewindow, speedcap):
        pictures.update(module.pictures())
    pictures.update(scaled.larger_art(pictures))
    for name in sorted(pictures):
        pictures[name].save(os.path.join(args.out, name), "PNG")
    with open(os.path.join(args.out, "game.ico"), "wb") as out:
        out.write(icon.ico_bytes())
    print("render.py: %d pictures and game.ico in %s" % (len(pictures), args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
