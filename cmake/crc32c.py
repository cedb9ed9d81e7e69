#!/usr/bin/env python3
"""Prints the CRC-32C (Castagnoli, seed 0) of a file as 0x%08X: the local deployment's expected
font checksum is that of the test font the test servers publish."""
import sys

TABLE = []
for i in range(256):
    c = i
    for _ in range(8):
        c = (c >> 1) ^ 0x82F63B78 if c & 1 else c >> 1
    TABLE.append(c)


def crc32c(data):
    c = 0xFFFFFFFF
    for b in data:
        c = TABLE[(c ^ b) & 0xFF] ^ (c >> 8)
    return c ^ 0xFFFFFFFF


if __name__ == "__main__":
    with open(sys.argv[1], "rb") as f:
        print("0x%08X" % crc32c(f.read()))
