"""Furniture and tools of the bath, dress-up, feeding and bedtime scenes.

Each function fills one picture (a Doc of its manifest size). Where a picture
meets another (tub and water, tap and stream, bed and sleeping twin) the
shared measures are written next to the drawing.
"""

import math
from svg import *


# ---- bath -----------------------------------------------------------------------

# Tub pictures are 370 x 260; the rim ellipse sits 80 design units above the tub's
# centre, so in picture pixels at (185, 50).
TUB_RIM = (185, 50, 178, 36)


def tub_back(doc):
    cx, cy, rx, ry = TUB_RIM
    rim = doc.lin([(0, WHITE), (1, "#ffd9e8")])
    inner = doc.lin([(0, "#d9efff"), (1, "#f4fbff")])
    doc.add(ellipse(cx, cy, rx, ry, rim, sw=4),
            ellipse(cx, cy + 4, rx - 16, ry - 9, inner, sw=3),
            path("M%s %s Q%s %s %s %s" % (cx - 120, cy - 14, cx, cy - 30, cx + 120, cy - 14), stroke=WHITE, sw=4,
                 opacity=0.8))


def tub_front(doc):
    cx, cy, rx, ry = TUB_RIM
    body = doc.lin([(0, "#fff5fa"), (0.5, "#ffd3e6"), (1, "#f6a9c9")])
    left, right = cx - rx, cx + rx
    wall = ("M%s %s C%s %s %s %s %s %s C%s %s %s %s %s %s A%s %s 0 0 1 %s %s Z" % (
        left, cy, left + 4, cy + 150, cx - 120, cy + 178, cx, cy + 178, cx + 120, cy + 178, right - 4, cy + 150,
        right, cy, rx, ry, left, cy))
    feet = [ellipse(cx - 120, 238, 26, 18, GOLD, sw=4), ellipse(cx + 120, 238, 26, 18, GOLD, sw=4)]
    doc.add(*feet)
    doc.add(path(wall, fill=body, sw=4))
    doc.add(path("M%s %s A%s %s 0 0 0 %s %s" % (left + 4, cy + 2, rx - 4, ry - 2, right - 4, cy + 2),
                 stroke=WHITE, sw=9, opacity=0.95))
    doc.add(path("M%s %s A%s %s 0 0 0 %s %s" % (left, cy, rx, ry, right, cy), stroke=OUT, sw=4))
    # soft bubbles painted on the side and a shine
    for x, y, r in ((cx - 90, cy + 100, 16), (cx - 60, cy + 128, 10), (cx + 70, cy + 110, 13), (cx + 100, cy + 84, 8),
                    (cx - 20, cy + 140, 8)):
        doc.add(circle(x, y, r, WHITE, stroke="#f09ac0", sw=2.5, opacity=0.9))
    doc.add(path("M%s %s Q%s %s %s %s" % (left + 26, cy + 50, left + 34, cy + 120, left + 80, cy + 150), stroke=WHITE,
                 sw=10, opacity=0.6))


def tub_water(doc):
    cx, cy = doc.w / 2, doc.h / 2
    water = doc.lin([(0, "#e4f6ff", 0.9), (0.5, "#a9dcff", 0.85), (1, "#7cc8f6", 0.9)])
    doc.add(ellipse(cx, cy, doc.w / 2 - 7, doc.h / 2 - 12, water, stroke="#5fb2e6", sw=3),
            path("M%s %s q20 -8 40 0 q20 8 40 0" % (cx - 120, cy - 6), stroke=WHITE, sw=4, opacity=0.8),
            path("M%s %s q16 -6 32 0 q16 6 32 0" % (cx + 40, cy + 6), stroke=WHITE, sw=4, opacity=0.8),
            circle(cx - 60, cy + 6, 6, WHITE, stroke="#7fbde6", sw=1.5), circle(cx + 110, cy - 6, 5, WHITE,
                                                                                stroke="#7fbde6", sw=1.5),
            circle(cx + 20, cy - 10, 4, WHITE, stroke="#7fbde6", sw=1.5))


def tap(doc):
    """Tap drawn at twice its shown size (scale 0.5): knob at (194, 38), spout outlet at (82, 74)."""
    metal = doc.lin([(0, "#ffffff"), (0.5, "#dfe8f2"), (1, "#aebfd2")], 0, 0, 1, 0)
    sw = 6
    doc.add(rect(118, 96, 64, 34, metal, rx=14, sw=sw))                         # base on the rim
    doc.add(path("M150 100 L150 48 Q150 16 118 16 Q82 16 82 50 L82 62", stroke=OUT, sw=34 + 2 * sw),
            path("M150 100 L150 48 Q150 16 118 16 Q82 16 82 50 L82 62", stroke="#dfe8f2", sw=34))
    doc.add(path("M140 96 L140 50 Q140 26 118 26", stroke=WHITE, sw=8, opacity=0.8))
    doc.add(ellipse(82, 70, 22, 8, "#c5d3e2", sw=sw))                           # outlet
    doc.add(path("M166 44 L186 40", stroke=OUT, sw=16 + 2 * sw), path("M166 44 L186 40", stroke="#dfe8f2", sw=16))
    knob = doc.rad([(0, "#ffe0ee"), (0.7, "#ff8fbe"), (1, "#f06aa4")], cx=0.4, cy=0.35)
    doc.add(path(smooth([pt(194, 38, 24 if k % 2 == 0 else 17, k * 45 - 90) for k in range(8)]), fill=knob, sw=sw))
    doc.add(circle(194, 38, 7, WHITE, sw=4))


def stream(doc):
    """Water falling from the spout (top of the water at pixel row 40)."""
    cx = doc.w / 2
    water = doc.lin([(0, "#e8f7ff", 0.95), (1, "#8fd0fa", 0.9)], 0, 0, 1, 0)
    d = "M%s 40 Q%s 90 %s 160 L%s 160 Q%s 90 %s 40 Z" % (cx - 11, cx - 14, cx - 12, cx + 12, cx + 14, cx + 11)
    doc.add(path(d, fill=water, stroke="#5fb2e6", sw=2.5))
    for y in (60, 95, 130):
        doc.add(path("M%s %s l0 18" % (cx - 3, y), stroke=WHITE, sw=3, opacity=0.9))
    for x, y in ((cx - 22, 150), (cx + 20, 142), (cx - 16, 128)):
        doc.add(circle(x, y, 4, "#e4f6ff", stroke="#5fb2e6", sw=1.5))


def plug(doc, n, pulled):
    col = doc.rad([(0, "#fff0b8"), (0.7, LEMON_DEEP), (1, "#f0b830")], cx=0.4, cy=0.35)
    chain = "#b8c4d4"
    if not pulled:        # hanging on its chain from the rim
        doc.add(path("M35 4 Q30 28 35 48", stroke=OUT, sw=7, stroke_dasharray="2 7"),
                path("M35 4 Q30 28 35 48", stroke=chain, sw=4, stroke_dasharray="2 7"),
                circle(35, 4, 4, chain, sw=2),
                path("M16 52 L54 52 L48 78 Q35 86 22 78 Z", fill=col, sw=3.5),
                rect(26, 44, 18, 10, "#ffe680", rx=4, sw=3),
                shine(24, 62, 5, 9, rot=10))
    else:                 # pulled out, lying on the floor with its chain and a splash
        doc.add(path("M10 70 Q22 56 34 66 Q44 74 58 62", stroke=OUT, sw=7, stroke_dasharray="2 7"),
                path("M10 70 Q22 56 34 66 Q44 74 58 62", stroke=chain, sw=4, stroke_dasharray="2 7"),
                g([path("M16 52 L54 52 L48 78 Q35 86 22 78 Z", fill=col, sw=3.5),
                   rect(26, 44, 18, 10, "#ffe680", rx=4, sw=3), shine(24, 62, 5, 9, rot=10)],
                  transform="rotate(-70 35 64) translate(0 4)"),
                ellipse(35, 84, 30, 5, WATER, sw=0, opacity=0.6),
                path("M12 24 q4 -10 8 0 M56 20 q4 -10 8 0 M34 14 q4 -10 8 0", stroke=WATER_DEEP, sw=3))


def bath_table(doc):
    top = doc.lin([(0, "#e7fff2"), (1, MINT)])
    doc.add(rect(38, 70, 18, 88, WOOD, rx=8, sw=3.5), rect(184, 70, 18, 88, WOOD, rx=8, sw=3.5),
            rect(24, 56, 192, 26, "#a8e8c6", rx=12, sw=3.5),
            rect(8, 16, 224, 46, top, rx=22, sw=3.5),
            path("M30 26 L210 26", stroke=WHITE, sw=5, opacity=0.8))
    for x in (60, 120, 180):
        doc.add(circle(x, 69, 4, WHITE, sw=0, opacity=0.9))


def brush(doc):
    wood = doc.lin([(0, "#ffe6c2"), (1, WOOD_DEEP)])
    doc.add(path("M78 26 Q104 16 122 10 Q130 10 128 20 Q112 34 84 42 Z", fill=wood, sw=3),
            circle(124, 14, 4, WHITE, sw=0, opacity=0.8))
    for k in range(9):
        x = 12 + k * 8
        doc.add(path("M%s 44 L%s 60" % (x, x - 2), stroke="#ffd45a", sw=5), path("M%s 44 L%s 60" % (x, x - 2),
                                                                                 stroke=OUT, sw=1))
    doc.add(path("M6 46 Q4 24 30 20 L76 20 Q92 24 88 46 Z", fill=wood, sw=3.5),
            path("M18 30 L70 28", stroke=WHITE, sw=4, opacity=0.6),
            heart(47, 34, 6, "#ff8fbe", sw=1.5))


def spray_bottle(doc):
    """Trigger spray; the nozzle points left at the top so the tilted bottle sprays down-left."""
    body = doc.lin([(0, "#e4fbff"), (1, "#9fdcf7")], 0, 0, 1, 0)
    doc.add(path("M24 62 Q22 52 34 50 L58 50 Q70 52 68 62 L72 128 Q70 136 60 136 L30 136 Q20 136 20 128 Z",
                 fill=body, sw=3.5),
            rect(32, 38, 28, 14, WHITE, rx=4, sw=3),
            path("M30 40 L30 16 Q30 8 40 8 L66 8 Q74 8 74 18 L74 28 Q70 40 56 40 Z", fill=PINK_DEEP, sw=3.5),
            rect(4, 10, 28, 12, PINK_DEEP, rx=5, sw=3),
            path("M52 40 Q50 54 44 60", stroke=OUT, sw=8), path("M52 40 Q50 54 44 60", stroke="#ffb3d1", sw=4),
            path("M36 80 L36 124", stroke=WHITE, sw=6, opacity=0.7),
            circle(50, 96, 12, WHITE, stroke=WATER_DEEP, sw=2.5), circle(46, 92, 3, WATER_DEEP, sw=0))


def lotion_bottle(doc):
    body = doc.lin([(0, "#fff4fb"), (1, "#ffc4dc")], 0, 0, 1, 0)
    doc.add(rect(30, 10, 10, 28, WHITE, rx=3, sw=3), path("M40 14 L58 14", stroke=OUT, sw=9),
            path("M40 14 L58 14", stroke=WHITE, sw=5),
            rect(22, 34, 26, 14, MINT_DEEP, rx=5, sw=3),
            rect(10, 46, 50, 70, body, rx=18, sw=3.5),
            heart(35, 82, 10, "#ff8fbe", sw=2), path("M20 60 L20 100", stroke=WHITE, sw=5, opacity=0.7))


def shower_icon(doc):
    """The hand shower lying on its little dish on the table."""
    doc.add(ellipse(50, 80, 44, 14, "#ffe3ef", sw=3),
            path("M20 62 Q6 40 26 30 Q52 20 62 44", stroke=OUT, sw=9), path("M20 62 Q6 40 26 30 Q52 20 62 44",
                                                                             stroke="#cfe0ee", sw=5))
    doc.add(g(shower_head(doc, 0.55), transform=tr(58, 56, -30)))


def shower_head(doc, s=1.0):
    """A round shower head facing down, centred on its spray face."""
    metal = doc.lin([(0, "#ffffff"), (1, "#b9cbe0")])
    p = [path("M18 -24 L54 -56", stroke=OUT, sw=22), path("M18 -24 L54 -56", stroke="#dfe8f2", sw=16),
         path("M-38 0 Q-40 -34 0 -36 Q40 -34 38 0 Z", fill=metal, sw=4),
         ellipse(0, 2, 40, 12, "#9fd6fb", sw=4)]
    for k in range(-3, 4):
        p.append(circle(k * 9, 2 + (abs(k) % 2) * 2, 2.2, "#3f8fd3", sw=0))
    p.append(path("M-24 -16 Q-16 -28 0 -28", stroke=WHITE, sw=5, opacity=0.8))
    return g(p, transform=tr(0, 0, 0, s))


# The held shower (120 x 120). The finger holds the picture's centre and the bath puts the
# spray emitter just below and right of it (+8, -2 design units, pixel (68, 62)). The head
# sits in the upper right, its spray face looking down and to the left with its centre at
# SHOWER_FACE, a little above the emitter, so the drops (Shawer.plist) fall from the face
# onto the twin while the head stays beside the face rather than over it. The handle runs
# down to the lower right, clear of the picture's edges.
SHOWER_FACE = (72, 46)
SHOWER_TILT = 32


def shower(doc):
    metal = doc.lin([(0, "#ffffff"), (0.55, "#e3ebf4"), (1, "#a9bdd3")])
    grip = doc.lin([(0, "#ffffff"), (1, "#c7d6e6")], 0, 0, 1, 0)
    doc.add(path("M92 48 L104 104", stroke=OUT, sw=17), path("M92 48 L104 104", stroke=grip, sw=11),   # handle
            path("M93 58 L101 96", stroke=WHITE, sw=3, opacity=0.8),
            ellipse(104, 106, 9, 5, PINK_DEEP, sw=3, transform="rotate(-10 104 106)"))            # hose cuff
    head = [path("M-26 0 Q-27 -30 0 -31 Q27 -30 26 0 Z", fill=metal, sw=4),                     # dome
            path("M-16 -12 Q-11 -22 2 -23", stroke=WHITE, sw=4, opacity=0.75),
            ellipse(0, 1, 26, 8, "#9fd6fb", sw=4)]                                              # spray face
    for k in range(-2, 3):
        head.append(circle(k * 8.5, 1.5 + (abs(k) % 2), 2.2, "#3f8fd3", sw=0))
    doc.add(g(head, transform=tr(SHOWER_FACE[0], SHOWER_FACE[1], SHOWER_TILT)))


RUB_CENTRE = (56, 56)


def towel(doc, frame):
    """Frame 1 hangs folded; frames 4..10 are the towel bunched up and rubbing."""
    cx, cy = doc.w / 2, doc.h / 2
    cloth = doc.lin([(0, "#fff2f8"), (1, "#ffbad6")])
    stripe = "#8fd0f5"
    if frame == 1:      # hangs by a loop from its own little gold hook at the picture's top
        doc.add(path("M98 22 Q110 -2 122 22", stroke=OUT, sw=9), path("M98 22 Q110 -2 122 22", stroke="#ff8fbe", sw=5),
                rect(92, 4, 36, 10, GOLD, rx=5, sw=2.5), circle(110, 9, 6, LEMON_DEEP, sw=2.5))
        doc.add(path("M62 22 Q110 34 158 22 Q168 60 166 110 Q170 150 164 188 Q110 200 56 188 Q50 150 54 110 "
                     "Q52 60 62 22 Z", fill=cloth, sw=4),
                path("M60 60 Q110 74 160 60", stroke="#e592b6", sw=4),
                path("M56 150 Q110 162 164 150 M56 166 Q110 178 164 166", stroke=stripe, sw=7),
                path("M74 70 Q70 110 74 140", stroke=WHITE, sw=8, opacity=0.6),
                heart(110, 110, 14, "#ff8fbe", sw=2.5))
        for x in range(64, 164, 12):       # fringe
            doc.add(path("M%s %s l0 10" % (x, 190 + (x - 110) ** 2 / 900.0), stroke=OUT, sw=6),
                    path("M%s %s l0 10" % (x, 190 + (x - 110) ** 2 / 900.0), stroke=cloth, sw=3))
        return
    # Rubbing: the bath counts the towel on a twin through a 70-point square above and to
    # the left of the towel's centre (at the towel's scale 0.65, pixels 2..110 of the
    # picture). The bunched cloth is drawn there, centred on RUB_CENTRE, with the corner
    # the child holds trailing down to the picture centre, under the finger.
    k = frame - 4
    cx, cy = RUB_CENTRE
    rot = (-24, -8, 12, 24, 10, -10, -20)[k]
    sq = (1.0, 0.92, 1.06, 0.95, 1.04, 0.9, 1.02)[k]
    wob = (0, 3, -2, 4, -3, 2, -1)[k]
    tail = "M%s %s Q%s %s %s %s Q%s %s %s %s Q%s %s %s %s Z" % tuple(f(float(v)) for v in (
        cx + 32, cy + 8, cx + 46, cy + 26 + wob, 108 + wob, 104, 116 + wob, 114, 104, 110,
        cx + 28, cy + 46 - wob, cx + 8, cy + 34))
    doc.add(path(tail, fill=cloth, sw=4),
            path("M%s %s Q%s %s %s %s" % tuple(f(float(v)) for v in (cx + 22, cy + 26, cx + 38, cy + 36 + wob,
                                                                       102 + wob, 104)), stroke=stripe, sw=5))
    pts = []
    for i in range(10):
        a = i * 2 * math.pi / 10
        rr = 48 + 7 * math.sin(i * 2.3 + k * 1.1)
        pts.append((rr * math.cos(a), rr * math.sin(a) * 0.82 * sq))
    body = [path(smooth(pts), fill=cloth, sw=4),
            path("M-34 7 Q-7 -3 20 10 Q34 16 41 5", stroke=stripe, sw=6),
            path("M-31 18 Q-4 8 23 20", stroke=stripe, sw=6),
            path("M-27 -21 Q0 -34 27 -21", stroke="#e592b6", sw=3.5),
            path("M-14 -25 Q-27 -7 -20 14", stroke=WHITE, sw=5, opacity=0.6),
            heart(4, -4, 7, "#ff8fbe", sw=2)]
    doc.add(g(body, transform=tr(cx, cy, rot)))
    # rubbing lines and a few drops flying off the cloth
    for i in range(3):
        a = math.radians(rot * 2 + i * 50 + k * 20 + 150)
        x = min(max(cx + 62 * math.cos(a), 8), 150)
        y = min(max(cy + 56 * math.sin(a), 8), 150)
        doc.add(circle(x, y, 4.5, "#e4f6ff", stroke=WATER_DEEP, sw=2))
    doc.add(path("M%s %s q-9 8 0 16 M%s %s q9 8 0 16" % (cx - 50, cy - 8 + k * 2, cx + 50, cy - 8 - k * 2),
                 stroke=OUT_SOFT, sw=3, opacity=0.7))


def duck(doc, x, y, s=1.0, flip=False):
    body = doc.rad([(0, "#fff8c0"), (0.7, "#ffe066"), (1, "#f5c030")], cx=0.4, cy=0.35)
    p = [path("M-34 6 Q-40 -20 -10 -18 Q14 -18 22 -6 Q40 -10 40 10 Q40 30 6 32 Q-30 32 -34 6 Z", fill=body, sw=3),
         circle(-12, -30, 18, body, sw=3), path("M-30 -30 L-44 -26 L-30 -22 Z", fill="#ff9b5a", sw=2.5),
         circle(-16, -34, 3.5, EYE, sw=0), circle(-17, -35, 1.2, WHITE, sw=0),
         ellipse(-6, -24, 4, 2.5, BLUSH, sw=0), path("M4 8 Q14 16 24 6", sw=2.5)]
    return g(p, transform="translate(%s %s) scale(%s %s)" % (f(x), f(y), f(-s if flip else s), f(s)))


def bath_shelf(doc):
    """Wall shelf with rubber ducks and folded towels; the middle hides behind the girl."""
    doc.add(rect(20, 180, 520, 22, WOOD, rx=10, sw=4), path("M60 202 L80 226 M500 202 L480 226", sw=8, stroke=WOOD_DEEP))
    doc.add(duck(doc, 80, 140, 1.4), duck(doc, 140, 158, 0.8, flip=True))
    for i, col in enumerate((PINK, BLUE, MINT)):
        doc.add(rect(440, 150 - i * 26, 86, 28, col, rx=12, sw=3.5))
    doc.add(duck(doc, 482, 66, 0.8))


# ---- dress-up -------------------------------------------------------------------

def dustbin(doc):
    """An open, lidless bin seen a little from above (120 x 150, shown at (84, 120)).

    The old diapers fly to design (85, 190) and stay there at half size, their lower
    edge at about y 171; the opening is drawn around that point (pixels y 8..44, design
    187..151), so a landed diaper covers the back rim and lies inside the mouth, on the
    tissues that fill the bin, with the front rim showing below it.
    """
    cx, cy, rx, ry = 60, 26, 54, 18
    inside = doc.lin([(0, mix(MINT_DEEP, OUT, 0.2)), (0.45, mix(MINT_DEEP, OUT, 0.5)), (1, mix(MINT_DEEP, OUT, 0.8))])
    body = doc.lin([(0, "#e8fff3"), (1, "#8edcb2")], 0, 0, 1, 0)
    # inside: the dark back wall, then a heap of crumpled tissues filling the bin to a
    # little below the back rim, so a landed diaper lies on it, in the bin's mouth
    heap = [ellipse(cx, cy, rx, ry, inside, sw=0)]
    for x, y, r, col in ((22, 32, 13, "#eef6ff"), (40, 27, 12, WHITE), (84, 27, 13, "#fff0f6"), (100, 32, 12, WHITE),
                         (60, 30, 14, "#f4fbff"), (30, 40, 11, "#fff0f6"), (90, 40, 11, "#eef6ff"), (60, 42, 12, WHITE)):
        heap.append(circle(x, y, r, col, stroke=mix("#cfe0ee", OUT, 0.25), sw=2))
        heap.append(path("M%s %s q%s %s %s %s" % tuple(f(float(v)) for v in (x - r * 0.5, y - r * 0.1, r * 0.4,
                                                                              -r * 0.4, r * 0.9, 0)),
                         stroke="#cfe0ee", sw=1.8))
    doc.add(g(heap, clip_path=doc.clip(ellipse(cx, cy, rx, ry, "#000", sw=0))))
    doc.add(path("M%s %s A%s %s 0 0 0 %s %s L98 138 Q96 148 86 148 L34 148 Q24 148 22 138 Z" % (
                cx - rx, cy, rx, ry, cx + rx, cy), fill=body, sw=4),
            path("M40 56 L44 130 M60 58 L60 132 M80 56 L76 130", stroke=WHITE, sw=6, opacity=0.7),
            heart(60, 96, 12, "#ff8fbe", sw=2.5),
            ellipse(cx, cy, rx, ry, "none", stroke=OUT, sw=11),
            ellipse(cx, cy, rx, ry, "none", stroke="#6fcf9f", sw=5.5),
            path("M%s %s A%s %s 0 0 0 %s %s" % (cx - rx + 14, cy + 9, rx, ry, cx + 6, cy + ry + 1), stroke=WHITE,
                 sw=2.5, opacity=0.7))
    doc.add(rect(92, 136, 22, 10, "#6fcf9f", rx=4, sw=3))


def twin_portrait(doc):
    """A framed picture of the two babies, hanging on the wall."""
    from baby import head
    frame = doc.lin([(0, "#ffe1b8"), (1, WOOD_DEEP)])
    doc.add(path("M110 8 L50 46 M110 8 L170 46", stroke=OUT_SOFT, sw=3), circle(110, 8, 5, GOLD, sw=2.5))
    doc.add(rect(20, 40, 180, 170, frame, rx=30, sw=4), rect(36, 56, 148, 138, doc.lin([(0, "#fff4fb"), (1, "#e3f3ff")]),
                                                             rx=20, sw=3))
    doc.add(head(doc, "girl", 78, 130, 32, "happy", "grin", -8), head(doc, "boy", 142, 130, 32, "happy", "grin", 8))
    doc.add(heart(110, 88, 9, PINK_DEEP, sw=2), soft_star(doc, 56, 80, 8, sw=1.5), soft_star(doc, 166, 84, 7, sw=1.5))


def changing_table(doc, who):
    col = doc.lin([(0, "#fff2f8"), (1, PINK)]) if who == "girl" else doc.lin([(0, "#f0f9ff"), (1, BLUE)])
    deep = PINK_DEEP if who == "girl" else BLUE_DEEP
    doc.add(rect(40, 200, 24, 18, WOOD_DEEP, rx=6, sw=3), rect(276, 200, 24, 18, WOOD_DEEP, rx=6, sw=3),
            rect(26, 64, 288, 142, col, rx=18, sw=4))
    for i in range(2):
        doc.add(rect(44, 82 + i * 60, 252, 48, WHITE, rx=12, sw=3, opacity=0.9),
                circle(170, 106 + i * 60, 8, deep, sw=2.5))
    pad = doc.lin([(0, WHITE), (1, "#e7f6ff" if who == "boy" else "#ffe9f3")])
    doc.add(rect(10, 34, 320, 38, pad, rx=19, sw=4))
    for x in range(40, 320, 40):
        doc.add(circle(x, 53, 4, deep, sw=0, opacity=0.6))


CATEGORY_COLOURS = {1: ("#ffe0ee", PINK_DEEP), 5: ("#e0f2ff", BLUE_DEEP), 4: ("#e6fbef", MINT_DEEP),
                    3: ("#fff6cf", LEMON_DEEP), 2: ("#efe6ff", LILAC_DEEP)}


def menu_icon(doc, k):
    """Round category buttons: 1 bow and cap, 5 tops, 4 pants, 3 tights and socks, 2 shoes.

    Drawn on a 110 frame and scaled to the picture's size: the column stands so close to
    the Next button that the pictures must stay narrower than 90 pixels to keep clear of it."""
    start = len(doc.body)
    light, deep = CATEGORY_COLOURS[k]
    c = 55
    doc.add(circle(c, c + 3, c - 6, mix(deep, OUT, 0.3), sw=0, opacity=0.5),
            circle(c, c, c - 6, doc.rad([(0, WHITE), (0.6, light), (1, deep)], cx=0.4, cy=0.3, r=0.8), sw=4),
            shine(c - 20, c - 26, 16, 8))
    if k == 1:
        doc.add(path("M34 48 C22 30 14 50 22 58 C14 66 24 80 34 62 Z", fill="#ff8fbe", sw=3),
                path("M34 48 C46 30 54 50 46 58 C54 66 44 80 34 62 Z", fill="#ff8fbe", sw=3), circle(34, 56, 6, "#ff5fa0", sw=3),
                path("M58 64 C58 40 92 40 92 64 Z", fill="#7fc2f5", sw=3), path("M74 64 L100 64 Q100 70 92 70 L74 68 Z",
                                                                               fill="#3f8fd3", sw=3))
    elif k == 5:
        doc.add(path("M38 34 Q55 42 72 34 L90 46 L82 58 L76 54 L76 84 L34 84 L34 54 L28 58 L20 46 Z",
                     fill="#9fd2f7", sw=3.5), soft_star(doc, 55, 62, 9, sw=2))
    elif k == 4:
        doc.add(path("M34 32 L76 32 L80 86 L60 86 L55 56 L50 86 L30 86 Z", fill="#6fcf9f", sw=3.5),
                path("M34 40 L76 40", stroke=WHITE, sw=4))
    elif k == 3:
        doc.add(path("M40 26 L58 26 L58 66 Q58 84 42 84 Q28 84 28 74 Q28 66 40 64 Z", fill="#ffd6ec", sw=3.5),
                path("M40 36 L58 36 M40 46 L58 46", stroke="#ff9ccb", sw=4),
                path("M64 38 L80 38 L80 70 Q80 84 66 84 Q56 84 56 76 Q56 70 64 68 Z", fill=WHITE, sw=3.5),
                path("M64 46 L80 46", stroke=BLUE_DEEP, sw=4))
    elif k == 2:
        doc.add(path("M22 70 Q22 50 38 50 L56 56 Q82 60 86 72 Q88 82 76 82 L30 82 Q22 82 22 70 Z",
                     fill="#ffc94a", sw=3.5), path("M40 56 l6 8 M50 58 l4 8", stroke=WHITE, sw=3),
                path("M24 78 L86 78", stroke=WHITE, sw=3))
    else:
        raise ValueError("no category %d" % k)
    wrap_scaled(doc, start, doc.w / 110.0)


# ---- feeding ------------------------------------------------------------------------

def kitchen_table(doc):
    cloth = doc.lin([(0, "#fffaf0"), (1, "#ffe2ef")])
    top = doc.lin([(0, "#ffe9cf"), (1, WOOD)])
    w = doc.w
    for x in (70, w - 70):
        doc.add(rect(x - 14, 140, 28, 150, WOOD_DEEP, rx=10, sw=4))
    doc.add(path("M10 40 Q10 6 60 6 L%s 6 Q%s 6 %s 40 L%s 80 L10 80 Z" % (w - 60, w - 10, w - 10, w - 10), fill=top, sw=4))
    d = "M6 78 L%s 78 L%s 140 " % (w - 6, w - 6)
    n = 12
    for i in range(n):
        x0 = w - 6 - i * (w - 12) / n
        x1 = x0 - (w - 12) / n
        d += "Q%s %s %s %s " % (f((x0 + x1) / 2), 166, f(x1), 140)
    d += "Z"
    doc.add(path(d, fill=cloth, sw=4))
    for i in range(n):
        x = 6 + (i + 0.5) * (w - 12) / n
        doc.add(circle(x, 112, 6, PINK_DEEP if i % 2 else BLUE_DEEP, sw=0, opacity=0.7))
    doc.add(path("M40 20 L%s 20" % (w - 40), stroke=WHITE, sw=5, opacity=0.6))


def high_chair(doc, who, front, seat_y):
    """High chair; the back picture has backrest, seat and back legs, the front one the tray and front legs."""
    col = doc.lin([(0, "#fff0f7"), (1, PINK)]) if who == "girl" else doc.lin([(0, "#eef8ff"), (1, BLUE)])
    deep = PINK_DEEP if who == "girl" else BLUE_DEEP
    toward = 1 if who == "girl" else -1          # the tray reaches towards the table
    cx = doc.w / 2
    if not front:
        doc.add(path("M%s %s L%s 392 M%s %s L%s 392" % (cx - 50, seat_y + 20, cx - 90, cx + 50, seat_y + 20, cx + 90),
                     stroke=OUT, sw=16), path("M%s %s L%s 392 M%s %s L%s 392" % (
                         cx - 50, seat_y + 20, cx - 90, cx + 50, seat_y + 20, cx + 90), stroke=WOOD, sw=10))
        doc.add(rect(cx - 80, 20, 160, seat_y - 10, col, rx=40, sw=4),
                rect(cx - 62, 40, 124, seat_y - 50, WHITE, rx=30, sw=3, opacity=0.7),
                heart(cx, 70, 14, deep, sw=2.5) if who == "girl" else soft_star(doc, cx, 70, 17, fill=deep, sw=2.5),
                rect(cx - 92, seat_y, 184, 30, col, rx=14, sw=4))
    else:
        doc.add(path("M%s %s L%s 392 M%s %s L%s 392" % (cx - 40, seat_y + 40, cx - 70, cx + 40, seat_y + 40, cx + 70),
                     stroke=OUT, sw=18), path("M%s %s L%s 392 M%s %s L%s 392" % (
                         cx - 40, seat_y + 40, cx - 70, cx + 40, seat_y + 40, cx + 70), stroke=WOOD, sw=12))
        doc.add(path("M%s %s L%s %s" % (cx - 60, seat_y + 36, cx + 60, seat_y + 36), stroke=OUT, sw=14),
                path("M%s %s L%s %s" % (cx - 60, seat_y + 36, cx + 60, seat_y + 36), stroke=WOOD, sw=8))
        x0, x1 = (cx - 100, cx + 118) if toward > 0 else (cx - 118, cx + 100)
        doc.add(rect(x0, seat_y - 28, x1 - x0, 26, col, rx=13, sw=4),
                path("M%s %s L%s %s" % (x0 + 16, seat_y - 20, x1 - 16, seat_y - 20), stroke=WHITE, sw=5, opacity=0.8))


def napkin_box(doc):
    box = doc.lin([(0, "#f0fff6"), (1, MINT)])
    doc.add(path("M46 34 Q40 10 58 4 Q64 22 80 14 Q80 34 70 40 Z", fill=WHITE, sw=3),
            rect(10, 34, 100, 62, box, rx=12, sw=4), ellipse(60, 40, 24, 6, "#6fcf9f", sw=3),
            heart(38, 70, 9, "#ff8fbe", sw=2), circle(80, 66, 6, LEMON_DEEP, sw=2), circle(62, 80, 4, BLUE_DEEP, sw=0))


def paper_napkin(doc, frame):
    """Frame 1 is the clean tissue; 2..7 wipe: it crumples, turns and sparkles."""
    cx, cy = doc.w / 2, doc.h / 2
    k = frame - 1
    rot = (0, -18, 12, -10, 16, -6, 8)[k]
    crumple = (0, 0.3, 0.5, 0.6, 0.7, 0.75, 0.8)[k]
    pts = []
    for i in range(12):
        a = i * 2 * math.pi / 12
        rr = 42 * (1 - 0.25 * crumple) + (6 * crumple) * ((-1) ** i)
        pts.append((rr * math.cos(a) * (1.0 if k == 0 else 1.05), rr * math.sin(a)))
    if k == 0:
        shape = path("M-40 -36 Q0 -44 40 -36 Q46 0 40 38 Q0 44 -40 38 Q-46 0 -40 -36 Z", fill=WHITE, sw=3)
    else:
        shape = path(smooth(pts), fill=WHITE, sw=3)
    fold = path("M-26 -10 Q0 -20 24 -6 M-20 14 Q4 4 26 16", stroke="#d7e6f2", sw=3)
    doc.add(g([shape, fold, heart(0, 2, 7, "#ffb3d1", sw=1.5)], transform=tr(cx, cy, rot)))
    if k > 0:
        for i in range(3):
            a = math.radians(k * 55 + i * 120)
            doc.add(soft_star(doc, cx + 46 * math.cos(a), cy + 46 * math.sin(a), 7 + (i + k) % 3 * 2,
                              fill="#fff5b0", sw=1.5))


def milk_bottle(doc, who):
    """Drawn left of the picture's centre line: turned a quarter to drink, the picture's
    left side is its bottom, and the teat then meets the mouth rather than the cheek."""
    cap = PINK_DEEP if who == "girl" else BLUE_DEEP
    glass = doc.lin([(0, "#ffffff", 0.95), (1, "#e8f1fa", 0.95)], 0, 0, 1, 0)
    doc.add(path("M20 26 Q20 6 28 4 Q36 6 36 26 Z", fill="#ffe2b8", sw=3),
            rect(12, 22, 32, 16, cap, rx=6, sw=3),
            rect(8, 36, 40, 70, glass, rx=12, sw=3.5),
            rect(12, 58, 32, 44, "#fffdf5", rx=8, sw=0),
            path("M12 58 L44 58", stroke="#e9e2cf", sw=2),
            path("M40 48 L46 48 M40 64 L46 64 M40 80 L46 80", stroke=cap, sw=2.5),
            path("M18 46 L18 96", stroke=WHITE, sw=4, opacity=0.9))
    doc.body = ['<g transform="translate(-4 0)">'] + doc.body + ["</g>"]


def food_bowl(doc, who):
    col = doc.lin([(0, "#fff0f7"), (1, PINK_DEEP)]) if who == "girl" else doc.lin([(0, "#eef8ff"), (1, BLUE_DEEP)])
    doc.add(ellipse(65, 20, 58, 12, "#ffb561", stroke="#d98a3a", sw=3),
            circle(48, 16, 5, "#ffd9a0", sw=0), circle(78, 20, 4, "#ffd9a0", sw=0),
            path("M6 20 Q10 62 65 64 Q120 62 124 20 Q65 34 6 20 Z", fill=col, sw=3.5),
            path("M20 34 Q40 50 70 50", stroke=WHITE, sw=5, opacity=0.6))


def spoon(doc, who, full):
    """Handle up and out, bowl low and in: the girl's bowl at the right, the boy's at the left."""
    col = PINK_DEEP if who == "girl" else BLUE_DEEP
    metal = doc.lin([(0, WHITE), (1, "#c9d6e4")])
    p = [path("M10 12 L70 34", stroke=OUT, sw=14), path("M10 12 L70 34", stroke=col, sw=8),
         ellipse(85, 40, 20, 12, metal, sw=3, transform="rotate(20 85 40)")]
    if full:
        p.append(ellipse(85, 38, 14, 7, "#ffb561", stroke="#d98a3a", sw=2, transform="rotate(20 85 38)"))
    else:
        p.append(shine(80, 38, 6, 3, rot=20))
    if who == "boy":
        doc.add(g(p, transform="translate(%d 0) scale(-1 1)" % doc.w))
    else:
        doc.add(*p)


# ---- bedtime -----------------------------------------------------------------------

def bed(doc, who):
    """Bed 340 x 300: headboard at the left with a moon night-light at (26, 145)."""
    col = doc.lin([(0, "#fff0f7"), (1, PINK)]) if who == "girl" else doc.lin([(0, "#eef8ff"), (1, BLUE)])
    deep = PINK_DEEP if who == "girl" else BLUE_DEEP
    doc.add(rect(22, 250, 24, 44, WOOD_DEEP, rx=8, sw=3.5), rect(300, 250, 24, 44, WOOD_DEEP, rx=8, sw=3.5))
    doc.add(rect(296, 96, 38, 170, col, rx=18, sw=4))                                   # footboard
    doc.add(rect(30, 150, 296, 100, doc.lin([(0, WOOD), (1, WOOD_DEEP)]), rx=16, sw=4))   # frame
    doc.add(rect(40, 104, 278, 58, doc.lin([(0, WHITE), (1, "#eef0ff")]), rx=22, sw=4))   # mattress top
    for x in range(80, 300, 50):
        doc.add(circle(x, 200, 7, WHITE, sw=0, opacity=0.6))
    doc.add(path("M4 280 L4 60 Q4 14 40 14 Q60 14 60 60 L60 280 Z", fill=col, sw=4))         # headboard
    doc.add(path("M16 250 L16 70 Q16 30 40 30", stroke=WHITE, sw=6, opacity=0.7))
    moon_fill = doc.rad([(0, "#fffbe0"), (0.7, LEMON), (1, LEMON_DEEP)], cx=0.4, cy=0.35)
    doc.add(circle(28, 145, 26, "#fff8d0", sw=0, opacity=0.5),
            moon(36, 145, 21, moon_fill, sw=3.5),
            circle(26, 64, 5, deep, sw=0), soft_star(doc, 30, 92, 8, sw=2))


def reading_book(doc, frame):
    """Bedtime storybook on a nightstand; the page turns and a little moon rises."""
    stand = doc.lin([(0, "#fff4e4"), (1, WOOD)])
    doc.add(rect(30, 240, 18, 18, WOOD_DEEP, rx=5, sw=3), rect(172, 240, 18, 18, WOOD_DEEP, rx=5, sw=3),
            rect(20, 150, 180, 96, stand, rx=16, sw=4), rect(36, 176, 148, 52, WHITE, rx=12, sw=3, opacity=0.8),
            circle(110, 202, 7, LILAC_DEEP, sw=2.5))
    cov = doc.lin([(0, "#efe6ff"), (1, LILAC_DEEP)])
    doc.add(path("M110 150 L22 142 L30 60 L110 70 L190 60 L198 142 Z", fill=cov, sw=4),
            path("M110 144 L32 136 L38 68 L110 78 Z", fill=CREAM, sw=3),
            path("M110 144 L188 136 L182 68 L110 78 Z", fill=CREAM, sw=3))
    doc.add(circle(72, 106, 12, LEMON, sw=2.5), path("M140 118 q10 -16 20 0 q10 -16 20 0", stroke=BLUE_DEEP, sw=3))
    if frame == 1:
        doc.add(path("M110 144 L150 128 L154 60 L110 78 Z", fill=WHITE, sw=3))
        doc.add(moon(116, 37, 17, doc.rad([(0, "#fffbe0"), (1, LEMON_DEEP)]), sw=3),
                soft_star(doc, 160, 30, 9, sw=2), soft_star(doc, 66, 36, 7, sw=2))
    else:
        doc.add(soft_star(doc, 150, 44, 7, sw=2), soft_star(doc, 80, 30, 9, sw=2))


def candle(doc, frame):
    """Six flicker frames; the candle itself never moves so the frames register exactly.
    It stands in the right half of its picture, clear of the main menu's duck button,
    which reaches 6 points into the picture's left side."""
    k = frame - 1
    sway = (0, 3, -2, 4, -3, 1)[k]
    tall = (1.0, 1.1, 0.92, 1.05, 0.96, 1.12)[k]
    glow_r = (30, 34, 28, 33, 29, 35)[k]
    cx = 46
    doc.add(ellipse(cx, 32, 16, glow_r, doc.rad([(0, "#fff3b0", 0.8), (1, "#fff3b0", 0)], cx=0.5, cy=0.5, r=0.5),
                    sw=0))
    doc.add(ellipse(cx, 118, 15, 6, "#ffd9e8", sw=3), path("M%s 117 Q%s 126 %s 117" % (cx - 15, cx, cx + 15),
                                                              stroke=OUT, sw=3),
            rect(cx - 11, 50, 22, 64, doc.lin([(0, WHITE), (1, "#ffe6f0")], 0, 0, 1, 0), rx=6, sw=3),
            path("M%s 56 q4 8 0 14" % (cx + 5), stroke="#ffc4dc", sw=3),
            path("M%s 50 L%s 44" % (cx, cx), stroke=OUT, sw=2.5))
    fy = 44
    h = 26 * tall
    d = "M%s %s Q%s %s %s %s Q%s %s %s %s Q%s %s %s %s Z" % tuple(f(v) for v in (
        cx, fy, cx - 10, fy - h * 0.35, cx + sway, fy - h, cx + 10, fy - h * 0.35, cx + 2, fy, cx, fy + 1, cx, fy))
    doc.add(path(d, fill=doc.lin([(0, "#fff8d0"), (0.5, "#ffd24a"), (1, "#ff9b4a")]), sw=2.5))
    doc.add(ellipse(cx + sway * 0.3, fy - h * 0.3, 3.5, 6 * tall, WHITE, sw=0, opacity=0.85))


# ---- main menu pram ------------------------------------------------------------------

def pram(doc):
    body = doc.lin([(0, "#f4eeff"), (1, LILAC_DEEP)])
    hood = doc.lin([(0, "#ffe6f2"), (1, PINK_DEEP)])
    doc.add(path("M230 120 L268 60 Q276 48 288 52", stroke=OUT, sw=10), path("M230 120 L268 60 Q276 48 288 52",
                                                                            stroke="#c9d6e4", sw=5))
    for x in (80, 210):
        doc.add(circle(x, 238, 32, "#6b5a60", sw=4), circle(x, 238, 14, "#f0e8ff", sw=3))
    doc.add(path("M80 238 L120 200 M210 238 L170 200", stroke="#c9d6e4", sw=6))
    # a teddy peeking out from under the hood
    doc.add(circle(130, 96, 22, "#e7b98a", sw=3.5), circle(178, 96, 22, "#e7b98a", sw=3.5),
            circle(154, 120, 40, "#f2cda3", sw=3.5),
            circle(140, 112, 5, EYE, sw=0), circle(168, 112, 5, EYE, sw=0),
            ellipse(154, 130, 12, 9, "#fff0dc", sw=2.5), circle(154, 126, 4, EYE, sw=0))
    doc.add(path("M40 130 Q40 210 150 212 Q260 210 262 130 Z", fill=body, sw=4),
            path("M40 130 L262 130", stroke=WHITE, sw=8),
            path("M40 130 Q42 40 130 30 L140 130 Z", fill=hood, sw=4),
            path("M60 120 Q62 60 120 46", stroke=WHITE, sw=5, opacity=0.7),
            heart(190, 170, 14, "#ff8fbe", sw=2.5), soft_star(doc, 110, 172, 12, sw=2))
