#!/usr/bin/env python3
"""Makes what the hostile server serves, under SITE:
  source/<v>/                 the client folders of versions 1.0 (small) and 2.0 (a package over
                              8 MiB), in Traditional Chinese and Latin names
  Startup<v>.crc / .pkg       published by the build's korvane-publish
  Startup3.0.*                version 2.0 patched inside its large file, signed by the test
                              publisher with its chunk file and index (when the build made the
                              test publisher: KORVANE_TEST_SIGNING_DIR); publisher.sha256 pins it.
                              The Windows build's site comes from its host-tools korvane-publish,
                              so it is signed too
  ClientVersionSID.txt        default=1.0,502=2.0 (and 503=3.0, sealed, with the test publisher)
  other/Startup1.0.*          version 1.0 published again from other bytes
  hostile/*                   hand-made manifests, packages and version texts (see HOSTILE)
usage: make_site.py SITE SYNC PUBLISH [EMULATOR]
"""
import os
import random
import re
import shutil
import struct
import subprocess
import sys

from formats import crc32c, lzma86, lzma86_header, manifest_xml, repeated, stored_package
from programs import Programs

STAMP = "8"  # change when the site's content changes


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


def publish(programs, source, version, out, extra=()):
    arguments = ["client", "--source", programs.host(source), "--version", version, "--out", programs.host(out)]
    arguments += list(extra)
    result = subprocess.run(programs.command(programs.publish, arguments), capture_output=True)
    if result.returncode != 0:
        sys.exit("korvane-publish failed for %s:\n%s" % (version, result.stdout.decode() + result.stderr.decode()))


def publish_signed(programs, site, files):
    """Version 3.0: 2.0 with four far-apart stretches of its large file rewritten and one small
    file changed, signed, and the version file naming it for 503, sealed; False when the build has
    no test publisher."""
    signing = os.environ.get("KORVANE_TEST_SIGNING_DIR", "")
    if not signing or not os.path.exists(os.path.join(signing, "publisher.key")):
        return False
    if programs.windows:
        return False  # a Windows korvane-publish cannot sign: the native build's rows cover it
    patched = dict(files)
    world = bytearray(files["Data/Maps/world.bin"])
    for at in (1 << 20, 3 << 20, 5 << 20, 7 << 20):
        world[at:at + 65536] = random.Random(at).randbytes(65536)
    patched["Data/Maps/world.bin"] = bytes(world)
    patched["Config/設定.ini"] = b"[game]\nseed=3\n"
    source = os.path.join(site, "source", "3.0")
    write_folder(source, patched)
    sign = ["--sign-cert", programs.host(os.path.join(signing, "publisher.crt")),
            "--sign-key", programs.host(os.path.join(signing, "publisher.key"))]
    publish(programs, source, "3.0", site, sign)
    arguments = ["versions", "--out", programs.host(site), "--default", "1.0", "--server", "502=2.0",
                 "--server", "503=3.0"] + sign
    result = subprocess.run(programs.command(programs.publish, arguments), capture_output=True)
    if result.returncode != 0:
        sys.exit("korvane-publish versions failed:\n" + result.stdout.decode() + result.stderr.decode())
    shutil.copy(os.path.join(signing, "publisher.sha256"), os.path.join(site, "publisher.sha256"))
    return True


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


def wide_dictionary(source):
    """Two damaged names of version 1.0 listed at 128 MiB each, whose data unpacks to that size and
    whose headers announce a 4 GiB dictionary (a decoder that trusts it reserves the whole size)."""
    stream = bytearray(lzma86(repeated(0, 128 << 20)))
    stream[2:6] = struct.pack("<I", 0xFFFFFFFF)
    names = ["Data/Maps/map04.bin", "Data/文本/對話03.txt"]
    entries = [{"name": name, "size": 128 << 20, "crc": 0, "start": i * len(stream), "data_size": len(stream),
                "compressed": True} for i, name in enumerate(names)]
    package = bytes(stream) * 2
    return lzma86(manifest_xml(len(package), crc32c(package), entries)), package


def missing_checksum(source):
    """Version 1.0's files as a stored package whose manifest lists one entry without origCRC32C."""
    package, entries = stored_package(sorted(source.items()))
    xml = manifest_xml(len(package), crc32c(package), entries).decode("utf-8")
    line = next(l for l in xml.splitlines() if 'name="Config/設定.ini"' in l)
    xml = xml.replace(line, re.sub(r' origCRC32C="\d+"', "", line))
    return lzma86(xml.encode("utf-8")), package


def refused_names(source):
    """Version 1.0 plus names the launcher refuses though they stay inside the client folder: a
    terminal escape, a NUL character reference, a component of 300 characters, and the staging
    file of another entry."""
    files = sorted(source.items())
    extra = ["Data/esc\x1b[2J\x1b]0;owned\x07.txt", "Data/nulNULREF.txt", "Data/" + "x" * 300,
             "Data/Maps/map01.bin.ktmp"]
    files += [(name, b"refused\n") for name in extra]
    package, entries = stored_package(files)
    xml = manifest_xml(len(package), crc32c(package), entries).replace(b"NULREF", b"&#0;")
    return lzma86(xml), package


def unsafe_names(source):
    """Version 1.0 plus entries that would write outside the client folder."""
    files = sorted(source.items())
    files.append(("../escaped.txt", b"written outside the client folder\n"))
    files.append(("Data/../../escaped2.txt", b"written outside the client folder\n"))
    package, entries = stored_package(files)
    return lzma86(manifest_xml(len(package), crc32c(package), entries)), package


def version_line_past_2047():
    """A line of about 2600 bytes whose pair for 501 lies past byte 2047."""
    pad = ",".join("x%d=1.0" % i for i in range(300))
    return ("default=1.0," + pad + ",501=2.0").encode()


HOSTILE = {
    # Manifests that are not manifests.
    "zeros.crc": lambda s: bytes(4096),
    "nul.crc": lambda s: lzma86(bytes(100)),
    "junk.crc": lambda s: lzma86(b"this is not a manifest at all"),
    "rawjunk.crc": lambda s: b"<html><body>404 Not Found</body></html>\n",
    "noattrs.crc": lambda s: lzma86(b"<html><body/><file name='a'/></html>"),
    # Manifests with a root and its attributes but no file the launcher could install.
    "otherroot.crc": lambda s: lzma86(b'<html totalSize="0" crc32c="0"><body/></html>'),
    "bare-files.crc": lambda s: lzma86(b'<manifest totalSize="0" crc32c="0"><file/><file/></manifest>'),
    "no-entries.crc": lambda s: lzma86(b'<manifest totalSize="100" crc32c="0"/>'),
    # A manifest whose own stream announces a 4 GiB dictionary.
    "wide-dict.crc": lambda s: lzma86(b"<manifest/>")[:2] + struct.pack("<I", 0xFFFFFFFF) + lzma86(b"<manifest/>")[6:],
    "nested.crc": lambda s: lzma86(b"<a>" * 200000),
    "declared1g.crc": lambda s: lzma86_header(1 << 30) + bytes(22),
    "bomb.crc": lambda s: lzma86([b'<manifest totalSize="0" crc32c="0">'] + list(repeated(32, 256 << 20)) +
                                 [b"</manifest>"], dict_size=1 << 20),
    # A version text over 2047 bytes, one with a NUL, and version texts a terminal must never see raw.
    "sid-long.txt": lambda s: version_line_past_2047(),
    "sid-nul.txt": lambda s: b"default=1.0\x00,501=2.0",
    "sid-bom.txt": lambda s: b"\xef\xbb\xbfdefault=1.0,502=2.0\r\n",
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
    for name, make in (("wide-dict-entries", wide_dictionary), ("no-checksum", missing_checksum),
                       ("refused-names", refused_names)):
        crc, pkg = make(source)
        write(os.path.join(folder, name + ".crc"), crc)
        write(os.path.join(folder, name + ".pkg"), pkg)
    crc, pkg = unsafe_names(source)
    write(os.path.join(folder, "unsafe.crc"), crc)
    write(os.path.join(folder, "unsafe.pkg"), pkg)
    # One stored entry of 256 MiB of zeros: the server makes the package up as it sends it.
    big = [{"name": "Data/huge.bin", "size": 256 << 20, "crc": 0, "start": 0, "data_size": 256 << 20}]
    write(os.path.join(folder, "bigentry.crc"), lzma86(manifest_xml(256 << 20, 0, big)))


def main():
    site, sync, publish_tool = sys.argv[1:4]
    # Only the publisher runs here: it decides whether paths are given the Windows way.
    programs = Programs(publish_tool, publish_tool, sys.argv[4] if len(sys.argv) > 4 else "")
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
    if not publish_signed(programs, site, versions["2.0"]):
        write(os.path.join(site, "ClientVersionSID.txt"), b"default=1.0,502=2.0")
    make_hostile(site, versions["1.0"])
    write(stamp_path, stamp.encode())


if __name__ == "__main__":
    main()
