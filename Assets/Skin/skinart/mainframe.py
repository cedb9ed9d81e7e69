"""The main frame: its 1280 x 829 background and its five buttons."""
from . import buttons, emblem, fonts, panels, scenery, text
from .palette import GOLD, GOLD_LIGHT, GOLD_PALE, TEAL_GLOW, hex_rgba, with_alpha

SIZE = (1280, 829)
CARD = (416, 150, 1232, 743)       # the panel that holds the buttons and the page
PAGE = (474, 305, 1174, 685)       # where the layout puts the login page
TAGLINE = "踏上星夜的征途"


def background():
    w, h = SIZE
    image = scenery.sky(SIZE, 600)
    scenery.stars(image, (0, 0, w, 600), 760, seed=2024, fade_to_y=590)
    scenery.moon(image, 960, 74, 34)
    scenery.mist(image, (0, 430, w, 640), seed=5, opacity=0.22)
    scenery.mountains(image, -20, w + 20, 610, 190, seed=31, color=hex_rgba("16344e"),
                      rim=(with_alpha(TEAL_GLOW, 90), 1.5))
    scenery.mist(image, (0, 560, w, 700), seed=8, opacity=0.28)
    scenery.castle(image, 214, 652, 0.92)
    scenery.mountains(image, -20, w + 20, 706, 120, seed=47, color=hex_rgba("0b1c31"),
                      rim=(with_alpha(TEAL_GLOW, 60), 1.0))
    scenery.mist(image, (0, 700, w, h), seed=13, opacity=0.18)
    scenery.mountains(image, -20, w + 20, 812, 70, seed=59, color=hex_rgba("050b17"))
    scenery.vignette(image, 0.5)

    cx = (CARD[0]) / 2.0
    emblem.place(image, emblem.emblem(150), (cx, 150), halo=(with_alpha(TEAL_GLOW, 140), 16))
    emblem.wordmark(image, "KORVANE", (cx, 292), 54)
    text.label(image, TAGLINE, fonts.font("serif", 20), GOLD_PALE, center=(cx, 344), tracking=6,
               glow=(hex_rgba("000000", 255), 3, 1.5))
    emblem.divider(image, cx, 372, 130)

    panels.card(image, CARD)
    caption = fonts.font("title", 16)
    text.label(image, "KORVANE", caption, GOLD_LIGHT, left=(448, 194), tracking=3)
    after = 448 + text.measure("KORVANE", caption, 3) + 12
    text.label(image, "遊戲啟動器", fonts.font("text", 14), with_alpha(GOLD, 220), left=(after, 195), tracking=2)
    emblem.divider(image, 824, 236, 370)
    text.label(image, "會員登入", fonts.font("label", 18), GOLD_LIGHT, left=(476, 266), tracking=3,
               shadow=(hex_rgba("000000", 220), 0, 1))
    panels.inset(image, PAGE)
    text.label(image, "登入後將自動檢查並更新遊戲資源", fonts.font("text", 13), hex_rgba("8fb0c2"),
               center=(824, 714), tracking=1.5)
    return panels.round_corners(image, 5)


def pictures():
    out = {"bg.png": background()}
    for state in (1, 2, 3):
        out["minimize%02d.png" % state] = buttons.medallion((55, 56), "min", state)
        out["close%02d.png" % state] = buttons.medallion((55, 56), "close", state)
    for state in (1, 2):
        out["mainpage%02d.png" % state] = buttons.plaque((96, 37), "官方首頁", state, primary=True, px=15, chamfer=7)
        out["charge%02d.png" % state] = buttons.plaque((90, 31), "儲值中心", state, px=14)
        out["service%02d.png" % state] = buttons.plaque((90, 31), "客服中心", state, px=14)
    return out
