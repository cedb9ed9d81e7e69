#!/usr/bin/env python3
"""Publishes the test font for the servers with korvane-publish font, the way a publisher does,
and checks that the checksum the tool prints is the one the launcher was built to expect.

Usage: make_font_files.py <korvane-publish> <font file> <served folder> <expected FontCrc32c>
                          [<signing folder> <korvane-forge-crc command>...]
Writes <served>/simhei.fnt (the launcher's resource base is the served root),
<served>/font/simhei.fnt, and <served>/font-damaged/simhei.fnt (a copy with bytes of its LZMA
stream changed, which unpacks to something else or not at all). With the test publisher's signing
folder and the forging tool, also <served>/font-signed/ (the font sealed by the test publisher)
and <served>/font-forged/ (that seal beside another font with the same CRC-32C); the root's
simhei.fnt then gets the seal too, as the launcher under test pins the test publisher.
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
    if len(sys.argv) > 6:
        return publish_signed(publish, font, served, sys.argv[5], sys.argv[6:])
    return 0


def publish_signed(publish, font, served, signing, forge):
    signed, forged = os.path.join(served, "font-signed"), os.path.join(served, "font-forged")
    for folder in (signed, forged):
        os.makedirs(folder, exist_ok=True)
    identity = ["--sign-cert", os.path.join(signing, "publisher.crt"), "--sign-key", os.path.join(signing, "publisher.key")]
    run = subprocess.run([publish, "font", "--source", font, "--out", os.path.join(signed, "simhei.fnt")] + identity,
                         capture_output=True, text=True)
    if run.returncode != 0:
        return "korvane-publish font --sign-cert failed: " + run.stdout + run.stderr
    forged_font = os.path.join(forged, "simhei.ttf")
    shutil.copyfile(font, forged_font)
    run = subprocess.run(forge + [forged_font], capture_output=True, text=True)
    if run.returncode != 0:
        return "korvane-forge-crc failed: " + run.stdout + run.stderr
    run = subprocess.run([publish, "font", forged_font, forged], capture_output=True, text=True)
    os.remove(forged_font)
    if run.returncode != 0:
        return "korvane-publish font failed on the forged font: " + run.stdout + run.stderr
    for name in ("simhei.ttf.seal", "simhei.ttf.seal.sig"):
        shutil.copyfile(os.path.join(signed, name), os.path.join(forged, name))
        shutil.copyfile(os.path.join(signed, name), os.path.join(served, name))
    return 0


if __name__ == "__main__":
    sys.exit(main())
