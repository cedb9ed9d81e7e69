"""The loading window: 591 x 304 background and the progress bar picture.

The window draws the bar picture's left part at (87, 175) and its status text in the box
(440, 200, 500 x 20); while the launcher updates itself the same background carries the bar at
(64, 71) and two centred texts at y 116 and 136. The art keeps those places calm and dark.
"""
from PIL import Image

from . import emblem, fonts, panels, paint, scenery, text
from .paint import Shapes
from .palette import GOLD, GOLD_DARK, GOLD_PALE, INK, TEAL_GLOW, hex_rgba, with_alpha

SIZE = (591, 304)
BAR_POS = (87, 175)
BAR_SIZE = (417, 12)   # the same margin on both sides in the normal mode


def background():
    w, h = SIZE
    image = scenery.sky(SIZE, 168)
    scenery.stars(image, (0, 0, w, 165), 230, seed=77, fade_to_y=160)
    scenery.moon(image, 118, 122, 14, seed=3)
    scenery.mountains(image, -10, w + 10, 168, 58, seed=21, color=hex_rgba("15324b"),
                      rim=(with_alpha(TEAL_GLOW, 90), 1.0))
    scenery.castle(image, 500, 166, 0.36)
    scenery.mountains(image, -10, w + 10, 172, 20, seed=44, color=hex_rgba("0a1a2e"))
    ground = paint.vgradient(SIZE, [(0.0, hex_rgba("0a1a2e", 0)), (165 / h, hex_rgba("0a1a2e", 0)),
                                    (172 / h, hex_rgba("08162a")), (1.0, INK)])
    image.alpha_composite(ground)
    scenery.vignette(image, 0.45)

    title_px = 30
    face = fonts.font("title", title_px * 2)
    word_w = text.measure("KORVANE", face, title_px * 0.12 * 2) / 2.0
    group = 44 + 10 + word_w
    left = (w - group) / 2.0
    emblem.place(image, emblem.emblem(44), (left + 22, 36), halo=(with_alpha(TEAL_GLOW, 130), 6))
    emblem.wordmark(image, "KORVANE", (left + 54 + word_w / 2.0, 38), title_px)

    x0, y0 = BAR_POS
    track = (x0 - 2, y0 - 2, x0 + BAR_SIZE[0] + 2, y0 + BAR_SIZE[1] + 2)
    paint.paint(image, hex_rgba("02060d"), Shapes(SIZE).rounded(track, 4).mask())
    paint.paint(image, with_alpha(GOLD, 170), paint.ring_mask(SIZE, track, 1.0, radius=4))
    inner_shadow = Shapes(SIZE).rect((x0, y0, x0 + BAR_SIZE[0], y0 + 3)).mask()
    paint.paint(image, (0, 0, 0, 160), paint.blur(inner_shadow, 1.0))
    panels.corner_gem(image, track[0] - 6, (track[1] + track[3]) / 2.0, 4.0)
    panels.corner_gem(image, track[2] + 6, (track[1] + track[3]) / 2.0, 4.0)

    emblem.divider(image, w / 2.0, 250, 150)
    text.label(image, "踏上星夜的征途", fonts.font("serif", 15), GOLD_PALE, center=(w / 2.0, 272), tracking=5)

    frame = paint.ring_mask(SIZE, (0, 0, w, h), 1.5, radius=5)
    paint.paint(image, paint.vgradient(SIZE, [(0.0, hex_rgba("e8c878")), (1.0, GOLD_DARK)]), frame)
    paint.paint(image, with_alpha(GOLD, 60), paint.ring_mask(SIZE, (4, 4, w - 4, h - 4), 1.0, radius=3))
    return panels.round_corners(image, 5)


def bar():
    w, h = BAR_SIZE
    image = Image.new("RGBA", BAR_SIZE, (0, 0, 0, 0))
    body = Shapes(BAR_SIZE).rounded((0, 0, w, h), h / 2.0).mask()
    # teal at the start, warming to gold as the bar fills
    paint.paint(image, paint.hgradient(BAR_SIZE, [(0.0, hex_rgba("137e86")), (0.55, hex_rgba("3cc9c0")),
                                                  (0.85, hex_rgba("c9d98a")), (1.0, hex_rgba("f2c45e"))]), body)
    shade = paint.vgradient(BAR_SIZE, [(0.0, (255, 255, 255, 120)), (0.35, (255, 255, 255, 30)),
                                       (0.6, (0, 0, 0, 0)), (1.0, (0, 0, 0, 110))])
    paint.paint(image, shade, body)
    core = Shapes(BAR_SIZE).rect((3, 4, w - 3, 5)).mask()
    paint.paint(image, (255, 255, 255, 110), core)
    return image


def pictures():
    return {"loading_bg.png": background(), "loading_bar.png": bar()}
