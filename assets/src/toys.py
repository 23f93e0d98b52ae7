"""The ten toys of the playroom, as fragments drawn around (x, y).

The same functions draw a toy lying on the floor (its own picture) and the toy
in a twin's hands in the reaction frames, so the two always match.
"""

import math
from svg import *


def ladybug(doc, x, y, r, wings=False):
    shell = doc.rad([(0, "#ffb0a8"), (0.6, "#ff6b6b"), (1, "#e04a52")], cx=0.4, cy=0.35, r=0.7)
    p = []
    if wings:
        p += [ellipse(x - r * 0.8, y - r * 0.6, r * 0.6, r * 0.35, "#eaf6ff", stroke=OUT_SOFT, sw=2, opacity=0.85,
                      transform="rotate(-30 %s %s)" % (f(x - r * 0.8), f(y - r * 0.6))),
              ellipse(x + r * 0.8, y - r * 0.6, r * 0.6, r * 0.35, "#eaf6ff", stroke=OUT_SOFT, sw=2, opacity=0.85,
                      transform="rotate(30 %s %s)" % (f(x + r * 0.8), f(y - r * 0.6)))]
    p += [circle(x, y - r * 0.75, r * 0.45, "#5a4048", sw=2.5),
          circle(x - r * 0.18, y - r * 0.85, r * 0.1, WHITE, sw=0), circle(x + r * 0.18, y - r * 0.85, r * 0.1, WHITE, sw=0),
          path("M%s %s q-6 -12 -12 -12 M%s %s q6 -12 12 -12" % (f(x - r * 0.2), f(y - r * 1.1), f(x + r * 0.2),
                                                               f(y - r * 1.1)), sw=2.5),
          circle(x, y, r, shell, sw=3),
          path("M%s %s L%s %s" % (f(x), f(y - r), f(x), f(y + r)), sw=2.5)]
    for dx, dy, rr in ((-0.5, -0.3, 0.18), (0.5, -0.3, 0.18), (-0.45, 0.35, 0.15), (0.45, 0.35, 0.15)):
        p.append(circle(x + dx * r, y + dy * r, rr * r, "#5a4048", sw=0))
    p.append(shine(x - r * 0.45, y - r * 0.45, r * 0.22, r * 0.12))
    return g(p)


def ball(doc, x, y, r, who="girl", spin=0):
    a, b = ("#ff9cc8", "#fff08a") if who == "girl" else ("#8fd6ff", "#a8eab8")
    base = doc.rad([(0, WHITE), (1, "#f4f4f4")], cx=0.4, cy=0.35, r=0.8)
    p = [circle(0, 0, r, base, sw=0)]
    for k in range(3):
        ang = k * 120
        p.append(path("M0 0 L%s %s A%s %s 0 0 1 %s %s Z" % (
            f(r * math.cos(math.radians(ang))), f(r * math.sin(math.radians(ang))), f(r), f(r),
            f(r * math.cos(math.radians(ang + 60))), f(r * math.sin(math.radians(ang + 60)))), fill=a if k % 2 == 0 else b,
            sw=0))
    p.append(circle(0, 0, r * 0.18, WHITE, stroke=OUT, sw=2))
    body = g(p, transform=tr(x, y, spin))
    return g([body, circle(x, y, r, "none", sw=3), shine(x - r * 0.4, y - r * 0.45, r * 0.25, r * 0.13)])


def doll(doc, x, y, s=1.0):
    dress = doc.lin([(0, "#e9dcff"), (1, "#b9a0f5")])
    p = [path("M-30 10 Q0 -4 30 10 L42 62 Q0 74 -42 62 Z", fill=dress, sw=3),
         path("M-42 62 q7 7 14 0 q7 7 14 0 q7 7 14 0 q7 7 14 0 q7 7 14 0 q7 7 14 0", stroke=WHITE, sw=3),
         limb([(-24, 20), (-38, 40)], 11, SKIN, sw=2.5), limb([(24, 20), (38, 40)], 11, SKIN, sw=2.5),
         limb([(-14, 66), (-16, 84)], 12, SKIN, sw=2.5), limb([(14, 66), (16, 84)], 12, SKIN, sw=2.5),
         # yarn hair, lemon yellow, with two plaits
         circle(-28, -22, 11, LEMON_DEEP, sw=2.5), circle(28, -22, 11, LEMON_DEEP, sw=2.5),
         circle(0, -20, 26, SKIN, sw=3),
         path("M-26 -26 Q-20 -50 0 -48 Q20 -50 26 -26 Q12 -36 0 -30 Q-12 -36 -26 -26 Z", fill=LEMON_DEEP, sw=2.5),
         circle(-9, -18, 3.2, EYE, sw=0), circle(9, -18, 3.2, EYE, sw=0),
         path("M-6 -8 Q0 -3 6 -8", sw=2.2), ellipse(-15, -10, 4, 2.5, BLUSH, sw=0), ellipse(15, -10, 4, 2.5, BLUSH, sw=0),
         heart(0, 34, 7, PINK_DEEP, sw=2)]
    return g(p, transform=tr(x, y, 0, s))


def rattle(doc, x, y, s=1.0):
    top = doc.rad([(0, "#fff8c8"), (0.7, LEMON_DEEP), (1, "#f2b930")], cx=0.4, cy=0.35, r=0.7)
    p = [limb([(0, 10), (0, 64)], 14, "#ffb3d1", sw=3), circle(0, 72, 11, "#ffb3d1", sw=3),
         circle(0, -18, 32, top, sw=3),
         path("M-32 -18 Q0 -4 32 -18", stroke=PINK_DEEP, sw=4),
         circle(-12, -30, 5, PINK_DEEP, sw=0), circle(12, -30, 5, BLUE_DEEP, sw=0), circle(0, -40, 4, MINT_DEEP, sw=0),
         shine(-14, -32, 8, 4)]
    return g(p, transform=tr(x, y, 0, s))


def book_cover(doc, colour):
    return doc.lin([(0, "#ffd9ea"), (1, "#ff94be")]) if colour == "girl" else doc.lin([(0, "#d6efff"), (1, "#7fc2f5")])


def closed_book(doc, x, y, s, colour):
    cov = book_cover(doc, colour)
    p = [rect(-44, -32, 88, 64, WHITE, rx=6, sw=3, transform="translate(5 5)"),
         rect(-44, -32, 88, 64, cov, rx=8, sw=3),
         rect(-44, -32, 12, 64, mix(PINK_DEEP if colour == "girl" else BLUE_DEEP, "#000000", 0.05), rx=4, sw=3),
         soft_star(doc, 8, -2, 16, sw=2.5) if colour == "boy" else heart(8, -2, 13, "#ff5f9e", sw=2.5)]
    return g(p, transform=tr(x, y, 0, s))


def open_book(doc, x, y, s, open_t, page_t, colour):
    """A picture book held up: open_t 0 closed .. 1 open; page_t turns one page."""
    cov = book_cover(doc, colour)
    if open_t <= 0.05:
        return closed_book(doc, x, y, s, colour)
    w = 58 * open_t
    p = [path("M0 30 L%s 34 L%s -34 L0 -40 L%s -34 L%s 34 Z" % (f(-w - 6), f(-w - 6), f(w + 6), f(w + 6)), fill=cov, sw=3),
         path("M0 26 L%s 28 L%s -30 L0 -36 Z" % (f(-w), f(-w)), fill=CREAM, sw=2.5),
         path("M0 26 L%s 28 L%s -30 L0 -36 Z" % (f(w), f(w)), fill=CREAM, sw=2.5)]
    # pictures on the pages: a sun on the left, a duck on the right
    if open_t > 0.6:
        p += [circle(-w * 0.5, -6, 9, LEMON_DEEP, sw=2), circle(w * 0.5, -2, 9, LEMON, sw=2),
              circle(w * 0.5 + 7, -12, 6, LEMON, sw=2), path("M%s -12 l7 2 l-7 2" % f(w * 0.5 + 12), fill="#ffae7a", sw=1.5)]
    if 0.05 < page_t < 0.95:     # a page in mid-turn
        px = w * math.cos(page_t * math.pi)
        p.append(path("M0 26 L%s 28 L%s -30 L0 -36 Z" % (f(px), f(px)), fill=WHITE, sw=2.5))
    return g(p, transform=tr(x, y, 0, s))


def snake(doc, x, y, s, ph):
    body = doc.lin([(0, "#c9f5d2"), (1, "#79d39a")], 0, 0, 1, 0)
    pts = [(-80 + k * 16, 12 * math.sin(ph + k * 0.9)) for k in range(10)]
    d = "M" + " L".join("%s %s" % (f(a), f(b)) for a, b in pts)
    p = [path(d, stroke=OUT, sw=28), path(d, stroke="#8fdcaa", sw=22)]
    for k, (a, b) in enumerate(pts[1:-1]):
        if k % 2 == 0:
            p.append(circle(a, b, 4, LEMON_DEEP, sw=0))
    hx, hy = pts[-1]
    p += [ellipse(hx + 12, hy - 4, 20, 16, "#8fdcaa", sw=3), circle(hx + 14, hy - 10, 4, EYE, sw=0),
          circle(hx + 15, hy - 11, 1.5, WHITE, sw=0), path("M%s %s l10 2 l4 -4 M%s %s l4 4" % (
              f(hx + 30), f(hy - 2), f(hx + 40), f(hy)), stroke="#ff6b8a", sw=2.2),
          ellipse(hx + 8, hy + 2, 4, 2.5, BLUSH, sw=0)]
    return g(p, transform=tr(x, y, 0, s))


def jack_box(doc, x, y, s, jack_h=0.0, crank=0, wobble=0):
    box = doc.lin([(0, "#ffe9a8"), (1, "#ffc44d")])
    p = []
    if jack_h > 0:
        top = -40 - 80 * jack_h
        lean = 8 * math.sin(wobble * 1.3)
        zig = "M0 -40 " + " ".join("L%s %s" % (f((10 if k % 2 else -10) + lean * k / 6), f(-40 + (top + 40) * k / 6))
                                   for k in range(1, 7))
        p += [path(zig, stroke=OUT, sw=8), path(zig, stroke="#c0c8d8", sw=4)]
        hx, hy = lean, top - 18
        p += [path("M%s %s L%s %s L%s %s Z" % (f(hx - 20), f(hy - 16), f(hx), f(hy - 48), f(hx + 20), f(hy - 16)),
                   fill=LILAC_DEEP, sw=3), circle(hx, hy - 50, 6, LEMON_DEEP, sw=2.5),
              circle(hx, hy, 22, SKIN, sw=3), circle(hx - 8, hy - 4, 3.5, EYE, sw=0), circle(hx + 8, hy - 4, 3.5, EYE, sw=0),
              path("M%s %s Q%s %s %s %s" % (f(hx - 10), f(hy + 6), f(hx), f(hy + 16), f(hx + 10), f(hy + 6)), sw=2.5),
              circle(hx, hy + 1, 4.5, "#ff7b7b", sw=0),
              path("M%s %s q-14 6 -20 -2 q8 -10 20 2 Z M%s %s q14 6 20 -2 q-8 -10 -20 2 Z" % (
                  f(hx - 14), f(hy + 20), f(hx + 14), f(hy + 20)), fill=PINK, sw=2.5)]
        p.append(path("M-44 -40 L-74 -64 L-30 -48 Z", fill=PINK_DEEP, sw=3))   # lid flung open
    else:
        p.append(rect(-46, -50, 92, 12, PINK_DEEP, rx=4, sw=3))
    p += [rect(-44, -40, 88, 80, box, rx=10, sw=3.5),
          soft_star(doc, 0, 0, 20, fill=BLUE_DEEP, sw=2.5),
          circle(-26, 26, 5, MINT_DEEP, sw=0), circle(26, -26, 5, PINK_DEEP, sw=0)]
    ca = math.radians(crank)
    p += [path("M44 0 L56 0", sw=6), path("M56 0 L%s %s" % (f(56 + 14 * math.cos(ca)), f(14 * math.sin(ca))), sw=5),
          circle(56 + 14 * math.cos(ca), 14 * math.sin(ca), 6, RED, sw=2.5)]
    return g(p, transform=tr(x, y, 0, s))


def car(doc, x, y, s, wheel=0):
    body = doc.lin([(0, "#ffd0d0"), (1, "#ff7f86")])
    p = [path("M-64 6 Q-64 -14 -44 -16 L-26 -40 Q-18 -48 0 -48 L20 -48 Q34 -46 42 -30 L50 -16 Q66 -14 66 4 L66 16 "
              "L-64 16 Z", fill=body, sw=3.5),
         path("M-20 -36 L-6 -36 L-6 -18 L-32 -18 Z M4 -36 L20 -36 Q30 -34 36 -18 L4 -18 Z", fill="#dff3ff", sw=2.5),
         circle(58, -4, 5, LEMON, sw=2), rect(-66, 2, 10, 8, "#ffd86b", rx=2, sw=2)]
    for wx in (-38, 40):
        p.append(circle(wx, 18, 15, "#6b5a60", sw=3))
        p.append(circle(wx, 18, 6, "#e6e0e4", sw=0))
        a = math.radians(wheel)
        p.append(path("M%s %s L%s %s" % (f(wx - 8 * math.cos(a)), f(18 - 8 * math.sin(a)), f(wx + 8 * math.cos(a)),
                                          f(18 + 8 * math.sin(a))), stroke="#e6e0e4", sw=3))
    p.append(shine(-30, -6, 14, 4, rot=0))
    return g(p, transform=tr(x, y, 0, s))


# ---- toy pictures lying on the floor ------------------------------------------------

def floor_shadow(doc, y, rx):
    return ellipse(doc.w / 2, y, rx, rx * 0.18, "#7a4a3a", sw=0, opacity=0.15)


def toy_picture(doc, k):
    cx, cy = doc.w / 2, doc.h / 2
    if k == 1:
        doc.add(floor_shadow(doc, cy + 36, 40), ladybug(doc, cx, cy + 8, 34))
    elif k == 2:
        doc.add(floor_shadow(doc, cy + 38, 64), car(doc, cx, cy + 16, 1.0))
    elif k == 3:
        doc.add(floor_shadow(doc, cy + 44, 40), ball(doc, cx, cy, 44, "girl"))
    elif k == 4:
        doc.add(g(closed_book(doc, 0, 0, 1.0, "girl"), transform=tr(cx, cy, -8)))
    elif k == 5:
        doc.add(floor_shadow(doc, cy + 44, 34), doll(doc, cx, cy - 8, 0.72))
    elif k == 6:
        doc.add(g(closed_book(doc, 0, 0, 1.0, "boy"), transform=tr(cx, cy, 6)))
    elif k == 7:
        doc.add(floor_shadow(doc, cy + 26, 70), snake(doc, cx - 4, cy + 4, 0.95, 0.6))
    elif k == 8:
        doc.add(floor_shadow(doc, cy + 44, 48), jack_box(doc, cx - 6, cy + 4, 1.0))
    elif k == 9:
        doc.add(floor_shadow(doc, cy + 40, 38), ball(doc, cx, cy, 40, "boy"))
    elif k == 10:
        doc.add(g(rattle(doc, 0, 0, 0.82), transform=tr(cx, cy - 4, 35)))
    else:
        raise ValueError("no toy %d" % k)
