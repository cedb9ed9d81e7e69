"""The package formats as hand-made test data needs them: Lzma86 streams (from the standard
library's LZMA encoder), CRC-32C, and manifest XML."""
import lzma
import struct

_CRC32C_TABLE = []
for _i in range(256):
    _c = _i
    for _ in range(8):
        _c = (_c >> 1) ^ 0x82F63B78 if _c & 1 else _c >> 1
    _CRC32C_TABLE.append(_c)


def crc32c(data, crc=0):
    crc ^= 0xFFFFFFFF
    table = _CRC32C_TABLE
    for byte in data:
        crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8)
    return crc ^ 0xFFFFFFFF


def lzma86_header(size, dict_size=1 << 20, properties=0x5D, filter_byte=0):
    return bytes([filter_byte, properties]) + struct.pack("<IQ", dict_size, size)


def lzma86(pieces, dict_size=1 << 20, declared=None):
    """An Lzma86 stream of the bytes yielded by `pieces` (an iterable of bytes, or bytes).
    `declared` replaces the unpacked size in the header."""
    if isinstance(pieces, (bytes, bytearray)):
        pieces = [pieces]
    encoder = lzma.LZMACompressor(format=lzma.FORMAT_ALONE,
                                  filters=[{"id": lzma.FILTER_LZMA1, "preset": 1, "dict_size": dict_size}])
    size = 0
    out = []
    for piece in pieces:
        size += len(piece)
        out.append(encoder.compress(piece))
    out.append(encoder.flush())
    alone = b"".join(out)
    # The ".lzma" header is properties, dictionary and an unknown size; Lzma86 adds the filter
    # byte in front and needs the real size.
    return b"\x00" + alone[:5] + struct.pack("<Q", size if declared is None else declared) + alone[13:]


def repeated(byte, size, step=1 << 20):
    while size > 0:
        take = min(step, size)
        yield bytes([byte]) * take
        size -= take


def manifest_xml(total_size, package_crc, entries, root="manifest"):
    """entries: dicts with name, size, crc, start, data_size, compressed."""
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<%s totalSize="%d" crc32c="%d">' % (root, total_size, package_crc)]
    for e in entries:
        name = e["name"].replace("&", "&amp;").replace('"', "&quot;").replace("<", "&lt;")
        lines.append('  <file name="%s" origSize="%d" origCRC32C="%d" startPos="%d" dataSize="%d" bCompressed="%d"/>'
                     % (name, e["size"], e["crc"], e["start"], e["data_size"], 1 if e.get("compressed") else 0))
    lines.append("</%s>" % root)
    return ("\n".join(lines) + "\n").encode("utf-8")


def stored_package(files):
    """A package of stored entries from [(name, bytes)]: (package bytes, manifest entries)."""
    package = bytearray()
    entries = []
    for name, data in files:
        entries.append({"name": name, "size": len(data), "crc": crc32c(data), "start": len(package),
                        "data_size": len(data)})
        package += data
    return bytes(package), entries
