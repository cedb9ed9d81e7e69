#!/usr/bin/env python3
"""The small client of the download end-to-end test, and its check against a manifest.

  client_files.py make <folder> [<Tolvar.exe>]     writes the client files below <folder>; the game
                                                   is the given sample game, else a stand-in image
  client_files.py check <Startup<V>.crc> <client>   0 when every manifest entry is in <client> with
                                                   its size and CRC-32C, else 1 (prints what differs)
"""
import lzma
import os
import random
import re
import sys
import xml.etree.ElementTree as ElementTree


def portable_executable(size, seed):
    """An image the publisher treats as a PE file: "MZ", the PE offset at 0x3C, near calls."""
    rng = random.Random(seed)
    image = bytearray(size)
    image[0:2] = b"MZ"
    image[0x3C] = 0x80
    image[0x80:0x84] = b"PE\0\0"
    for at in range(0x200, size - 16, 16):
        relative = (rng.choice((0x1000, 0x2340, 0x8000)) - (at + 8)) & 0xFFFFFFFF
        image[at:at + 16] = b"\x55\x8b\xec\xe8" + relative.to_bytes(4, "little") + b"\x83\xc4\x04\x5d\xc3\x90\x90\x90"
    return bytes(image)


GAME = "Bin/Win32/ReleaseStatic/Tolvar.exe"


def client_files(game=None):
    rng = random.Random(5)
    text = "".join("第%d行：地圖資料 map=%d\n" % (i, i * 7919 % 1000) for i in range(6000)).encode()
    return {
        "Bin/Win32/ReleaseStatic/遊戲.exe": portable_executable(120000, 1),
        "Data/地圖/世界.dat": text,
        "Data/音效/背景音樂.bank": bytes(rng.getrandbits(8) for _ in range(60000)),
        "空白.txt": b"",
        "設定.ini": "[遊戲]\nlanguage=zh-TW\n".encode(),
        GAME: game if game is not None else portable_executable(40000, 2),
    }


def make(folder, game_path=None):
    game = None
    if game_path:
        with open(game_path, "rb") as source:
            game = source.read()
    for name, content in client_files(game).items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(content)


def crc32c(data):
    table = crc32c.table
    if table is None:
        table = crc32c.table = []
        for n in range(256):
            c = n
            for _ in range(8):
                c = (c >> 1) ^ 0x82F63B78 if c & 1 else c >> 1
            table.append(c)
    crc = 0xFFFFFFFF
    for byte in data:
        crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8)
    return crc ^ 0xFFFFFFFF


crc32c.table = None


def read_manifest(path):
    with open(path, "rb") as source:
        packed = source.read()
    # An Lzma86 stream is a filter byte and then the classic .lzma header and stream.
    text = lzma.decompress(packed[1:], format=lzma.FORMAT_ALONE)
    return ElementTree.fromstring(text)


def check(manifest, client):
    problems = []
    entries = read_manifest(manifest).findall("file")
    for entry in entries:
        name = entry.get("name")
        path = os.path.join(client, name)
        if not os.path.isfile(path):
            problems.append("missing: " + name)
            continue
        with open(path, "rb") as source:
            data = source.read()
        if len(data) != int(entry.get("origSize")):
            problems.append("size %d, manifest %s: %s" % (len(data), entry.get("origSize"), name))
        elif crc32c(data) != int(entry.get("origCRC32C")):
            problems.append("CRC-32C differs: " + name)
    if not entries:
        problems.append("the manifest lists no files")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) in (3, 4) and sys.argv[1] == "make":
        make(sys.argv[2], sys.argv[3] if len(sys.argv) == 4 else None)
    elif len(sys.argv) == 4 and sys.argv[1] == "check":
        sys.exit(check(sys.argv[2], sys.argv[3]))
    else:
        sys.exit(__doc__)
