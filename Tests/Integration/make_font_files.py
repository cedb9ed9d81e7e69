#!/usr/bin/env python3
"""Publishes the test font for the servers with korvane-publish font, the way a publisher does,
and checks that the checksum the tool prints is the one the launcher was built to expect.

Usage: make_font_files.py <korvane-publish> <font file> <served folder> <expected FontCrc32c>
Writes <served>/simhei.fnt (the launcher's resource base is the served root),
<served>/font/simhei.fnt, and <served>/font-damaged/simhei.fnt (a copy with bytes of its LZMA
stream changed, which unpacks to something else or not at all).
"""
import os
import re
import shutil
import subprocess
import sys


def main():
    publish, font, served, expected = sys.argv[1:5]
    good = os.path.join(served, "font")
    damaged = os.path.join(served, "font-damaged")
    for folder in (good, damaged):
        os.makedirs(folder, exist_ok=True)
    run = subprocess.run([publish, "font", font, good], capture_output=True, text=True)
    sys.stdout.write(run.stdout)
    sys.stderr.write(run.stderr)
    if run.returncode != 0:
        return "korvane-publish font failed"
    printed = re.search(r"^FontCrc32c = (0x[0-9A-F]{8})$", run.stdout, re.M)
    if not printed:
        return "korvane-publish font printed no FontCrc32c line"
    if printed.group(1) != expected:
        return "korvane-publish font printed %s, the launcher expects %s" % (printed.group(1), expected)
    packed = bytearray(open(os.path.join(good, "simhei.fnt"), "rb").read())
    for offset in range(len(packed) // 2, len(packed) // 2 + 64):
        packed[offset] ^= 0x5A
    with open(os.path.join(damaged, "simhei.fnt"), "wb") as f:
        f.write(packed)
    shutil.copyfile(os.path.join(good, "simhei.fnt"), os.path.join(served, "simhei.fnt"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
