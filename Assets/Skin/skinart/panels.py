"""Framed glass panels drawn over the landscape: chamfered gold-trimmed cards, insets and corners."""

from . import paint
from .paint import Shapes
from .palette import GOLD, GOLD_DARK, GOLD_LIGHT, GOLD_RAMP, INK, hex_rgba, with_alpha


def chamfered(box, chamfer):
    x0, y0, x1, y1 = box
    c = chamfer
    return [(x0 + c, y0), (x1 - c, y0), (x1, y0 + c), (x1, y1 - c), (x1 - c, y1), (x0 + c, y1),
            (x0, y1 - c), (x0, y0 + c)]


def outline_mask(size, box, chamfer, width):
    x0, y0, x1, y1 = box
    outer = Shapes(size).polygon(chamfered(box, chamfer)).mask()
    inner = Shapes(size).polygon(chamfered((x0 + width, y0 + width, x1 - width, y1 - width),
                                           max(0.0, chamfer - width * 0.41))).mask()
    return paint.subtract(outer, inner)


def card(base, box, chamfer=14, fill_top=None, fill_bottom=None):
    """A dark translucent card with a drop shadow, a gold edge and a faint inner rule."""
    size = base.size
    x0, y0, x1, y1 = box
    body = Shapes(size).polygon(chamfered(box, chamfer)).mask()
    paint.paint(base, (0, 0, 0, 200), paint.blur(paint.shifted(body, 0, 6), 14))
    top = (box[1]) / float(size[1])
    bottom = (box[3]) / float(size[1])
    glass = paint.vgradient(size, [(top, fill_top or hex_rgba("0a1d36", 226)),
                                   (bottom, fill_bottom or hex_rgba("040b18", 238))])
    paint.paint(base, glass, body)
    paint.paint(base, GOLD_DARK, outline_mask(size, (x0 - 1, y0 - 1, x1 + 1, y1 + 1), chamfer + 0.4, 1.0))
    ramp = [(top, GOLD_LIGHT), ((top + bottom) / 2, GOLD), (bottom, hex_rgba("8a5d1e"))]
    paint.paint(base, paint.vgradient(size, ramp), outline_mask(size, box, chamfer, 1.4))
    paint.paint(base, with_alpha(GOLD, 70), outline_mask(size, (x0 + 5, y0 + 5, x1 - 5, y1 - 5), chamfer - 2, 1.0))
    for cx, cy in ((x0, y0), (x1, y0), (x0, y1), (x1, y1)):
        corner_gem(base, cx + (chamfer * 0.5 if cx == x0 else -chamfer * 0.5),
                   cy + (chamfer * 0.5 if cy == y0 else -chamfer * 0.5))


def corner_gem(base, cx, cy, r=4.0):
    gem = Shapes(base.size).polygon([(cx, cy - r), (cx + r, cy), (cx, cy + r), (cx - r, cy)]).mask()
    rim = Shapes(base.size).polygon([(cx, cy - r - 1.5), (cx + r + 1.5, cy), (cx, cy + r + 1.5),
                                     (cx - r - 1.5, cy)]).mask()
    paint.paint(base, GOLD_DARK, rim)
    paint.paint(base, paint.vgradient(base.size, GOLD_RAMP), gem)


def inset(base, box, bracket=18):
    """The dark well under an embedded page: inner shadow, thin gold rule, corner brackets."""
    size = base.size
    x0, y0, x1, y1 = box
    well = Shapes(size).rect(box).mask()
    paint.paint(base, hex_rgba("03070f"), well)
    paint.paint(base, with_alpha(GOLD, 150), paint.ring_mask(size, (x0 - 2, y0 - 2, x1 + 2, y1 + 2), 1.0, radius=0))
    brackets = Shapes(size)
    t = 2.0
    for cx, cy, sx, sy in ((x0 - 4, y0 - 4, 1, 1), (x1 + 4, y0 - 4, -1, 1), (x0 - 4, y1 + 4, 1, -1),
                           (x1 + 4, y1 + 4, -1, -1)):
        xa, xb = sorted((cx, cx + sx * bracket))
        ya, yb = sorted((cy, cy + sy * t))
        brackets.rect((xa, ya, xb, yb))
        xa, xb = sorted((cx, cx + sx * t))
        ya, yb = sorted((cy, cy + sy * bracket))
        brackets.rect((xa, ya, xb, yb))
    mask = brackets.mask()
    paint.paint(base, with_alpha(INK, 255), paint.glow(mask, 1.0, 2.0))
    paint.paint(base, paint.vgradient(size, GOLD_RAMP), mask)


def round_corners(image, radius):
    """Cuts the picture's corners to the window's rounded region (transparent pixels)."""
    keep = Shapes(image.size).rounded((0, 0, image.size[0], image.size[1]), radius).mask()
    return paint.clip_alpha(image, keep)
