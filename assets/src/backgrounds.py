"""Full-screen rooms: splash, bathroom, kitchen, playroom, two bedrooms.

Drawn in design points (1024 x 768, origin bottom left) and mapped onto the
picture per axis, so a room laid out for the 4:3 canvas lines up with the
scene's design points on any picture size (the -hd splash is 1136 x 640);
round things keep their shape by using the smaller of the two scales.

A wide room (wide()) is the same room at one scale, the 4:3 canvas in its middle
and the walls, floor and their patterns carried on sideways to the picture's
edges: the game shows it at one scale on views of other shapes and lets the
view crop it.
"""

import math
from svg import *


def wide(fn, *args, **kw):
    """fn's room drawn out sideways at one scale over a picture wider than 4:3."""
    def draw(doc):
        doc.uniform = True
        fn(doc, *args, **kw)
    return draw


class Room:
    def __init__(self, doc):
        self.doc = doc
        self.sx = doc.w / 1024.0
        self.sy = doc.h / 768.0
        self.ox = 0.0
        if getattr(doc, "uniform", False):
            self.sx = self.sy
            self.ox = (doc.w - 1024 * self.sx) / 2
        self.s = min(self.sx, self.sy)
        # design x of the picture's edges, and the 1024-wide repeats that cover them
        self.lo = -self.ox / self.sx
        self.hi = 1024 + self.ox / self.sx
        reach = int(math.ceil(self.ox / self.sx / 1024))
        self.repeats = [k * 1024 for k in range(-reach, reach + 1)]

    def x(self, v):
        return self.ox + v * self.sx

    def y(self, v):
        return self.doc.h - v * self.sy

    def band(self, y0, y1, fill, sw=0):
        """Full-width band between design heights y0 < y1."""
        return rect(-10, self.y(y1), self.doc.w + 20, self.y(y0) - self.y(y1), fill, sw=sw)

    def at(self, x, y, content, s=1.0):
        return g(content, transform=tr(self.x(x), self.y(y), 0, self.s * s))


def cloud(x, y, s=1.0, fill=WHITE, stroke="#e6dcf5"):
    pts = [(-60, 20), (-66, -2), (-40, -22), (-10, -36), (24, -30), (50, -14), (64, 8), (44, 24)]
    return path(smooth([(x + px * s, y + py * s) for px, py in pts]), fill=fill, stroke=stroke, sw=3, opacity=0.95)


def bunting(room, y, colours, x0=-20, x1=1044, n=14, drop=26):
    d = room.doc
    out = [path("M%s %s Q%s %s %s %s" % (f(room.x(x0)), f(room.y(y)), f(room.x((x0 + x1) / 2)), f(room.y(y - 40)),
                                         f(room.x(x1)), f(room.y(y))), stroke=OUT_SOFT, sw=3)]
    for i in range(n):
        t = (i + 0.5) / n
        x = x0 + (x1 - x0) * t
        yy = y - 80 * t * (1 - t) + 0
        cx, cy = room.x(x), room.y(yy)
        s = room.s
        out.append(poly([(cx - 18 * s, cy), (cx + 18 * s, cy), (cx, cy + drop * 1.5 * s)], colours[i % len(colours)], sw=2.5))
    return out


def window(room, x, y, w, h, sky, extras=(), curtain=PINK):
    d = room.doc
    s = room.s
    X, Y = room.x(x), room.y(y)
    W, H = w * s, h * s
    out = [rect(X - W / 2 - 12 * s, Y - H / 2 - 12 * s, W + 24 * s, H + 24 * s, WHITE, rx=30 * s, sw=4),
           rect(X - W / 2, Y - H / 2, W, H, sky, rx=22 * s, sw=3)]
    out.extend(extras)
    out.append(path("M%s %s L%s %s M%s %s L%s %s" % (f(X), f(Y - H / 2), f(X), f(Y + H / 2), f(X - W / 2), f(Y), f(X + W / 2),
                                                     f(Y)), stroke=WHITE, sw=8 * s))
    cur = d.lin([(0, mix(curtain, "#ffffff", 0.4)), (1, curtain)], 0, 0, 1, 0)
    for side in (-1, 1):
        x0 = X + side * (W / 2 + 6 * s)
        out.append(path("M%s %s Q%s %s %s %s Q%s %s %s %s Z" % tuple(f(v) for v in (
            x0, Y - H / 2 - 24 * s, x0 - side * 50 * s, Y - H / 2 - 24 * s, x0 - side * 40 * s, Y, x0 - side * 10 * s,
            Y + H / 2 + 10 * s, x0 + side * 16 * s, Y + H / 2 + 10 * s)), fill=cur, sw=3.5))
    out.append(rect(X - W / 2 - 60 * s, Y - H / 2 - 34 * s, W + 120 * s, 16 * s, WOOD, rx=8 * s, sw=3.5))
    return out


def splash(doc):
    r = Room(doc)
    s = r.s
    doc.add(rect(0, 0, doc.w, doc.h, doc.lin([(0, "#ffe6f1"), (0.6, "#fff2e8"), (1, "#fff8ee")]), sw=0))
    # rainbow behind the title
    for i, col in enumerate(("#ffb3c7", "#ffd7a8", "#fff3a8", "#c4f0d0", "#bfe2ff", "#dccbff")):
        rr = (330 - i * 24) * s
        doc.add(path("M%s %s A%s %s 0 0 1 %s %s" % (f(r.x(250) - rr), f(r.y(360)), f(rr), f(rr), f(r.x(250) + rr),
                                                    f(r.y(360))), stroke=col, sw=24 * s, opacity=0.8))
    for x, y, sc in ((120, 700, 1.0), (430, 720, 0.8), (560, 560, 0.9), (980, 480, 0.7)):
        doc.add(cloud(r.x(x), r.y(y), sc * s))
    for dx in r.repeats:
        for x, y, sc in ((120, 700, 1.0), (430, 720, 0.8), (560, 560, 0.9), (980, 480, 0.7)):
            if dx:
                doc.add(cloud(r.x(x + dx), r.y(y), sc * s))
    for dx in r.repeats:
        for i in range(24):
            x = (i * 173) % 1000 + 12 + dx
            y = 300 + (i * 97) % 440
            doc.add(soft_star(doc, r.x(x), r.y(y), (5 + (i % 3) * 2) * s, fill="#fff0a8", sw=1.5))
    # In the wide pictures the sound button sits in the top right corner, right where
    # the bunting would run on behind it: there the string ends on a pin short of the
    # button, its flags spaced as in the 4:3 room. In the room drawn out sideways the
    # view's corner falls anywhere from the 4:3 edge outwards, so the string ends short
    # of the 4:3 corner there too.
    wide = doc.w * 3 > doc.h * 4 and not getattr(doc, "uniform", False)
    short = doc.w * 3 > doc.h * 4
    end = 915 if short else r.hi + 20
    n = 14 if wide else int(round(16 * (end - r.lo + 20) / 1064))
    doc.add(*bunting(r, 760, (PINK_DEEP, BLUE_DEEP, LEMON_DEEP, MINT_DEEP, LILAC_DEEP), x0=r.lo - 20, x1=end, n=n))
    if short:
        doc.add(circle(r.x(end), r.y(760), 7 * s, WOOD, sw=2.5), circle(r.x(end) - 2 * s, r.y(760) - 2 * s, 2.2 * s,
                                                                       WHITE, stroke="none", sw=0, opacity=0.8))
    # shelf for the candle and the other-games tiles
    doc.add(rect(r.x(680), r.y(598), r.x(290), 18 * s, WOOD, rx=8 * s, sw=3.5),
            path("M%s %s l0 %s M%s %s l0 %s" % (f(r.x(720)), f(r.y(580)), f(26 * s), f(r.x(930)), f(r.y(580)), f(26 * s)),
                 stroke=WOOD_DEEP, sw=8 * s))
    # floor and a round rug
    doc.add(r.band(0, 250, doc.lin([(0, "#ffe1c8"), (1, "#f4c9a4")])),
            path("M-10 %s L%s %s" % (f(r.y(250)), f(doc.w + 10), f(r.y(250))), stroke=OUT_SOFT, sw=3),
            ellipse(r.x(620), r.y(120), 560 * r.sx, 100 * r.sy, "#fff4fa", stroke="#f5b9d2", sw=5),
            ellipse(r.x(620), r.y(120), 470 * r.sx, 74 * r.sy, "none", stroke="#bfe2ff", sw=6, stroke_dasharray="18 14"))


def bathroom(doc):
    r = Room(doc)
    s = r.s
    doc.add(rect(0, 0, doc.w, doc.h, doc.lin([(0, "#e9f8ff"), (1, "#d4f0f7")]), sw=0))
    tile = 64
    for ty in range(160, 768, tile):
        for tx in range(int(r.repeats[0]), int(r.repeats[-1]) + 1024, tile):
            doc.add(rect(r.x(tx + 3), r.y(ty + tile - 3), (tile - 6) * r.sx, (tile - 6) * r.sy,
                         "#f2fbff" if (tx // tile + ty // tile) % 2 else "#e0f4fb", rx=10 * s, sw=0))
    doc.add(r.band(150, 176, "#ffd3e6", sw=3))
    for tx in range(int(r.repeats[0]), int(r.repeats[-1]) + 1024, 48):
        doc.add(circle(r.x(tx + 24), r.y(163), 6 * s, WHITE, sw=0, opacity=0.8))
    # floor: soft checks
    doc.add(r.band(0, 150, "#fff1e0"))
    for ty in range(0, 150, 50):
        for tx in range(int(r.repeats[0]) // 50 * 50, int(r.repeats[-1]) + 1024, 50):
            if (tx // 50 + ty // 50) % 2 == 0:
                doc.add(rect(r.x(tx), r.y(ty + 50), 50 * r.sx, 50 * r.sy, "#ffe0cc", sw=0))
    doc.add(path("M-10 %s L%s %s" % (f(r.y(150)), f(doc.w + 10), f(r.y(150))), stroke=OUT_SOFT, sw=3))
    # round window with sky and bubbles floating past
    sky = doc.lin([(0, "#bfe6ff"), (1, "#eaf7ff")])
    doc.add(*window(r, 512, 620, 190, 150, sky, [cloud(r.x(480), r.y(640), 0.6 * s)], curtain=MINT))
    for x, y, rr in ((330, 700, 14), (680, 560, 10), (720, 700, 16), (300, 560, 9), (600, 720, 8)) + tuple(
            (x + dx, y, rr) for dx in r.repeats if dx for x, y, rr in ((120, 640, 12), (250, 480, 9), (900, 600, 14))):
        doc.add(circle(r.x(x), r.y(y), rr * s, "#ffffff", stroke="#9fd0ee", sw=2.5, opacity=0.8),
                circle(r.x(x) - rr * 0.35 * s, r.y(y) - rr * 0.35 * s, rr * 0.25 * s, WHITE, sw=0))
    # No shower holder or towel rail on the wall: the dress-up scene shows this room too,
    # where a hook by the boy's head and a rail behind the hat button looked like stray
    # things. The towel brings its own hook (props.towel).


def kitchen(doc):
    r = Room(doc)
    s = r.s
    doc.add(rect(0, 0, doc.w, doc.h, doc.lin([(0, "#fffbe6"), (1, "#fff3d6")]), sw=0))
    # gingham lower wall
    doc.add(r.band(120, 330, "#fff6d8"))
    for x in range(int(r.repeats[0]), int(r.repeats[-1]) + 1024, 32):
        doc.add(rect(r.x(x), r.y(330), 16 * r.sx, 210 * r.sy, LEMON, sw=0, opacity=0.45))
    for y in range(120, 330, 32):
        doc.add(rect(0, r.y(y + 16), doc.w, 16 * r.sy, LEMON, sw=0, opacity=0.45))
    doc.add(r.band(326, 342, WOOD, sw=3))
    sky = doc.lin([(0, "#bfe6ff"), (1, "#f0fbff")])
    sun = circle(r.x(560), r.y(640), 26 * s, LEMON_DEEP, sw=3)
    doc.add(*window(r, 512, 600, 230, 170, sky, [sun, cloud(r.x(470), r.y(570), 0.6 * s)], curtain=PINK))
    # shelves with jars and a little plant
    for x0 in (250, 700) + tuple(x + dx for dx in r.repeats if dx for x in (250, 700)):
        doc.add(rect(r.x(x0), r.y(470), 120 * r.sx, 14 * s, WOOD, rx=6 * s, sw=3))
        for i, col in enumerate((PINK, MINT, BLUE)):
            jx = r.x(x0 + 22 + i * 38)
            doc.add(rect(jx - 14 * s, r.y(470) - 44 * s, 28 * s, 44 * s, col, rx=8 * s, sw=3),
                    rect(jx - 16 * s, r.y(470) - 52 * s, 32 * s, 10 * s, WHITE, rx=4 * s, sw=2.5))
    doc.add(r.band(0, 120, doc.lin([(0, "#f7d2a8"), (1, "#e8b988")])))
    for x in range(int(r.repeats[0]), int(r.repeats[-1]) + 1024, 128):
        doc.add(path("M%s %s L%s %s" % (f(r.x(x)), f(r.y(120)), f(r.x(x - 40)), f(r.y(0))), stroke="#d9a273", sw=3))
    doc.add(path("M-10 %s L%s %s" % (f(r.y(120)), f(doc.w + 10), f(r.y(120))), stroke=OUT_SOFT, sw=3))


def playroom(doc):
    r = Room(doc)
    s = r.s
    doc.add(rect(0, 0, doc.w, doc.h, doc.lin([(0, "#f1e9ff"), (1, "#fbe9f6")]), sw=0))
    for i, dx in ((i, dx) for dx in r.repeats for i in range(30)):
        x = (i * 151) % 1000 + 12 + dx
        y = 360 + (i * 89) % 380
        if i % 3 == 0:
            doc.add(cloud(r.x(x), r.y(y), 0.35 * s, fill="#ffffff", stroke="#e3d8fa"))
        else:
            doc.add(soft_star(doc, r.x(x), r.y(y), (6 + (i % 3) * 2) * s, fill="#fff3b8", sw=1.5))
    doc.add(*bunting(r, 740, (PINK_DEEP, LEMON_DEEP, MINT_DEEP, BLUE_DEEP), x0=r.lo - 20, x1=r.hi + 20,
                     n=int(round(12 * (r.hi - r.lo + 40) / 1064))))
    sky = doc.lin([(0, "#bfe6ff"), (1, "#f0fbff")])
    doc.add(*window(r, 512, 560, 200, 150, sky, [circle(r.x(540), r.y(590), 24 * s, LEMON_DEEP, sw=3),
                                                cloud(r.x(480), r.y(530), 0.5 * s)], curtain=LILAC))
    doc.add(r.band(0, 340, doc.lin([(0, "#ffe4c4"), (1, "#f2c79c")])))
    for y in range(0, 340, 56):
        doc.add(path("M-10 %s L%s %s" % (f(r.y(y)), f(doc.w + 10), f(r.y(y))), stroke="#e6b787", sw=2.5, opacity=0.7))
    doc.add(path("M-10 %s L%s %s" % (f(r.y(340)), f(doc.w + 10), f(r.y(340))), stroke=OUT_SOFT, sw=3))
    doc.add(ellipse(r.x(500), r.y(180), 470 * r.sx, 150 * r.sy, "#e6f7ff", stroke="#9fd0ee", sw=5),
            ellipse(r.x(500), r.y(180), 390 * r.sx, 118 * r.sy, "#fff0f7", stroke="#ffb3d1", sw=5),
            ellipse(r.x(500), r.y(180), 300 * r.sx, 86 * r.sy, "#fffbe6", stroke="#ffe08a", sw=5))


def night_room(doc, photo=False):
    r = Room(doc)
    s = r.s
    top, bottom = ("#8a7fd6", "#c7b5f0") if not photo else ("#b7a8f0", "#f4cfe6")
    doc.add(rect(0, 0, doc.w, doc.h, doc.lin([(0, top), (1, bottom)]), sw=0))
    for i, dx in ((i, dx) for dx in r.repeats for i in range(36)):
        x = (i * 157) % 1000 + 12 + dx
        y = 200 + (i * 83) % 550
        doc.add(soft_star(doc, r.x(x), r.y(y), (5 + (i % 4) * 2) * s, fill="#fff6c8", sw=1.2))
    sky = doc.lin([(0, "#3d3a7a"), (1, "#6b62b8")])
    moon_ = moon(r.x(480), r.y(626), 34 * s, LEMON)
    stars = [soft_star(doc, r.x(x), r.y(y), 7 * s, sw=1.5) for x, y in ((420, 600), (540, 660), (560, 580))]
    if photo:
        doc.add(*window(r, 512, 560, 200, 160, sky, [moon_] + stars, curtain=PINK))
        doc.add(*bunting(r, 748, ("#fff3b8", WHITE, "#ffd0e4"), x0=r.lo - 20, x1=r.hi + 20,
                         n=int(round(14 * (r.hi - r.lo + 40) / 1064)), drop=20))
    else:
        doc.add(*window(r, 440, 570, 190, 160, sky, [moon_] + stars, curtain=LILAC))
        doc.add(rect(r.x(612), r.y(553), 126 * r.sx, 14 * s, WOOD, rx=6 * s, sw=3),
                path("M%s %s l0 %s M%s %s l0 %s" % (f(r.x(630)), f(r.y(539)), f(18 * s), f(r.x(720)), f(r.y(539)),
                                                  f(18 * s)), stroke=WOOD_DEEP, sw=6 * s))
    floor_top = 170 if not photo else 140
    doc.add(r.band(0, floor_top, doc.lin([(0, "#d9c8f5"), (1, "#bba6e8")])))
    doc.add(path("M-10 %s L%s %s" % (f(r.y(floor_top)), f(doc.w + 10), f(r.y(floor_top))), stroke="#7d6bc0", sw=3))
    doc.add(ellipse(r.x(480), r.y(70), 440 * r.sx, 60 * r.sy, "#efe6ff", stroke="#a58fe0", sw=4, opacity=0.9))


def certificate_backdrop(doc):
    """Soft and light under the certificate: a warm pastel glow with faint stars and
    hearts, so the spinning card of the intro grows over something of ours."""
    doc.add(rect(0, 0, doc.w, doc.h, doc.lin([(0, "#fde9f3"), (0.55, "#f1e6fb"), (1, "#e4e9fb")]), sw=0),
            ellipse(doc.w / 2, doc.h / 2, doc.w * 0.55, doc.h * 0.5,
                    doc.rad([(0, WHITE, 0.85), (1, WHITE, 0)], cx=0.5, cy=0.5, r=0.5), sw=0))
    for i, dx in ((i, dx) for dx in range(0, int(doc.w), 1024) for i in range(26)):
        x = (i * 211) % 980 + 22 + dx
        y = (i * 137) % 720 + 24
        if i % 3 == 0:
            doc.add(heart(x, y, 8 + (i % 4) * 2, "#ffd0e4", stroke="#f3b3cf", sw=1.5, opacity=0.8))
        else:
            doc.add(soft_star(doc, x, y, 6 + (i % 5) * 2, fill="#fff3c4", sw=1.2))
