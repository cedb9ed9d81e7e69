#!/usr/bin/env python3
"""Prints the CRC-32C (Castagnoli, seed 0) of a file as 0x%08X: the local deployment's expected
font checksum is that of the test font the test servers publish."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Tests", "Reliability"))
from formats import crc32c  # noqa: E402

if __name__ == "__main__":
    with open(sys.argv[1], "rb") as f:
        print("0x%08X" % crc32c(f.read()))
