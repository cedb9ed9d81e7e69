"""The loading window: its two backgrounds (591 x 304), the progress bar and the offers.

Download mode: the window draws the bar picture's left part at (87, 175), its status text in the
box (440, 200, 500 x 20) and a second line (speed, time left, bytes, or a failure's reason) at
(87, 200); the offers (retry, back, pause, continue; 64 x 24) sit at (440, 228) and (512, 228),
and the offer to play offline left of them at (368, 228).
Update mode (the launcher fetches its own update) has a picture of its own: a framed track for
the bar at (64, 71) and a dark band for the two texts centred at y 116 and 136, over the castle
landscape.
"""
from PIL import Image

from . import buttons, emblem, fonts, panels, paint, scenery, text
from .paint import Shapes
from .palette import GOLD, GOLD_DARK, GOLD_PALE, INK, TEAL_GLOW, hex_rgba, with_alpha

SIZE = (591, 304)
BAR_POS = (87, 175)
BAR_SIZE = (417, 12)   # the same margin on both sides in the normal mode
UPDATE_BAR_POS = (64, 71)
UPDATE_TEXT_TOP, UPDATE_TEXT_BOTTOM = 116, 156  # two lines of 20 pixels
OFFER_SIZE = (64, 24)
OFFERS = (("retry", "重試"), ("back", "返回"), ("pause", "暫停"), ("resume", "繼續"), ("offline", "離線開始"))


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

    _track(image, BAR_POS)

    emblem.divider(image, w / 2.0, 250, 150)
    text.label(image, "踏上星夜的征途", fonts.font("serif", 15), GOLD_PALE, center=(w / 2.0, 272), tracking=5)

    frame = paint.ring_mask(SIZE, (0, 0, w, h), 1.5, radius=5)
    paint.paint(image, paint.vgradient(SIZE, [(0.0, hex_rgba("e8c878")), (1.0, GOLD_DARK)]), frame)
    paint.paint(image, with_alpha(GOLD, 60), paint.ring_mask(SIZE, (4, 4, w - 4, h - 4), 1.0, radius=3))
    return panels.round_corners(image, 5)


def _track(image, pos):
    """The bar's dark, gold-ringed slot with a gem at each end."""
    x0, y0 = pos
    track = (x0 - 2, y0 - 2, x0 + BAR_SIZE[0] + 2, y0 + BAR_SIZE[1] + 2)
    paint.paint(image, hex_rgba("02060d"), Shapes(SIZE).rounded(track, 4).mask())
    paint.paint(image, with_alpha(GOLD, 170), paint.ring_mask(SIZE, track, 1.0, radius=4))
    inner_shadow = Shapes(SIZE).rect((x0, y0, x0 + BAR_SIZE[0], y0 + 3)).mask()
    paint.paint(image, (0, 0, 0, 160), paint.blur(inner_shadow, 1.0))
    panels.corner_gem(image, track[0] - 6, (track[1] + track[3]) / 2.0, 4.0)
    panels.corner_gem(image, track[2] + 6, (track[1] + track[3]) / 2.0, 4.0)
    return track


def update_background():
    """The update mode: night sky over the castle, the track high up, the texts on a dark band."""
    w, h = SIZE
    image = scenery.sky(SIZE, 250)
    scenery.stars(image, (0, 0, w, 240), 260, seed=91, fade_to_y=235)
    scenery.moon(image, 520, 200, 11, seed=5)
    scenery.mountains(image, -10, w + 10, 258, 46, seed=33, color=hex_rgba("15324b"),
                      rim=(with_alpha(TEAL_GLOW, 90), 1.0))
    scenery.castle(image, 96, 262, 0.30)
    scenery.mountains(image, -10, w + 10, 266, 16, seed=58, color=hex_rgba("0a1a2e"))
    ground = paint.vgradient(SIZE, [(0.0, hex_rgba("0a1a2e", 0)), (258 / h, hex_rgba("0a1a2e", 0)),
                                    (266 / h, hex_rgba("08162a")), (1.0, INK)])
    image.alpha_composite(ground)
    scenery.vignette(image, 0.4)

    # The heading above the track: the emblem and the name, small, over calm sky.
    title_px = 18
    face = fonts.font("title", title_px * 2)
    word_w = text.measure("KORVANE", face, title_px * 0.12 * 2) / 2.0
    group = 26 + 8 + word_w
    left = (w - group) / 2.0
    emblem.place(image, emblem.emblem(26), (left + 13, 32), halo=(with_alpha(TEAL_GLOW, 110), 4))
    emblem.wordmark(image, "KORVANE", (left + 34 + word_w / 2.0, 33), title_px)

    # A framed panel holds the track and the texts; the texts' band is its darkest part.
    panel = (34, 56, w - 34, 170)
    panels.card(image, panel, chamfer=12)
    track = _track(image, UPDATE_BAR_POS)
    band = (track[0], UPDATE_TEXT_TOP - 4, w - 64, UPDATE_TEXT_BOTTOM + 4)
    paint.paint(image, hex_rgba("02060d", 170), Shapes(SIZE).rounded(band, 4).mask())
    emblem.divider(image, w / 2.0, UPDATE_TEXT_TOP - 12, 170)
    # The right end of the track is shorter than the left margin: a small emblem evens it out.
    emblem.place(image, emblem.emblem(20, detail=False), (track[2] + 30, (track[1] + track[3]) / 2.0))

    text.label(image, "踏上星夜的征途", fonts.font("serif", 13), GOLD_PALE, center=(w / 2.0, 284), tracking=4)

    frame = paint.ring_mask(SIZE, (0, 0, w, h), 1.5, radius=5)
    paint.paint(image, paint.vgradient(SIZE, [(0.0, hex_rgba("e8c878")), (1.0, GOLD_DARK)]), frame)
    paint.paint(image, with_alpha(GOLD, 60), paint.ring_mask(SIZE, (4, 4, w - 4, h - 4), 1.0, radius=3))
    return panels.round_corners(image, 5)


def offers():
    """The loading window's offers as plaques in three states (01 normal, 02 hover, 03 pressed)."""
    out = {}
    for name, label in OFFERS:
        for state in (buttons.NORMAL, buttons.HOVER, buttons.PRESSED):
            # Four characters take a smaller size to keep the plaque's margins.
            out["%s%02d.png" % (name, state)] = buttons.plaque(OFFER_SIZE, label, state,
                                                               primary=name in ("retry", "resume", "offline"),
                                                               px=13 if len(label) <= 2 else 11, chamfer=5)
    return out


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
    out = {"loading_bg.png": background(), "loading_bar.png": bar(), "loading_update_bg.png": update_background()}
    out.update(offers())
    return out
