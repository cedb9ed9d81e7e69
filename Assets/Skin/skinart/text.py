"""Text as masks: letter spacing, anchoring and an outline, ready to be painted with any fill."""
from PIL import Image, ImageDraw

from . import paint


def measure(text, face, tracking=0.0):
    """Advance width of text with `tracking` extra pixels between letters."""
    return sum(face.getlength(ch) for ch in text) + tracking * max(0, len(text) - 1)


def text_mask(size, text, face, center=None, left=None, middle_y=None, tracking=0.0, stroke=0,
              supersample=1):
    """Mask of text placed by its horizontal centre (center=(x, y)) or left edge (left=(x, y));
    y is the vertical middle of the letters' ascent-to-baseline box. Large text may be drawn
    supersampled (the face is then opened by the caller at the larger size)."""
    ss = supersample
    w, h = size
    image = Image.new("L", (w * ss, h * ss), 0)
    draw = ImageDraw.Draw(image)
    width = measure(text, face, tracking * ss)
    if center is not None:
        x = center[0] * ss - width / 2.0
        y = center[1] * ss
    else:
        x = left[0] * ss
        y = left[1] * ss
    for ch in text:
        draw.text((x, y), ch, font=face, fill=255, anchor="lm",
                  stroke_width=stroke * ss, stroke_fill=255)
        x += face.getlength(ch) + tracking * ss
    return image.reduce(ss) if ss > 1 else image


def label(base, text, face, color, center=None, left=None, tracking=0.0, shadow=None, glow=None):
    """Draws a single-line label; shadow=(rgba, dx, dy) and glow=(rgba, radius, gain) are optional."""
    mask = text_mask(base.size, text, face, center=center, left=left, tracking=tracking)
    if glow is not None:
        paint.paint(base, glow[0], paint.glow(mask, glow[1], glow[2]))
    if shadow is not None:
        colour, dx, dy = shadow
        paint.paint(base, colour, paint.shifted(mask, dx, dy))
    paint.paint(base, color, mask)
    return mask
