#!/usr/bin/env python3
"""Writes a sample game client folder for the demo: data files of mixed kinds (compressible
text tables, incompressible textures, empty files, names in Traditional Chinese) and the game
executable at Bin/Win32/ReleaseStatic/Tolvar.exe: the signed sample game of the Windows build when
given, else a stand-in image that cannot run (enough for the update engine's own paths).
Deterministic for a given seed."""
import argparse
import os
import random
import shutil

WORDS = ["劍", "盾", "龍", "城", "森林", "任務", "商人", "quest", "sword", "npc", "map", "level"]


def text_table(rng, rows):
    lines = []
    for i in range(rows):
        lines.append("%d,%s,%s,%d\n" % (i, rng.choice(WORDS), rng.choice(WORDS), rng.randrange(1000)))
    return "".join(lines).encode("utf-8")


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("folder")
    ap.add_argument("--files", type=int, default=300)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--exe", help="the sample game (Tolvar.exe of the Windows build) to ship")
    ap.add_argument("--overlay", action="store_true", help="change some files of an existing folder")
    args = ap.parse_args()
    rng = random.Random(args.seed)
    os.makedirs(args.folder, exist_ok=True)
    folders = ["Data/Tables", "Data/Textures", "Data/Sound", "Data/地圖", "Config"]
    for i in range(args.files):
        kind = i % 5
        sub = folders[kind]
        if kind == 0:
            name, body = "table_%03d.csv" % i, text_table(rng, rng.randrange(20, 400))
        elif kind == 1:
            name, body = "texture_%03d.dds" % i, rng.randbytes(rng.randrange(1000, 60000))
        elif kind == 2:
            name, body = "sound_%03d.ogg" % i, rng.randbytes(rng.randrange(500, 20000))
        elif kind == 3:
            name, body = "區域_%03d.map" % i, text_table(rng, rng.randrange(5, 50))
        else:
            name, body = "setting_%03d.ini" % i, (b"" if i % 25 == 4 else b"[main]\nvalue=%d\n" % i)
        path = os.path.join(args.folder, sub, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(body)
    target = os.path.join(args.folder, "Bin/Win32/ReleaseStatic/Tolvar.exe")
    os.makedirs(os.path.dirname(target), exist_ok=True)
    if args.exe:
        shutil.copyfile(args.exe, target)
    elif not args.overlay:
        with open(target, "wb") as f:
            f.write(b"MZ" + rng.randbytes(60000))


if __name__ == "__main__":
    main()
