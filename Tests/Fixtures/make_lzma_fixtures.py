#!/usr/bin/env python3
"""Makes LZMA streams with xz for the Lzma86 unpacker's tests.

usage: make_lzma_fixtures.py <xz> <output folder>

Writes sample.bin (text runs and x86-like code with CALL/JMP operands), sample.lzma (xz's .lzma
format: 13-byte header with unknown size, end marker) and sample.x86.raw (a raw LZMA stream over
xz's own x86 branch converter, lc=3 lp=0 pb=2, 1 MiB dictionary).
"""
import os
import random
import subprocess
import sys


def sample(rng):
    out = bytearray()
    functions = [rng.randrange(0x1000, 0x80000) for _ in range(40)]
    words = [b"launcher", b"package", b"\xe5\xae\xa2\xe6\x88\xb6\xe7\xab\xaf", b"manifest", b"crc32c"]
    while len(out) < 300_000:
        kind = rng.randrange(3)
        if kind == 0:  # code: prologue, calls and jumps to a few functions, relative operands
            for _ in range(rng.randrange(10, 60)):
                out += b"\x55\x8b\xec"
                opcode = rng.choice((0xE8, 0xE8, 0xE9))
                target = rng.choice(functions)
                rel = (target - (len(out) + 5)) & 0xFFFFFFFF
                out += bytes([opcode]) + rel.to_bytes(4, "little")
                out += b"\x83\xc4\x08\x5d\xc3"
        elif kind == 1:  # text
            for _ in range(rng.randrange(5, 40)):
                out += rng.choice(words) + b" "
            out += b"\n"
        else:  # noise with stray opcode bytes and near-looking operand bytes
            for _ in range(rng.randrange(20, 200)):
                out.append(rng.choice((0xE8, 0xE9, 0x00, 0xFF, rng.randrange(256))))
    return bytes(out)


def main():
    xz, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    data = sample(random.Random(20261214))
    with open(os.path.join(folder, "sample.bin"), "wb") as f:
        f.write(data)
    runs = {
        "sample.lzma": [xz, "--format=lzma", "-6", "-c"],
        "sample.x86.raw": [xz, "--format=raw", "--x86", "--lzma1=preset=6,lc=3,lp=0,pb=2,dict=1MiB", "-c"],
    }
    for name, command in runs.items():
        packed = subprocess.run(command, input=data, stdout=subprocess.PIPE, check=True).stdout
        with open(os.path.join(folder, name), "wb") as f:
            f.write(packed)


if __name__ == "__main__":
    main()
