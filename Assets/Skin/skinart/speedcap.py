"""The speed cap dialog: its 360 x 200 background and its four buttons.

The window draws the chosen cap's text centred in the slot (110, 88)-(250, 124) between the
slower and faster buttons; the art leaves that slot dark and calm.
"""
from . import buttons, emblem, fonts, panels, paint, scenery, text
from .paint import Shapes
from .palette import GOLD, GOLD_DARK, GOLD_LIGHT, GOLD_PALE, TEAL_GLOW, hex_rgba, with_alpha

SIZE = (360, 200)
SLOT = (110, 88, 250, 124)


def background():
    w, h = SIZE
    image = scenery.sky(SIZE, 200)
    scenery.stars(image, (0, 0, w, 80), 90, seed=311, fade_to_y=80)
    scenery.vignette(image, 0.5)
    emblem.place(image, emblem.emblem(26), (34, 28), halo=(with_alpha(TEAL_GLOW, 120), 4))
    text.label(image, "下載限速", fonts.font("label", 17), GOLD_LIGHT, left=(56, 18), tracking=3,
               shadow=(hex_rgba("000000", 220), 0, 1))
    emblem.divider(image, w / 2.0, 52, 150)
    text.label(image, "所有下載合計的最高速度", fonts.font("text", 12), hex_rgba("8fb0c2"),
               center=(w / 2.0, 70), tracking=1)
    paint.paint(image, hex_rgba("02060d"), Shapes(SIZE).rounded(SLOT, 5).mask())
    paint.paint(image, with_alpha(GOLD, 170), paint.ring_mask(SIZE, SLOT, 1.0, radius=5))
    frame = paint.ring_mask(SIZE, (0, 0, w, h), 1.5, radius=5)
    paint.paint(image, paint.vgradient(SIZE, [(0.0, hex_rgba("e8c878")), (1.0, GOLD_DARK)]), frame)
    paint.paint(image, with_alpha(GOLD, 60), paint.ring_mask(SIZE, (4, 4, w - 4, h - 4), 1.0, radius=3))
    return panels.round_corners(image, 5)


def pictures():
    out = {"speedcap_bg.png": background()}
    for state in (1, 2, 3):
        out["speed_down%02d.png" % state] = buttons.plaque((40, 36), "－", state, px=18, chamfer=6)
        out["speed_up%02d.png" % state] = buttons.plaque((40, 36), "＋", state, px=18, chamfer=6)
        out["speed_ok%02d.png" % state] = buttons.plaque((90, 31), "確定", state, primary=True, px=14)
        out["speed_cancel%02d.png" % state] = buttons.plaque((90, 31), "取消", state, px=14)
    return out
