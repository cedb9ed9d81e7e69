"""The Korvane emblem (a compass star in a gold ring) and the gold wordmark."""
import math

from PIL import Image, ImageFilter

from . import fonts, paint, text
from .paint import Shapes
from .palette import (GOLD, GOLD_DARK, GOLD_DEEP, GOLD_LIGHT, GOLD_PALE, GOLD_RAMP, INK, TEAL,
                      TEAL_GLOW, hex_rgba, with_alpha)


def _star_points(cx, cy, length, half_width, angle):
    """Tip, left and right base corners of one star point pointing at angle (radians)."""
    dx, dy = math.cos(angle), math.sin(angle)
    tip = (cx + dx * length, cy + dy * length)
    side = (-dy * half_width, dx * half_width)
    mid = (cx + dx * half_width * 1.2, cy + dy * half_width * 1.2)
    return tip, (mid[0] + side[0], mid[1] + side[1]), (mid[0] - side[0], mid[1] - side[1])


def emblem(size, detail=True):
    """RGBA picture of the emblem, size x size, on transparency."""
    dim = (size, size)
    c = size / 2.0
    image = Image.new("RGBA", dim, (0, 0, 0, 0))
    tiny = size <= 16  # the smallest icon: thin ring, bold star, no jewel
    ring_r = size * (0.40 if detail else 0.44 if tiny else 0.42)
    ring_t = 1.0 if tiny else max(1.2, size * (0.055 if detail else 0.09))

    disc = Shapes(dim).circle(c, c, ring_r).mask()
    ground = paint.radial(dim, (c, c), ring_r, [(0.0, hex_rgba("1d5670")), (0.55, hex_rgba("0c2440")),
                                                 (1.0, hex_rgba("050d1c"))])
    outline = Shapes(dim).circle(c, c, ring_r + max(1.0, size * 0.02)).mask()
    paint.paint(image, GOLD_DARK, outline)
    paint.paint(image, ground, disc)

    gold = paint.vgradient(dim, GOLD_RAMP)
    ring = paint.ring_mask(dim, (c - ring_r, c - ring_r, c + ring_r, c + ring_r), ring_t)
    paint.paint(image, gold, ring)
    if detail:
        inner_r = ring_r - ring_t - size * 0.035
        inner = paint.ring_mask(dim, (c - inner_r, c - inner_r, c + inner_r, c + inner_r), max(1.0, size * 0.012))
        paint.paint(image, with_alpha(GOLD_LIGHT, 170), inner)

    # the compass star: four long points reaching past the ring, four short diagonals
    light, dark, rim = Shapes(dim), Shapes(dim), Shapes(dim)
    points = [(i * math.pi / 2 - math.pi / 2, size * 0.49, size * (0.13 if tiny else 0.085)) for i in range(4)]
    if detail:
        points += [(i * math.pi / 2 - math.pi / 4, size * 0.27, size * 0.06) for i in range(4)]
    for angle, length, half in points:
        tip, left, right = _star_points(c, c, length, half, angle)
        light.polygon([(c, c), tip, left])
        dark.polygon([(c, c), tip, right])
        grow = max(0.8, size * 0.012)
        tip2, left2, right2 = _star_points(c, c, length + grow, half + grow, angle)
        rim.polygon([(c, c), tip2, left2, right2])
    star = paint.union(light.mask(), dark.mask())
    paint.paint(image, with_alpha(TEAL_GLOW, 150), paint.glow(star, max(1.0, size * 0.03), 1.0))
    paint.paint(image, GOLD_DARK, rim.mask())
    paint.paint(image, GOLD_PALE, light.mask())
    paint.paint(image, GOLD_DEEP, dark.mask())
    paint.paint(image, with_alpha(GOLD, 150), dark.mask())

    if tiny:
        return image
    jewel_r = size * 0.06
    paint.paint(image, GOLD_DARK, Shapes(dim).circle(c, c, jewel_r * 1.35).mask())
    paint.paint(image, paint.radial(dim, (c - jewel_r * 0.3, c - jewel_r * 0.3), jewel_r * 1.4,
                                    [(0.0, hex_rgba("e8fffb")), (0.4, TEAL_GLOW), (1.0, hex_rgba("0f5a62"))]),
                Shapes(dim).circle(c, c, jewel_r).mask())
    return image


def place(base, picture, center, halo=None):
    """Pastes a picture centred on center; halo=(rgba, radius) adds a soft glow behind it."""
    x = int(round(center[0] - picture.width / 2.0))
    y = int(round(center[1] - picture.height / 2.0))
    if halo is not None:
        alpha = Image.new("L", base.size, 0)
        alpha.paste(picture.getchannel("A"), (x, y))
        paint.paint(base, halo[0], paint.glow(alpha, halo[1], 1.0))
    base.alpha_composite(picture, dest=(x, y))


def wordmark(base, word, center, px, tracking=0.12, glow_color=None):
    """The game's name in gold capitals with a dark edge, centred on center."""
    ss = 2
    face = fonts.font("title", px * ss)
    mask = text.text_mask(base.size, word, face, center=center, tracking=px * tracking, supersample=ss)
    edge = mask.filter(ImageFilter.MaxFilter(3))
    top = center[1] - px * 0.45
    ramp = [(0.0, GOLD_PALE), (0.45, GOLD_LIGHT), (0.75, GOLD), (1.0, GOLD_DEEP)]
    h = base.size[1]
    stops = [(max(0.0, top / h), ramp[0][1])] + [(min(1.0, (top + px * 0.8 * p) / h), col) for p, col in ramp[1:]]
    fill = paint.vgradient(base.size, stops)
    paint.paint(base, glow_color or with_alpha(TEAL, 150), paint.glow(edge, px * 0.22, 1.2))
    paint.paint(base, INK, paint.glow(edge, 1.5, 2.0))
    paint.paint(base, GOLD_DARK, edge)
    paint.paint(base, fill, mask)
    return mask


def divider(base, cx, y, half_width, color=GOLD):
    """A thin gold rule fading at both ends with a diamond in the middle."""
    w = base.size[0]
    rule = Shapes(base.size).rect((cx - half_width, y, cx + half_width, y + 1)).mask()
    fade = paint.hgradient(base.size, [(max(0.0, (cx - half_width) / w), with_alpha(color, 0)),
                                       (cx / w, with_alpha(color, 230)),
                                       (min(1.0, (cx + half_width) / w), with_alpha(color, 0))])
    paint.paint(base, fade, rule)
    d = 4.0
    gem = Shapes(base.size).polygon([(cx, y + 0.5 - d), (cx + d, y + 0.5), (cx, y + 0.5 + d), (cx - d, y + 0.5)]).mask()
    paint.paint(base, GOLD_DARK, gem.filter(ImageFilter.MaxFilter(3)))
    paint.paint(base, GOLD_LIGHT, gem)
