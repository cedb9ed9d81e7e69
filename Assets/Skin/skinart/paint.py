"""Drawing primitives: colours, gradients, anti-aliased shape masks, glows and compositing.

Shapes are drawn as 8-bit masks at SS times the final size and box-filtered down, so edges are
smooth without relying on the renderer's own anti-aliasing; colour is applied at the final size.
"""
from PIL import Image, ImageChops, ImageDraw, ImageFilter

SS = 4  # supersampling factor of shape masks


def hex_rgba(text, alpha=255):
    text = text.lstrip("#")
    return (int(text[0:2], 16), int(text[2:4], 16), int(text[4:6], 16), alpha)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(4))


def sample_stops(stops, t):
    """Colour at t in 0..1 along stops [(position, rgba), ...] sorted by position."""
    if t <= stops[0][0]:
        return stops[0][1]
    for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
        if t <= p1:
            return mix(c0, c1, (t - p0) / (p1 - p0) if p1 > p0 else 1.0)
    return stops[-1][1]


def vgradient(size, stops):
    w, h = size
    column = Image.new("RGBA", (1, h))
    column.putdata([sample_stops(stops, (y + 0.5) / h) for y in range(h)])
    return column.resize((w, h), Image.Resampling.NEAREST)


def hgradient(size, stops):
    w, h = size
    row = Image.new("RGBA", (w, 1))
    row.putdata([sample_stops(stops, (x + 0.5) / w) for x in range(w)])
    return row.resize((w, h), Image.Resampling.NEAREST)


def solid(size, color):
    return Image.new("RGBA", size, color)


class Shapes:
    """Collects shapes on a supersampled mask; coordinates are in final pixels (floats allowed)."""

    def __init__(self, size, ss=SS):
        self.size = size
        self.ss = ss
        self.image = Image.new("L", (size[0] * ss, size[1] * ss), 0)
        self.draw = ImageDraw.Draw(self.image)

    def _pts(self, points):
        return [(x * self.ss, y * self.ss) for x, y in points]

    def _box(self, box):
        x0, y0, x1, y1 = box
        return [x0 * self.ss, y0 * self.ss, x1 * self.ss - 1, y1 * self.ss - 1]

    def rect(self, box, value=255):
        self.draw.rectangle(self._box(box), fill=value)
        return self

    def rounded(self, box, radius, value=255):
        self.draw.rounded_rectangle(self._box(box), radius=radius * self.ss, fill=value)
        return self

    def ellipse(self, box, value=255):
        self.draw.ellipse(self._box(box), fill=value)
        return self

    def circle(self, cx, cy, r, value=255):
        return self.ellipse((cx - r, cy - r, cx + r, cy + r), value)

    def polygon(self, points, value=255):
        self.draw.polygon(self._pts(points), fill=value)
        return self

    def line(self, points, width, value=255):
        self.draw.line(self._pts(points), fill=value, width=max(1, int(round(width * self.ss))), joint="curve")
        return self

    def mask(self):
        return self.image.reduce(self.ss)


def ring_mask(size, box, thickness, radius=None):
    """Outline of an ellipse (radius None) or rounded rectangle, `thickness` pixels wide inside box."""
    x0, y0, x1, y1 = box
    t = thickness
    outer, inner = Shapes(size), Shapes(size)
    if radius is None:
        outer.ellipse(box)
        inner.ellipse((x0 + t, y0 + t, x1 - t, y1 - t))
    else:
        outer.rounded(box, radius)
        inner.rounded((x0 + t, y0 + t, x1 - t, y1 - t), max(0.0, radius - t))
    return ImageChops.subtract(outer.mask(), inner.mask())


def shifted(mask, dx, dy):
    """The mask moved by (dx, dy) pixels on a canvas of the same size (shadows, rims)."""
    out = Image.new("L", mask.size, 0)
    out.paste(mask, (dx, dy))
    return out


def scale_mask(mask, factor):
    return mask.point(lambda v: min(255, int(v * factor + 0.5)))


def blur(mask, radius):
    return mask.filter(ImageFilter.GaussianBlur(radius))


def glow(mask, radius, gain=1.0):
    return scale_mask(blur(mask, radius), gain)


def intersect(a, b):
    return ImageChops.multiply(a, b)


def union(a, b):
    return ImageChops.lighter(a, b)


def subtract(a, b):
    return ImageChops.subtract(a, b)


def paint(base, source, mask=None, opacity=1.0, offset=(0, 0)):
    """Composites `source` (an RGBA colour tuple or an RGBA image) over `base` through `mask`."""
    if isinstance(source, tuple):
        size = mask.size if mask is not None else base.size
        layer = Image.new("RGBA", size, source)
    else:
        layer = source.copy()
    alpha = layer.getchannel("A")
    if mask is not None:
        alpha = ImageChops.multiply(alpha, mask)
    if opacity < 1.0:
        alpha = scale_mask(alpha, opacity)
    layer.putalpha(alpha)
    if layer.size == base.size and offset == (0, 0):
        base.alpha_composite(layer)
    else:
        base.alpha_composite(layer, dest=offset)
    return base


def clip_alpha(image, mask):
    """Multiplies the image's alpha by mask (cuts the picture to a shape)."""
    image.putalpha(ImageChops.multiply(image.getchannel("A"), mask))
    return image


def radial(size, center, radius, stops):
    """RGBA radial gradient: stops along the distance from center, 0 at center, 1 at radius."""
    w, h = size
    d = int(radius * 2)
    ramp = Image.radial_gradient("L").resize((d, d), Image.Resampling.BILINEAR)
    # The stock gradient reaches 255 in the corners of its 256 px square, 181 at 128 px out.
    lut = [sample_stops(stops, min(1.0, v * 1.41421356 / 255.0)) for v in range(256)]
    channels = [ramp.point([lut[v][i] for v in range(256)]) for i in range(4)]
    disc = Image.merge("RGBA", channels)
    layer = Image.new("RGBA", size, stops[-1][1])
    layer.paste(disc, (int(center[0] - radius), int(center[1] - radius)))
    return layer


def soft_light(size, center, radius, color, strength=1.0, falloff=2.0):
    """A soft round light: color with alpha falling from strength at center to 0 at radius."""
    steps = 16
    stops = []
    for i in range(steps + 1):
        t = i / steps
        a = int(round(color[3] * strength * (1.0 - t) ** falloff))
        stops.append((t, (color[0], color[1], color[2], a)))
    return radial(size, center, radius, stops)
