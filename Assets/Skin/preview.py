#!/usr/bin/python3
"""Composes the skin as the windows show it, to judge the art together (not packed, not shipped).

    preview.py --out DIR [--skin DIR]

Reads the three layouts of the skin folder and places their pictures and buttons the way the
launcher does (right-anchored buttons from the window's right edge, the click picture shifted by
its offset), then writes: mainframe.png (buttons at rest), mainframe-states.png (hover and
pressed), buttons.png (every button in its three states, doubled), loading.png (a download at
half of its bytes), loading-update.png (the launcher's own update), gameframe.png (the game
frame at 1380 x 820) and gameframe-corner.png (its top right, tripled).
"""
import argparse
import math
import os
import sys
import xml.etree.ElementTree as ElementTree

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from PIL import Image, ImageDraw  # noqa: E402

from skinart import fonts  # noqa: E402

DESKTOP = (58, 74, 92, 255)


def attr(element, name, default=""):
    for key, value in element.attrib.items():
        if key.lower() == name.lower():
            return value
    return default


def load_layout(skin, name):
    path = os.path.join(skin, name + ".xml")
    if not os.path.exists(path):
        path = os.path.join(skin, name + ".xml.in")
    window = ElementTree.parse(path).getroot()[0]
    return window


def picture(skin, name):
    return Image.open(os.path.join(skin, name)).convert("RGBA") if name else None


def window_canvas(window):
    return Image.new("RGBA", (int(attr(window, "WidthDesiredOnScreen")), int(attr(window, "HeightDesiredOnScreen"))),
                     (0, 0, 0, 0))


def draw_images(canvas, skin, window):
    for image in window.iter():
        if image.tag.lower() == "image":
            canvas.alpha_composite(picture(skin, attr(image, "Path")),
                                   dest=(int(attr(image, "PosX", "0")), int(attr(image, "PosY", "0"))))


def draw_buttons(canvas, skin, window, states=None, hidden=()):
    """states maps a button ID to 0 normal, 1 hover or 2 pressed."""
    states = states or {}
    for button in window.iter():
        if button.tag.lower() != "button" or attr(button, "ID") in hidden:
            continue
        x, y = int(attr(button, "PosX", "0")), int(attr(button, "PosY", "0"))
        if attr(button, "TopRight", "0")[:1] == "1":
            x = canvas.width - x
        state = states.get(attr(button, "ID"), 0)
        name = [attr(button, "Normal"), attr(button, "Hover") or attr(button, "Normal"),
                attr(button, "Click") or attr(button, "Normal")][state]
        offset = [0, int(attr(button, "OffsetHover", "0")), int(attr(button, "OffsetClick", "0"))][state]
        canvas.alpha_composite(picture(skin, name), dest=(x + offset, y + offset))


def on_desktop(window_image, margin=40):
    w, h = window_image.size
    desk = Image.new("RGBA", (w + 2 * margin, h + 2 * margin), DESKTOP)
    draw = ImageDraw.Draw(desk)
    for i in range(0, desk.width + desk.height, 24):   # a pattern shows what is transparent
        draw.line([(i, 0), (i - desk.height, desk.height)], fill=(66, 84, 104, 255), width=8)
    desk.alpha_composite(window_image, dest=(margin, margin))
    return desk


def status_text(canvas, text, box, centred=False):
    face = fonts.font("text", 12)
    draw = ImageDraw.Draw(canvas)
    x, y, w, h = box
    if centred:
        x = int((canvas.width - face.getlength(text)) / 2)
    draw.text((x, y + h / 2.0), text, font=face, fill=(255, 255, 255, 255), anchor="lm")


def draw_bar(canvas, bar, pos, fraction):
    width = max(1, min(bar.width, int(bar.width * fraction)))
    canvas.alpha_composite(bar.crop((0, 0, width, bar.height)), dest=pos)


def main_frame(skin, out):
    window = load_layout(skin, "MainFrame")
    rest = window_canvas(window)
    draw_images(rest, skin, window)
    busy = rest.copy()
    draw_buttons(rest, skin, window)
    on_desktop(rest).save(os.path.join(out, "mainframe.png"))
    draw_buttons(busy, skin, window, {"min": 1, "close": 2, "mainpage": 1, "charge": 2})
    on_desktop(busy).save(os.path.join(out, "mainframe-states.png"))


def button_sheet(skin, out):
    rows = [["minimize01.png", "minimize02.png", "minimize03.png"], ["close01.png", "close02.png", "close03.png"],
            ["mainpage01.png", "mainpage02.png"], ["charge01.png", "charge02.png"], ["service01.png", "service02.png"],
            ["bosskey01.png", "bosskey02.png", "bosskey03.png"], ["mini01.png", "mini02.png", "mini03.png"],
            ["max01.png", "max02.png", "max03.png"], ["restore01.png", "restore02.png", "restore03.png"],
            ["gameclose01.png", "gameclose02.png", "gameclose03.png"]]
    cell_w, cell_h = 120, 70
    sheet = Image.new("RGBA", (cell_w * 3, cell_h * len(rows)), (10, 24, 44, 255))
    for r, row in enumerate(rows):
        for c, name in enumerate(row):
            image = picture(skin, name)
            sheet.alpha_composite(image, dest=(c * cell_w + (cell_w - image.width) // 2, r * cell_h + (cell_h - image.height) // 2))
    sheet.resize((sheet.width * 2, sheet.height * 2), Image.Resampling.NEAREST).save(os.path.join(out, "buttons.png"))


def loading(skin, out):
    window = load_layout(skin, "SplashScreen")
    bar = picture(skin, "loading_bar.png")
    canvas = window_canvas(window)
    draw_images(canvas, skin, window)
    update = canvas.copy()
    total = 200 * 1024 * 1024
    r = (total * 0.5) / (total + 1 + 4307402)
    f = math.sin(r * math.pi / 2)
    draw_bar(canvas, bar, (87, 175), f)
    status_text(canvas, "下載進度 %d %%" % math.floor(f * 100 + 0.5), (440, 200, 500, 20))
    on_desktop(canvas).save(os.path.join(out, "loading.png"))
    draw_bar(update, bar, (64, 71), 0.4)
    status_text(update, "下載進度 40 %", (0, 116, 500, 20), centred=True)
    status_text(update, "正在更新微端", (0, 136, 500, 20), centred=True)
    on_desktop(update).save(os.path.join(out, "loading-update.png"))


def game_frame(skin, out, size=(1380, 820)):
    window = load_layout(skin, "GameWindow")
    w, h = size
    top, left, bottom, logo = (picture(skin, n) for n in ("top.png", "left.png", "bottom.png", "logo.png"))
    t, s, b = top.height, left.width, bottom.height
    canvas = Image.new("RGBA", size, (0, 0, 0, 255))
    game = Image.linear_gradient("L").resize((w, h)).convert("RGBA")
    canvas.alpha_composite(Image.blend(game, Image.new("RGBA", size, (30, 60, 40, 255)), 0.8))
    canvas.alpha_composite(top.resize((w, t), Image.Resampling.BILINEAR), dest=(0, 0))
    canvas.alpha_composite(logo, dest=(10, 0))
    canvas.alpha_composite(bottom.resize((w, b), Image.Resampling.BILINEAR), dest=(0, h - b))
    side = left.resize((s, h - b - t), Image.Resampling.BILINEAR)
    canvas.alpha_composite(side, dest=(0, t))
    canvas.alpha_composite(side, dest=(w - s, t))
    draw_buttons(canvas, skin, window, {"game.min": 1, "game.close": 1}, hidden=("game.restore",))
    on_desktop(canvas, 20).save(os.path.join(out, "gameframe.png"))
    corner = canvas.crop((w - 420, 0, w, 60))
    corner.resize((corner.width * 3, corner.height * 3), Image.Resampling.NEAREST).save(
        os.path.join(out, "gameframe-corner.png"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True)
    parser.add_argument("--skin", default=HERE)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    main_frame(args.skin, args.out)
    button_sheet(args.skin, args.out)
    loading(args.skin, args.out)
    game_frame(args.skin, args.out)
    print("preview.py: pictures in %s" % args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
