"""The skin's colours: a night-blue and teal ground with gold trim."""
from .paint import hex_rgba

NIGHT_TOP = hex_rgba("03060f")
NIGHT = hex_rgba("081634")
DUSK = hex_rgba("0e3350")
HORIZON = hex_rgba("17566a")
INK = hex_rgba("040a16")          # silhouettes and the darkest panels
PANEL_TOP = hex_rgba("0b1c34")
PANEL_BOTTOM = hex_rgba("050d1c")

GOLD_PALE = hex_rgba("fff0c4")
GOLD_LIGHT = hex_rgba("f3d58a")
GOLD = hex_rgba("d9ad55")
GOLD_DEEP = hex_rgba("9d6b22")
GOLD_DARK = hex_rgba("4a300b")

TEAL = hex_rgba("2fb7b4")
TEAL_GLOW = hex_rgba("5fe6dc")
STAR = hex_rgba("eef5ff")
MOON = hex_rgba("f6efd6")
WINDOW_LIGHT = hex_rgba("ffc35a")
CRIMSON = hex_rgba("9b2230")

GOLD_RAMP = [(0.0, GOLD_PALE), (0.35, GOLD_LIGHT), (0.7, GOLD), (1.0, GOLD_DEEP)]


def with_alpha(color, alpha):
    return (color[0], color[1], color[2], alpha)
