"""The game frame: title bar, borders, logo and the title bar's buttons.

The host stretches top.png across the window (34 high), left.png down both sides (7 wide, the
same picture on the right, so its columns are symmetric) and bottom.png along the bottom (18 high);
so each piece only varies across its thickness.
"""
from PIL import Image

from . import buttons, emblem, fonts, paint, text
from .palette import GOLD_DEEP, GOLD_LIGHT, TEAL_GLOW, hex_rgba, with_alpha

EDGE = hex_rgba("02050b")
NAVY = hex_rgba("10243c")
NAVY_LIGHT = hex_rgba("15304e")


def strip(size, colours, vertical):
    """A picture whose rows (vertical) or columns vary through colours, one entry per pixel."""
    w, h = size
    line = Image.new("RGBA", (1, h) if vertical else (w, 1))
    line.putdata(colours)
    return line.resize(size, Image.Resampling.NEAREST)


def ramp(first, last, count):
    return [paint.mix(first, last, i / float(max(1, count - 1))) for i in range(count)]


def top():
    size = (900, 34)
    rows = [hex_rgba("2a4a6c")] + ramp(hex_rgba("12294a"), hex_rgba("07111f"), 31) + [GOLD_DEEP, EDGE]
    image = strip(size, rows, vertical=True)
    glow = paint.soft_light(size, (450, 34), 460, with_alpha(TEAL_GLOW, 255), 0.16, 1.4)
    image.alpha_composite(glow)
    image.putalpha(255)
    return image


def left():
    return strip((7, 4), [EDGE, GOLD_DEEP, NAVY, NAVY_LIGHT, NAVY, GOLD_DEEP, EDGE], vertical=False)


def bottom():
    rows = [EDGE, GOLD_DEEP] + ramp(NAVY_LIGHT, hex_rgba("07111f"), 14) + [GOLD_DEEP, EDGE]
    return strip((4, 18), rows, vertical=True)


def logo():
    size = (99, 34)
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    emblem.place(image, emblem.emblem(26), (13, 17))
    px = 14
    while px > 9 and text.measure("KORVANE", fonts.font("title", px), 1.0) > 99 - 30:
        px -= 1
    face = fonts.font("title", px)
    mask = text.text_mask(size, "KORVANE", face, left=(29, 17), tracking=1.0)
    paint.paint(image, (0, 0, 0, 230), paint.shifted(mask, 0, 1))
    paint.paint(image, paint.vgradient(size, [(0.3, hex_rgba("fff0c4")), (0.7, GOLD_LIGHT)]), mask)
    return image


def pictures():
    out = {"top.png": top(), "left.png": left(), "bottom.png": bottom(), "logo.png": logo()}
    for state in (1, 2, 3):
        out["bosskey%02d.png" % state] = buttons.plaque((60, 23), "老闆鍵", state, px=12, chamfer=4)
        for name, kind in (("mini", "min"), ("max", "max"), ("restore", "restore"), ("gameclose", "close")):
            out["%s%02d.png" % (name, state)] = buttons.frame_button((25, 24), kind, state)
    return out
