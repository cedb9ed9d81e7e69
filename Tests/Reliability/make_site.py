#!/usr/bin/env python3
"""Makes what the hostile server serves, under SITE:
  source/<v>/                 the client folders of versions 1.0 (small) and 2.0 (a package over
                              8 MiB), in Traditional Chinese and Latin names
  Startup<v>.crc / .pkg       published by the build's korvane-publish
  ClientVersionSID.txt        default=1.0,502=2.0
  other/Startup1.0.*          version 1.0 published again from other bytes
  hostile/*                   hand-made manifests, packages and version texts (see HOSTILE)
usage: make_site.py SITE SYNC PUBLISH [EMULATOR]
"""
import os
import random
import shutil
import subprocess
import sys

from formats import crc32c, lzma86, lzma86_header, manifest_xml, repeated, stored_package
from programs import Programs

STAMP = "5"  # change when the site's content changes


def client_files(seed, big=False):
    rng = random.Random(seed)
    files = {}
    words = "龍鳳山海風雲劍氣天地玄黃宇宙洪荒日月盈昃辰宿列張寒來暑往秋收冬藏"
    for i in range(24):
        text = "".join(rng.choice(words) for _ in range(rng.randint(200, 3000)))
        files["Data/文本/對話%02d.txt" % i] = text.encode("utf-8")
    for i in range(10):
        files["Data/Maps/map%02d.bin" % i] = rng.randbytes(rng.randint(1000, 90000))
    files["Data/empty.dat"] = b""
    files["Bin/Win32/ReleaseStatic/Tolvar.exe"] = b"MZ" + bytes(rng.randint(0, 3) for _ in range(60000))
    files["Config/設定.ini"] = ("[game]\nseed=%d\n" % seed).encode("utf-8")
    if big:
        files["Data/Maps/world.bin"] = rng.randbytes(9 << 20)
    return files


def write_folder(folder, files):
    shutil.rmtree(folder, ignore_errors=True)
    for name, data in files.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as handle:
            handle.write(data)


def publish(programs, source, version, out):
    arguments = ["client", "--source", programs.host(source), "--version", version, "--out", programs.host(out)]
    result = subprocess.run(programs.command(programs.publish, arguments), capture_output=True)
    if result.returncode != 0:
        sys.exit("korvane-publish failed for %s:\n%s" % (version, result.stdout.decode() + result.stderr.decode()))


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as handle:
        handle.write(data)


def entry_bomb(source):
    """Two real names of version 1.0 (files the "damaged" state damages, so they are stale) whose
    compressed data unpacks to 256 MiB each."""
    bomb = lzma86(repeated(0, 256 << 20), dict_size=256 << 20)
    names = ["Data/Maps/map04.bin", "Data/文本/對話03.txt"]
    files = [(name, source[name]) for name in names]
    package = bomb + bomb
    entries = []
    for i, (name, data) in enumerate(files):
        entries.append({"name": name, "size": len(data), "crc": crc32c(data), "start": i * len(bomb),
                        "data_size": len(bomb), "compressed": True})
    return lzma86(manifest_xml(len(package), crc32c(package), entries)), package


def unsafe_names(source):
    """Version 1.0 plus entries that would write outside the client folder."""
    files = sorted(source.items())
    files.append(("../escaped.txt", b"written outside the client folder\n"))
    files.append(("Data/../../escaped2.txt", b"written outside the client folder\n"))
    package, entries = stored_package(files)
    return lzma86(manifest_xml(len(package), crc32c(package), entries)), package


def version_line_over_limit():
    """A line of 2600 bytes whose cut at 2047 bytes falls inside 501's version "2.0.0"."""
    head = "default=1.0,"
    pad = ""
    while len(head) + len(pad) + len("501=2.0") < 2047:
        pad += "x%d=1.0," % len(pad)
    pad = pad[: 2047 - len(head) - len("501=2.0")]
    if not pad.endswith(","):
        pad = pad[:-1] + ","
    line = head + pad + "501=2.0"
    line = line + "0" * (2047 - len(line)) + ".0,y=1.0" + "z" * 500
    return line.encode()


HOSTILE = {
    # Manifests that are not manifests.
    "zeros.crc": lambda s: bytes(4096),
    "nul.crc": lambda s: lzma86(bytes(100)),
    "junk.crc": lambda s: lzma86(b"this is not a manifest at all"),
    "rawjunk.crc": lambda s: b"<html><body>404 Not Found</body></html>\n",
    "noattrs.crc": lambda s: lzma86(b"<html><body/><file name='a'/></html>"),
    "nested.crc": lambda s: lzma86(b"<a>" * 200000),
    "declared1g.crc": lambda s: lzma86_header(1 << 30) + bytes(22),
    "bomb.crc": lambda s: lzma86([b'<manifest totalSize="0" crc32c="0">'] + list(repeated(32, 256 << 20)) +
                                 [b"</manifest>"], dict_size=1 << 20),
    # A version text over 2047 bytes and version texts a terminal must never see raw.
    "sid-long.txt": lambda s: version_line_over_limit(),
    "sid-escape.txt": lambda s: b"default=1.0\x1b[2J\x1b]0;owned\x07",
    "sid-c1.txt": lambda s: "default=1.0\u009b31m".encode("utf-8"),
    "sid-colon.txt": lambda s: b"default=C:1.0",
    "sid-question.txt": lambda s: b"default=1.0?x",
}


def make_hostile(site, source):
    folder = os.path.join(site, "hostile")
    for name, make in HOSTILE.items():
        write(os.path.join(folder, name), make(source))
    crc, pkg = entry_bomb(source)
    write(os.path.join(folder, "bomb-entries.crc"), crc)
    write(os.path.join(folder, "bomb-entries.pkg"), pkg)
    crc, pkg = unsafe_names(source)
    write(os.path.join(folder, "unsafe.crc"), crc)
    write(os.path.join(folder, "unsafe.pkg"), pkg)
    # One stored entry of 256 MiB of zeros: the server makes the package up as it sends it.
    big = [{"name": "Data/huge.bin", "size": 256 << 20, "crc": 0, "start": 0, "data_size": 256 << 20}]
    write(os.path.join(folder, "bigentry.crc"), lzma86(manifest_xml(256 << 20, 0, big)))


def main():
    site, sync, publish_tool = sys.argv[1:4]
    programs = Programs(sync, publish_tool, sys.argv[4] if len(sys.argv) > 4 else "")
    stamp_path = os.path.join(site, "stamp")
    stamp = STAMP + " " + publish_tool
    if os.path.exists(stamp_path) and open(stamp_path).read() == stamp:
        return
    shutil.rmtree(site, ignore_errors=True)
    os.makedirs(site)
    versions = {"1.0": client_files(1), "2.0": client_files(2, big=True)}
    for version, files in versions.items():
        write_folder(os.path.join(site, "source", version), files)
        publish(programs, os.path.join(site, "source", version), version, site)
    other = client_files(3)
    write_folder(os.path.join(site, "source", "other"), other)
    publish(programs, os.path.join(site, "source", "other"), "1.0", os.path.join(site, "other"))
    write(os.path.join(site, "ClientVersionSID.txt"), b"default=1.0,502=2.0")
    make_hostile(site, versions["1.0"])
    write(stamp_path, stamp.encode())


if __name__ == "__main__":
    main()
