"""Small SVG writer shared by every Twin Day picture.

A Doc is one picture of W x H pixels; drawing helpers return SVG fragments as
strings so that shapes compose by concatenation. Coordinates are SVG pixels
(y grows downwards). Gradients are registered on the Doc and referred to by
url(#id) so that one picture never clashes with another.
"""

import math

# One palette for the whole game: warm dark outlines, pastel fills.
OUT = "#7a4a3a"          # warm brown outline
OUT_SOFT = "#a8735e"
SKIN = "#ffe0cc"
SKIN_LIGHT = "#fff0e6"
SKIN_SHADE = "#f5c3a8"
BLUSH = "#ff9fb4"
GIRL_HAIR = "#ff8cc1"
GIRL_HAIR_LIGHT = "#ffc1dd"
GIRL_HAIR_DARK = "#e0609e"
BOY_HAIR = "#6cb6f2"
BOY_HAIR_LIGHT = "#b4dcfb"
BOY_HAIR_DARK = "#3f8fd3"
PINK = "#ffc4dc"
PINK_DEEP = "#ff94be"
BLUE = "#bfe2ff"
BLUE_DEEP = "#7fc2f5"
MINT = "#c4f0d8"
MINT_DEEP = "#86d9ae"
LEMON = "#fff1a6"
LEMON_DEEP = "#ffd95e"
LILAC = "#e2d3ff"
LILAC_DEEP = "#b9a0f5"
PEACH = "#ffd5b5"
PEACH_DEEP = "#ffae7a"
CREAM = "#fff8ec"
WHITE = "#ffffff"
WOOD = "#f2c99b"
WOOD_DEEP = "#d99e6a"
WATER = "#a9dcff"
WATER_DEEP = "#6fc0f5"
EYE = "#4a2e26"
GOLD = "#ffd24a"
GOLD_DEEP = "#f0a820"
RED = "#ff8080"
GREEN = "#9fe0a0"


def f(v):
    """Short number formatting for SVG attributes."""
    if isinstance(v, float):
        s = "%.2f" % v
        s = s.rstrip("0").rstrip(".")
        return s if s not in ("-0", "") else "0"
    return str(v)


def attrs(**kw):
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        k = k.rstrip("_").replace("_", "-")
        out.append('%s="%s"' % (k, f(v)))
    return " ".join(out)


class Doc:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.defs = []
        self.body = []
        self._n = 0

    def uid(self, prefix="g"):
        self._n += 1
        return "%s%d" % (prefix, self._n)

    def lin(self, stops, x1=0, y1=0, x2=0, y2=1):
        """Linear gradient in object-bounding-box units; stops: [(offset, colour[, opacity])]."""
        i = self.uid("l")
        st = "".join(self._stop(s) for s in stops)
        self.defs.append('<linearGradient id="%s" x1="%s" y1="%s" x2="%s" y2="%s">%s</linearGradient>'
                         % (i, f(x1), f(y1), f(x2), f(y2), st))
        return "url(#%s)" % i

    def rad(self, stops, cx=0.4, cy=0.35, r=0.75):
        i = self.uid("r")
        st = "".join(self._stop(s) for s in stops)
        self.defs.append('<radialGradient id="%s" cx="%s" cy="%s" r="%s">%s</radialGradient>'
                         % (i, f(cx), f(cy), f(r), st))
        return "url(#%s)" % i

    def blur(self, sd):
        i = self.uid("b")
        self.defs.append('<filter id="%s" x="-50%%" y="-50%%" width="200%%" height="200%%">'
                         '<feGaussianBlur stdDeviation="%s"/></filter>' % (i, f(sd)))
        return "url(#%s)" % i

    def clip(self, content):
        i = self.uid("c")
        self.defs.append('<clipPath id="%s">%s</clipPath>' % (i, content))
        return "url(#%s)" % i

    @staticmethod
    def _stop(s):
        op = s[2] if len(s) > 2 else 1
        return '<stop offset="%s" stop-color="%s" stop-opacity="%s"/>' % (f(s[0]), s[1], f(op))

    def add(self, *parts):
        self.body.extend(parts)

    def svg(self):
        return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
                '<defs>%s</defs>%s</svg>' % (self.w, self.h, self.w, self.h, "".join(self.defs), "".join(self.body)))


# ---- shape helpers -------------------------------------------------------

def shade(doc, base, light=None, dark=None, vertical=True):
    """A soft top-lit gradient around one base colour."""
    light = light or mix(base, "#ffffff", 0.45)
    dark = dark or mix(base, "#000000", 0.08)
    if vertical:
        return doc.lin([(0, light), (0.55, base), (1, dark)])
    return doc.rad([(0, light), (0.6, base), (1, dark)])


def mix(a, b, t):
    a = [int(a[i:i + 2], 16) for i in (1, 3, 5)]
    b = [int(b[i:i + 2], 16) for i in (1, 3, 5)]
    return "#%02x%02x%02x" % tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def circle(cx, cy, r, fill, stroke=OUT, sw=3, **kw):
    return "<circle %s/>" % attrs(cx=cx, cy=cy, r=r, fill=fill, stroke=stroke if sw else None,
                                  stroke_width=sw if sw else None, **kw)


def ellipse(cx, cy, rx, ry, fill, stroke=OUT, sw=3, **kw):
    return "<ellipse %s/>" % attrs(cx=cx, cy=cy, rx=rx, ry=ry, fill=fill, stroke=stroke if sw else None,
                                   stroke_width=sw if sw else None, **kw)


def rect(x, y, w, h, fill, rx=0, stroke=OUT, sw=3, **kw):
    return "<rect %s/>" % attrs(x=x, y=y, width=w, height=h, rx=rx, fill=fill, stroke=stroke if sw else None,
                                stroke_width=sw if sw else None, **kw)


def path(d, fill="none", stroke=OUT, sw=3, **kw):
    kw.setdefault("stroke_linejoin", "round")
    kw.setdefault("stroke_linecap", "round")
    return "<path %s/>" % attrs(d=d, fill=fill, stroke=stroke if sw else None, stroke_width=sw if sw else None, **kw)


def poly(points, fill, stroke=OUT, sw=3, closed=True, **kw):
    d = "M" + " L".join("%s %s" % (f(float(x)), f(float(y))) for x, y in points) + (" Z" if closed else "")
    return path(d, fill=fill, stroke=stroke, sw=sw, **kw)


def smooth(points, closed=True):
    """Catmull-Rom through points as a cubic Bezier path: soft blobby outlines."""
    n = len(points)
    pts = list(points)
    d = ["M%s %s" % (f(float(pts[0][0])), f(float(pts[0][1])))]
    rng = range(n) if closed else range(n - 1)
    for i in rng:
        p0 = pts[(i - 1) % n] if closed or i > 0 else pts[0]
        p1 = pts[i]
        p2 = pts[(i + 1) % n]
        p3 = pts[(i + 2) % n] if closed or i + 2 < n else pts[-1]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6.0, p1[1] + (p2[1] - p0[1]) / 6.0)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6.0, p2[1] - (p3[1] - p1[1]) / 6.0)
        d.append("C%s %s %s %s %s %s" % tuple(f(float(v)) for v in (c1[0], c1[1], c2[0], c2[1], p2[0], p2[1])))
    if closed:
        d.append("Z")
    return " ".join(d)


def blob(points, fill, stroke=OUT, sw=3, **kw):
    return path(smooth(points), fill=fill, stroke=stroke, sw=sw, **kw)


def limb(points, width, fill, stroke=OUT, sw=3):
    """A rounded limb through joint points: outline stroke under a fill stroke."""
    d = "M" + " L".join("%s %s" % (f(float(x)), f(float(y))) for x, y in points)
    if len(points) == 3:
        (x0, y0), (x1, y1), (x2, y2) = points
        d = "M%s %s Q%s %s %s %s" % tuple(f(float(v)) for v in (x0, y0, x1, y1, x2, y2))
    return (path(d, stroke=stroke, sw=width + 2 * sw) if sw else "") + path(d, stroke=fill, sw=width)


def g(content, transform=None, **kw):
    return "<g %s>%s</g>" % (attrs(transform=transform, **kw), "".join(content) if isinstance(content, (list, tuple)) else content)


def tr(x, y, rot=0, s=1, sy=None):
    t = "translate(%s %s)" % (f(float(x)), f(float(y)))
    if rot:
        t += " rotate(%s)" % f(float(rot))
    if s != 1 or (sy is not None and sy != 1):
        t += " scale(%s %s)" % (f(float(s)), f(float(sy if sy is not None else s)))
    return t


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def soft_star(doc, cx, cy, r, fill=None, sw=3, rot=-90):
    """A five-point star with rounded tips."""
    fill = fill or doc.rad([(0, "#fff6c0"), (0.6, GOLD), (1, GOLD_DEEP)], cx=0.45, cy=0.4, r=0.7)
    pts = star_points(cx, cy, r, r * 0.5, rot=rot)
    return path("M" + " L".join("%s %s" % (f(x), f(y)) for x, y in pts) + " Z", fill=fill, sw=sw,
                stroke_linejoin="round")


def heart(cx, cy, s, fill, stroke=OUT, sw=3, **kw):
    d = ("M{0} {1} C{2} {3} {4} {5} {0} {6} C{7} {5} {8} {3} {0} {1} Z").format(
        f(cx), f(cy + s * 0.9), f(cx - s * 1.3), f(cy + s * 0.1), f(cx - s * 0.6), f(cy - s * 0.9),
        f(cy - s * 0.35), f(cx + s * 0.6), f(cx + s * 1.3))
    return path(d, fill=fill, stroke=stroke, sw=sw, **kw)


def shine(cx, cy, rx, ry, rot=-30, op=0.7):
    return ellipse(cx, cy, rx, ry, WHITE, sw=0, opacity=op, transform="rotate(%s %s %s)" % (f(rot), f(cx), f(cy)))


def wrap_scaled(doc, start, s):
    """Scale everything added to doc since body index start (drawings made for another size)."""
    doc.body[start:] = [g(doc.body[start:], transform="scale(%s)" % f(float(s)))]


def moon(cx, cy, r, fill, sw=3):
    """A crescent opening to the right."""
    d = "M%s %s A%s %s 0 1 0 %s %s A%s %s 0 0 1 %s %s Z" % (f(cx), f(cy - r), f(r), f(r), f(cx), f(cy + r),
                                                         f(r * 1.25), f(r * 1.25), f(cx), f(cy - r))
    return path(d, fill=fill, sw=sw)


def pt(cx, cy, r, deg):
    a = math.radians(deg)
    return (cx + r * math.cos(a), cy + r * math.sin(a))
