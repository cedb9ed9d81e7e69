"""The night landscape behind the windows: sky, stars, moon, mist, mountain ranges and a castle."""
import math
import random

from PIL import Image

from . import paint
from .paint import Shapes
from .palette import (DUSK, HORIZON, INK, MOON, NIGHT, NIGHT_TOP, STAR, TEAL_GLOW, WINDOW_LIGHT,
                      hex_rgba, with_alpha)


def sky(size, horizon_y):
    h = size[1]
    k = horizon_y / float(h)
    return paint.vgradient(size, [(0.0, NIGHT_TOP), (0.45 * k, NIGHT), (0.85 * k, DUSK),
                                  (k, HORIZON), (1.0, HORIZON)])


def stars(base, box, count, seed, fade_to_y=None):
    """Scatters stars inside box; below fade_to_y they thin out towards the horizon."""
    rng = random.Random(seed)
    x0, y0, x1, y1 = box
    dots, bright = Shapes(base.size), Shapes(base.size)
    for _ in range(count):
        x = x0 + rng.random() * (x1 - x0)
        y = y0 + rng.random() * (y1 - y0)
        level = rng.random() ** 2.2
        if fade_to_y is not None and y > fade_to_y:
            continue
        r = 0.35 + 0.9 * level
        value = int(90 + 165 * level)
        dots.circle(x, y, r, value)
        if level > 0.82:
            bright.circle(x, y, r * 1.4, 255)
    dot_mask = dots.mask()
    paint.paint(base, with_alpha(TEAL_GLOW, 140), paint.glow(bright.mask(), 3.0, 1.6))
    paint.paint(base, STAR, dot_mask)
    # a few larger stars get a four-pointed glint
    glints = Shapes(base.size)
    for _ in range(max(1, count // 90)):
        x = x0 + rng.random() * (x1 - x0)
        y = y0 + rng.random() * (y1 - y0) * 0.8
        arm = 4.0 + rng.random() * 5.0
        glints.polygon([(x - arm, y), (x, y - 0.6), (x + arm, y), (x, y + 0.6)])
        glints.polygon([(x, y - arm), (x + 0.6, y), (x, y + arm), (x - 0.6, y)])
        glints.circle(x, y, 1.2)
    glint_mask = glints.mask()
    paint.paint(base, with_alpha(STAR, 200), paint.glow(glint_mask, 2.0, 1.2))
    paint.paint(base, STAR, glint_mask)


def moon(base, cx, cy, r, seed=7):
    size = base.size
    base.alpha_composite(paint.soft_light(size, (cx, cy), r * 6.0, with_alpha(TEAL_GLOW, 60), 1.0, 2.2))
    base.alpha_composite(paint.soft_light(size, (cx, cy), r * 2.4, with_alpha(MOON, 110), 1.0, 2.0))
    disc = Shapes(size).circle(cx, cy, r).mask()
    body = paint.radial(size, (cx - r * 0.3, cy - r * 0.35), r * 1.6,
                        [(0.0, hex_rgba("fffaf0")), (0.6, MOON), (1.0, hex_rgba("c9c2a6"))])
    paint.paint(base, body, disc)
    rng = random.Random(seed)
    maria = Shapes(size)
    for _ in range(6):
        a = rng.random() * 2 * math.pi
        d = rng.random() * r * 0.6
        mr = r * (0.12 + rng.random() * 0.2)
        maria.circle(cx + math.cos(a) * d, cy + math.sin(a) * d, mr)
    paint.paint(base, hex_rgba("9d9a8a"), paint.intersect(paint.blur(maria.mask(), r * 0.12), disc), 0.22)


def mist(base, box, seed, count=14, color=None, opacity=0.35):
    """Soft horizontal bands of haze inside box."""
    color = color or with_alpha(hex_rgba("6fb7c4"), 255)
    rng = random.Random(seed)
    x0, y0, x1, y1 = box
    shapes = Shapes(base.size, ss=1)
    for _ in range(count):
        cx = x0 + rng.random() * (x1 - x0)
        cy = y0 + rng.random() * (y1 - y0)
        rw = (x1 - x0) * (0.12 + rng.random() * 0.25)
        rh = (y1 - y0) * (0.08 + rng.random() * 0.12)
        shapes.ellipse((cx - rw, cy - rh, cx + rw, cy + rh), int(120 + rng.random() * 135))
    paint.paint(base, color, paint.blur(shapes.mask(), (y1 - y0) * 0.25), opacity)


def ridge_points(x0, x1, base_y, amplitude, seed, roughness=0.55, levels=8):
    """Mountain ridge by midpoint displacement: a list of (x, y) from x0 to x1."""
    rng = random.Random(seed)
    heights = [rng.random(), rng.random()]
    spread = 1.0
    for _ in range(levels):
        out = []
        for a, b in zip(heights, heights[1:]):
            out.append(a)
            out.append((a + b) / 2.0 + (rng.random() - 0.5) * spread)
        out.append(heights[-1])
        heights = out
        spread *= roughness
    n = len(heights) - 1
    lo, hi = min(heights), max(heights)
    span = (hi - lo) or 1.0
    return [(x0 + (x1 - x0) * i / n, base_y - amplitude * (heights[i] - lo) / span) for i in range(n + 1)]


def range_mask(size, points, bottom):
    poly = [(points[0][0], bottom)] + points + [(points[-1][0], bottom)]
    return Shapes(size).polygon(poly).mask()


def mountains(base, x0, x1, base_y, amplitude, seed, color, rim=None, bottom=None):
    """Paints one range; rim=(rgba, width) lights its crest from above."""
    bottom = bottom if bottom is not None else base.size[1]
    points = ridge_points(x0, x1, base_y, amplitude, seed)
    mask = range_mask(base.size, points, bottom)
    if rim is not None:
        lower = range_mask(base.size, [(x, y + rim[1]) for x, y in points], bottom)
        paint.paint(base, rim[0], paint.subtract(mask, lower))
    paint.paint(base, color, mask)
    return points


def castle(base, x, y, s, seed=11):
    """A castle on a crag, standing on (x, y), scaled by s; windows glow warm."""
    size = base.size
    body = Shapes(size)

    def p(u, v):
        return (x + u * s, y + v * s)

    def rect(u0, v0, u1, v1):
        body.polygon([p(u0, v0), p(u1, v0), p(u1, v1), p(u0, v1)])

    def roof(u0, u1, v, tip):
        body.polygon([p(u0, v), p((u0 + u1) / 2.0, tip), p(u1, v)])

    body.polygon([p(-150, 40), p(-120, 8), p(-84, -6), p(-60, -30), p(-30, -44), p(6, -50), p(36, -40),
                  p(66, -30), p(96, -14), p(126, 6), p(160, 40)])
    rect(-46, -92, 48, -36)                       # curtain wall
    for u in range(-46, 48, 9):                   # battlements
        rect(u, -99, u + 5, -90)
    rect(-20, -170, 22, -60)                      # keep
    roof(-27, 29, -168, -246)
    body.line([p(1, -246), p(1, -266)], 1.2 * s)
    body.polygon([p(1, -266), p(15, -261), p(1, -256)])  # pennant
    rect(-66, -134, -42, -50)                     # west tower
    roof(-71, -37, -132, -184)
    rect(40, -146, 66, -48)                       # east tower
    roof(35, 71, -144, -204)
    rect(82, -104, 97, -30)                       # watch tower
    roof(79, 100, -102, -136)
    mask = body.mask()

    shifted = paint.shifted(mask, -1, 1)
    paint.paint(base, with_alpha(TEAL_GLOW, 150), paint.subtract(mask, shifted))
    paint.paint(base, INK, shifted)

    lights = Shapes(size)
    rng = random.Random(seed)
    windows = [(-6, -150, 6, -136), (-13, -112, -5, -100), (5, -112, 13, -100), (-58, -116, -51, -106),
               (48, -128, 56, -116), (50, -92, 57, -82), (86, -88, 92, -78), (-30, -72, -24, -64),
               (20, -74, 26, -66)]
    for u0, v0, u1, v1 in windows:
        if rng.random() < 0.85:
            lights.rounded((p(u0, v0)[0], p(u0, v0)[1], p(u1, v1)[0], p(u1, v1)[1]), s * 2.0)
    light_mask = lights.mask()
    paint.paint(base, with_alpha(WINDOW_LIGHT, 200), paint.glow(light_mask, 3.0 * s + 1.0, 1.5))
    paint.paint(base, WINDOW_LIGHT, light_mask)


def vignette(base, strength=0.55):
    w, h = base.size
    edge = paint.soft_light(base.size, (w / 2.0, h / 2.0), math.hypot(w, h) * 0.62, (255, 255, 255, 255), 1.0, 0.6)
    dark = Image.new("RGBA", base.size, INK)
    alpha = edge.getchannel("A").point(lambda v: int((255 - v) * strength))
    dark.putalpha(alpha)
    base.alpha_composite(dark)
