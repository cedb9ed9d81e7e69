#!/usr/bin/env python3
"""Writes the files the downloader's integration tests fetch from nginx into the given folder."""
import os
import sys

BLOB_SIZE = 3 * 1024 * 1024 + 123  # several of the downloader's 1 MiB writes and a tail


def pattern(size):
    # The pattern repeats every 256 bytes; build it by whole repeats for speed.
    unit = bytes((i * 31 + 7) % 256 for i in range(256))
    data = unit * (size // 256 + 1)
    return data[:size]


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    files = {
        "version-crlf.txt": b"1.0.3\r\nxyz\r\n",
        "version-lf.txt": b"1.0.3\nxyz",
        "blob.bin": pattern(BLOB_SIZE),
        "empty.bin": b"",
    }
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
