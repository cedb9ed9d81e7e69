"""The pictures for screens above 96 DPI: each picture at 1.5 and 2 times its size.

They are resampled from the 1x art (Lanczos), not drawn again at the larger size: sharper than
the launcher's own stretching at draw time and the same bytes on every run.
"""
from PIL import Image

SCALES = (("@1.5x", 15), ("@2x", 20))


def scaled_size(size, tenths):
    """A side at tenths/10 of its size, rounded half up as the launcher rounds."""
    return tuple((side * tenths + 5) // 10 for side in size)


def larger_art(pictures):
    out = {}
    for name, image in pictures.items():
        stem, dot, ext = name.rpartition(".")
        for suffix, tenths in SCALES:
            out[stem + suffix + dot + ext] = image.resize(scaled_size(image.size, tenths), Image.Resampling.LANCZOS)
    return out
