"""Button pictures in three states: 1 normal, 2 hover, 3 pressed.

Hover lights a button up (brighter face, teal or warm glow, white glyph); pressed darkens it and
moves the glyph one pixel down, so the states read at a glance.
"""
from PIL import Image

from . import fonts, paint, text
from .paint import Shapes
from .palette import (CRIMSON, GOLD, GOLD_DARK, GOLD_DEEP, GOLD_LIGHT, GOLD_PALE, GOLD_RAMP, INK,
                      TEAL_GLOW, hex_rgba, with_alpha)

NORMAL, HOVER, PRESSED = 1, 2, 3

GLYPH = {NORMAL: GOLD_LIGHT, HOVER: hex_rgba("fffaf0"), PRESSED: hex_rgba("d8b96c")}


def _glyph_mask(size, kind, cx, cy, half, width):
    g = Shapes(size)
    if kind == "min":
        g.rounded((cx - half, cy - width / 2.0, cx + half, cy + width / 2.0), width / 2.0)
    elif kind == "close":
        g.line([(cx - half, cy - half), (cx + half, cy + half)], width)
        g.line([(cx - half, cy + half), (cx + half, cy - half)], width)
    elif kind == "max":
        box = (cx - half, cy - half, cx + half, cy + half)
        ring = paint.ring_mask(size, box, width * 0.75, radius=1.0)
        g.rect((cx - half, cy - half, cx + half, cy - half + width * 1.3))
        return paint.union(ring, g.mask())
    elif kind == "restore":
        back = (cx - half + 3, cy - half, cx + half, cy + half - 3)
        front = (cx - half, cy - half + 3, cx + half - 3, cy + half)
        behind = paint.ring_mask(size, back, width * 0.75, radius=1.0)
        cover = Shapes(size).rect(front).mask()
        ring = paint.ring_mask(size, front, width * 0.75, radius=1.0)
        g.rect((front[0], front[1], front[2], front[1] + width * 1.3))
        return paint.union(paint.union(paint.subtract(behind, cover), ring), g.mask())
    return g.mask()


def _draw_glyph(image, kind, cx, cy, half, width, state):
    mask = _glyph_mask(image.size, kind, cx, cy + (1 if state == PRESSED else 0), half, width)
    shadow = paint.shifted(mask, 0, 1)
    if state == HOVER:
        paint.paint(image, with_alpha(GOLD_PALE, 200), paint.glow(mask, 2.0, 1.4))
    paint.paint(image, with_alpha(INK, 200), shadow)
    paint.paint(image, GLYPH[state], mask)


def medallion(size, kind, state):
    """Round gold-rimmed window button (the main frame's minimise and close)."""
    w, h = size
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    cx, cy, r = w / 2.0, h / 2.0, 19.5
    hot = kind == "close" and state == HOVER
    if state == HOVER:
        halo = Shapes(size).circle(cx, cy, r + 1).mask()
        paint.paint(image, with_alpha(hex_rgba("ff6a5a") if hot else TEAL_GLOW, 210), paint.glow(halo, 3.5, 1.0))
    paint.paint(image, GOLD_DARK, Shapes(size).circle(cx, cy, r + 1.2).mask())
    rim = paint.ring_mask(size, (cx - r, cy - r, cx + r, cy + r), 2.4)
    ramp = GOLD_RAMP if state != PRESSED else [(0.0, GOLD_DEEP), (1.0, GOLD_LIGHT)]
    paint.paint(image, paint.vgradient(size, ramp), rim)
    face = Shapes(size).circle(cx, cy, r - 2.4).mask()
    faces = {
        NORMAL: [(0.0, hex_rgba("1a3d5e")), (1.0, hex_rgba("07111f"))],
        HOVER: [(0.0, hex_rgba("2c6a8c")), (1.0, hex_rgba("0c2238"))],
        PRESSED: [(0.0, hex_rgba("040a14")), (1.0, hex_rgba("12304a"))],
    }
    if hot:
        faces[HOVER] = [(0.0, hex_rgba("b33a3a")), (1.0, hex_rgba("4a0e16"))]
    paint.paint(image, paint.vgradient(size, faces[state]), face)
    inner = paint.ring_mask(size, (cx - r + 4, cy - r + 4, cx + r - 4, cy + r - 4), 1.0)
    paint.paint(image, with_alpha(GOLD_LIGHT if state != PRESSED else GOLD_DEEP, 90), inner)
    if state != PRESSED:  # a soft highlight on the upper half of the face
        sheen = Shapes(size).ellipse((cx - r + 6, cy - r + 4, cx + r - 6, cy + 2)).mask()
        paint.paint(image, (255, 255, 255, 40 if state == NORMAL else 60), paint.blur(sheen, 2.0))
    _draw_glyph(image, kind, cx, cy, 6.5, 2.6, state)
    return image


def _plaque_outline(size, inset, chamfer):
    w, h = size
    a, b = inset, chamfer + inset
    return [(a + chamfer, a), (w - b, a), (w - a, a + chamfer), (w - a, h - b), (w - b, h - a),
            (a + chamfer, h - a), (a, h - b), (a, a + chamfer)]


def plaque(size, label, state, primary=False, px=14, chamfer=6):
    """Chamfered plaque with a Traditional Chinese label (portal buttons, the boss key button)."""
    w, h = size
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    outer = Shapes(size).polygon(_plaque_outline(size, 0.5, chamfer)).mask()
    border = Shapes(size).polygon(_plaque_outline(size, 1.5, chamfer - 0.4)).mask()
    inner = Shapes(size).polygon(_plaque_outline(size, 3.0, chamfer - 1.0)).mask()
    if primary:
        faces = {
            NORMAL: [(0.0, hex_rgba("f0cf7c")), (0.5, hex_rgba("c8953e")), (1.0, hex_rgba("8a5a1a"))],
            HOVER: [(0.0, hex_rgba("fff4cc")), (0.5, hex_rgba("eec062")), (1.0, hex_rgba("b07628"))],
            PRESSED: [(0.0, hex_rgba("8a5a1a")), (1.0, hex_rgba("c8953e"))],
        }
        ink = {NORMAL: hex_rgba("2b1805"), HOVER: hex_rgba("1c0f02"), PRESSED: hex_rgba("2b1805")}
        edge = [(0.0, GOLD_PALE), (1.0, GOLD_DEEP)]
    else:
        faces = {
            NORMAL: [(0.0, hex_rgba("1c4568")), (1.0, hex_rgba("081628"))],
            HOVER: [(0.0, hex_rgba("2f7a9c")), (1.0, hex_rgba("0e2a44"))],
            PRESSED: [(0.0, hex_rgba("050c18")), (1.0, hex_rgba("143551"))],
        }
        ink = {NORMAL: GOLD_LIGHT, HOVER: hex_rgba("fffaf0"), PRESSED: hex_rgba("d8b96c")}
        edge = GOLD_RAMP
    paint.paint(image, GOLD_DARK if state != HOVER else GOLD_DEEP, outer)
    paint.paint(image, paint.vgradient(size, edge if state != PRESSED else list(reversed(edge))), border)
    paint.paint(image, paint.vgradient(size, faces[state]), inner)
    if state == HOVER and not primary:
        glow = paint.soft_light(size, (w / 2.0, h), w * 0.6, with_alpha(TEAL_GLOW, 255), 0.45, 1.6)
        paint.paint(image, glow, inner)
    if state != PRESSED:
        top = Shapes(size).rect((4, 3.2, w - 4, 4.2)).mask()
        paint.paint(image, (255, 255, 255, 70 if state == HOVER else 45), paint.intersect(top, inner))
    face = fonts.font("label", px)
    dy = 1 if state == PRESSED else 0
    centre = (w / 2.0, h / 2.0 - 0.5 + dy)
    mask = text.text_mask(size, label, face, center=centre, tracking=1.0)
    if primary:
        paint.paint(image, (255, 244, 210, 150), paint.shifted(mask, 0, 1))
    else:
        paint.paint(image, with_alpha(INK, 220), paint.shifted(mask, 0, 1))
        if state == HOVER:
            paint.paint(image, with_alpha(GOLD, 170), paint.glow(mask, 1.5, 1.2))
    paint.paint(image, ink[state], mask)
    return image


def frame_button(size, kind, state):
    """Small square button of the game frame's title bar (minimise, maximise, restore, close)."""
    w, h = size
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    box = (1, 1, w - 1, h - 1)
    if state != NORMAL:
        back = Shapes(size).rounded(box, 3.5).mask()
        fills = {
            HOVER: [(0.0, hex_rgba("2f6f92")), (1.0, hex_rgba("102a44"))],
            PRESSED: [(0.0, hex_rgba("050c18")), (1.0, hex_rgba("12304a"))],
        }
        if kind == "close":
            fills[HOVER] = [(0.0, hex_rgba("c0444a")), (1.0, with_alpha(CRIMSON, 255))]
            fills[PRESSED] = [(0.0, hex_rgba("3c0a12")), (1.0, hex_rgba("7a1a26"))]
        paint.paint(image, paint.vgradient(size, fills[state]), back)
        paint.paint(image, with_alpha(GOLD, 190), paint.ring_mask(size, box, 1.0, radius=3.5))
    _draw_glyph(image, kind, w / 2.0, h / 2.0, 5.5, 1.8, state)
    return image
