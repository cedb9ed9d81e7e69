"""game.ico: the emblem at 16, 32, 48 and 256 pixels, each size drawn for itself.

The 256 picture is stored as PNG and the small ones as 32-bit bitmaps with an AND mask, the
layout every Windows version and the resource compiler accept.
"""
import io
import struct

from . import emblem

SIZES = (16, 32, 48, 256)


def _bitmap_entry(image):
    w, h = image.size
    pixels = image.load()
    rows = []
    for y in range(h - 1, -1, -1):
        row = bytearray()
        for x in range(w):
            r, g, b, a = pixels[x, y]
            row += bytes((b, g, r, a))
        rows.append(bytes(row))
    mask_stride = ((w + 31) // 32) * 4
    mask_rows = []
    for y in range(h - 1, -1, -1):
        bits = bytearray(mask_stride)
        for x in range(w):
            if pixels[x, y][3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask_rows.append(bytes(bits))
    xor = b"".join(rows)
    mask = b"".join(mask_rows)
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return header + xor + mask


def _png_entry(image):
    out = io.BytesIO()
    image.save(out, "PNG")
    return out.getvalue()


def picture(size):
    return emblem.emblem(size, detail=size >= 48)


def ico_bytes():
    blobs = []
    for size in SIZES:
        image = picture(size)
        blobs.append((size, _png_entry(image) if size >= 256 else _bitmap_entry(image)))
    offset = 6 + 16 * len(blobs)
    directory = struct.pack("<HHH", 0, 1, len(blobs))
    data = b""
    for size, blob in blobs:
        edge = 0 if size >= 256 else size
        directory += struct.pack("<BBBBHHII", edge, edge, 0, 0, 1, 32, len(blob), offset + len(data))
        data += blob
    return directory + data
