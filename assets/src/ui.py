"""Buttons, the hint arrow, the title, the certificate frame and small effect textures.

Buttons say what they do with a picture, never with words: a left arrow goes
back, a right arrow goes on, a triangle plays, a house goes home.
"""

import math
from svg import *


def round_button(doc, light, deep, icon):
    c = doc.w / 2
    r = c - 5
    sw = max(3.0, doc.w / 30.0)
    doc.add(circle(c, c + r * 0.06, r, mix(deep, OUT, 0.35), sw=0, opacity=0.55),
            circle(c, c, r, doc.rad([(0, WHITE), (0.55, light), (1, deep)], cx=0.4, cy=0.3, r=0.85), sw=sw),
            circle(c, c, r * 0.82, "none", stroke=WHITE, sw=sw * 0.8, opacity=0.6),
            shine(c - r * 0.38, c - r * 0.5, r * 0.3, r * 0.14))
    doc.add(g(icon, transform=tr(c, c, 0, r / 50.0)))


def icon_arrow(direction):
    # a chunky rounded arrow in a 100 x 100 box around (0, 0)
    pts = [(-30, -10), (2, -10), (2, -30), (34, 0), (2, 30), (2, 10), (-30, 10)]
    d = "M" + " L".join("%s %s" % p for p in pts) + " Z"
    t = "scale(-1 1)" if direction < 0 else None
    return g([path(d, fill=WHITE, sw=5.5, stroke_linejoin="round")], transform=t)


def back_button(doc):
    round_button(doc, "#ffe1ee", PINK_DEEP, icon_arrow(-1))


def next_button(doc):
    round_button(doc, "#e3fbef", MINT_DEEP, icon_arrow(1))


def play_button(doc):
    icon = path("M-16 -28 L30 0 L-16 28 Z", fill=WHITE, sw=5.5, stroke_linejoin="round")
    round_button(doc, "#fff5c4", "#ffb347", icon)
    c = doc.w / 2
    for k in range(8):     # a ring of little sparkles
        a = math.radians(k * 45 + 22)
        doc.add(circle(c + (c - 14) * math.cos(a), c + (c - 14) * math.sin(a), 3.5, WHITE, sw=0, opacity=0.8))


def speaker(on):
    p = [path("M-30 -12 L-14 -12 L4 -28 L4 28 L-14 12 L-30 12 Z", fill=WHITE, sw=5)]
    if on:
        p += [path("M14 -14 Q24 0 14 14", stroke=WHITE, sw=7), path("M14 -14 Q24 0 14 14", stroke=OUT, sw=0),
              path("M22 -26 Q40 0 22 26", stroke=WHITE, sw=7)]
        p = [path("M14 -14 Q24 0 14 14 M22 -26 Q40 0 22 26", stroke=OUT, sw=12)] + p
    else:
        p += [path("M16 -14 L40 14 M40 -14 L16 14", stroke=OUT, sw=13), path("M16 -14 L40 14 M40 -14 L16 14",
                                                                             stroke="#ff8f8f", sw=7)]
    return g(p)


def sound_button(doc, on):
    if on:
        round_button(doc, "#e3f2ff", BLUE_DEEP, speaker(True))
    else:
        round_button(doc, "#f1ecf4", "#b9adc4", speaker(False))


def hint_arrow(doc, frame):
    """Points down. Frame 2 is a little squashed and brighter so the two frames twinkle."""
    s = 1.0 if frame == 1 else 0.94
    fill = doc.lin([(0, "#fff6c0"), (1, "#ffa94d")]) if frame == 1 else doc.lin([(0, "#ffffff"), (1, "#ffc25e")])
    cx = doc.w / 2
    pts = [(cx - 13, 6), (cx + 13, 6), (cx + 13, 44), (cx + 31, 44), (cx, 84), (cx - 31, 44), (cx - 13, 44)]
    d = "M" + " L".join("%s %s" % (f(float(x)), f(float(y))) for x, y in pts) + " Z"
    doc.add(g([path(d, stroke=WHITE, sw=12, stroke_linejoin="round"),
               path(d, fill=fill, sw=4.5, stroke_linejoin="round"),
               path("M%s 14 L%s 40" % (cx - 5, cx - 5), stroke=WHITE, sw=4, opacity=0.8)],
              transform="translate(%s %s) scale(%s %s) translate(%s %s)" % (cx, 45, 1 / s if frame == 2 else 1, s, -cx, -45)))
    if frame == 2:
        doc.add(soft_star(doc, 12, 14, 7, fill=WHITE, sw=2), soft_star(doc, doc.w - 10, 30, 5, fill=WHITE, sw=1.5))


def hit_box(doc):
    doc.add(rect(2, 2, 46, 46, "#ffffff", rx=10, stroke="#ff8fbe", sw=2, opacity=0.4))


def title(doc):
    """The game's name on a soft cloud, with a star and two hearts."""
    cloud = doc.lin([(0, WHITE), (1, "#fff0f7")])
    sx = doc.w / 440.0
    pts = [(40, 150), (30, 100), (70, 60), (130, 50), (190, 26), (260, 40), (320, 30), (390, 70), (420, 120),
           (400, 170), (330, 196), (220, 200), (110, 196)]
    doc.add(path(smooth([(x * sx, y) for x, y in pts]), fill=cloud, sw=5))
    font = "Comfortaa, Quicksand, 'Comic Neue', sans-serif"
    sx = doc.w / 440.0
    for txt, x, col in (("Twin", 138 * sx - 8, PINK_DEEP), ("Day", 318 * sx, BLUE_DEEP)):
        base = ('<text x="%s" y="148" font-family="%s" font-weight="bold" font-size="84" text-anchor="middle" '
                'letter-spacing="2" %s>%s</text>')
        doc.add(base % (f(x), font, 'fill="none" stroke="%s" stroke-width="14" stroke-linejoin="round"' % OUT, txt),
                base % (f(x), font, 'fill="%s" stroke="%s" stroke-width="5" stroke-linejoin="round"' % (WHITE, WHITE), txt),
                base % (f(x), font, 'fill="%s"' % doc.lin([(0, mix(col, "#ffffff", 0.45)), (1, col)]), txt))
    doc.add(soft_star(doc, 236 * sx, 44, 22, sw=3.5), heart(44, 70, 14, "#ff8fbe", sw=3),
            heart(doc.w - 36, 60, 12, "#7fc2f5", sw=3),
            soft_star(doc, doc.w - 26, 176, 12, sw=2.5), soft_star(doc, 34, 182, 10, sw=2.5))


def promo(doc, k):
    """Other-games tiles: a duck, a rocket, a cupcake and a balloon on rounded squares."""
    light, deep = [("#fff6c4", LEMON_DEEP), ("#e3f2ff", BLUE_DEEP), ("#ffe1ee", PINK_DEEP), ("#e6fbef", MINT_DEEP)][k - 1]
    start = len(doc.body)
    w = 96      # drawn on a 96 grid, scaled to the picture at the end
    doc.add(rect(6, 9, w - 12, w - 12, mix(deep, OUT, 0.35), rx=24, sw=0, opacity=0.5),
            rect(6, 5, w - 12, w - 12, doc.rad([(0, WHITE), (0.6, light), (1, deep)], cx=0.4, cy=0.3, r=0.9), rx=24,
                 sw=4), shine(30, 22, 14, 6))
    c = w / 2
    if k == 1:
        from props import duck
        doc.add(duck(doc, c + 6, c + 10, 0.95))
    elif k == 2:
        doc.add(path("M%s 18 Q%s 34 %s 64 L%s 64 Q%s 34 %s 18 Z" % (c, c + 18, c + 14, c - 14, c - 18, c), fill=WHITE, sw=3.5),
                circle(c, 40, 7, "#7fc2f5", sw=3), path("M%s 56 L%s 72 L%s 62 Z M%s 56 L%s 72 L%s 62 Z" % (
                    c - 14, c - 26, c - 12, c + 14, c + 26, c + 12), fill="#ff8f8f", sw=3),
                path("M%s 66 Q%s 82 %s 86 Q%s 82 %s 66 Z" % (c - 8, c - 6, c, c + 6, c + 8), fill="#ffb347", sw=2.5))
    elif k == 3:
        doc.add(path("M%s 52 L%s 52 L%s 80 L%s 80 Z" % (c - 24, c + 24, c + 18, c - 18), fill="#ffe1b8", sw=3.5),
                path("M%s 54 Q%s 30 %s 30 Q%s 30 %s 54 Z" % (c - 28, c - 26, c, c + 26, c + 28), fill="#ffc4dc", sw=3.5),
                circle(c, 26, 7, "#ff6b6b", sw=3), circle(c - 10, 44, 2.5, WHITE, sw=0), circle(c + 10, 40, 2.5, WHITE, sw=0))
    elif k == 4:
        doc.add(path("M%s 68 Q%s 78 %s 88" % (c, c - 6, c + 2), sw=3),
                ellipse(c, 42, 22, 26, doc.rad([(0, "#e9fbf0"), (1, MINT_DEEP)]), sw=3.5),
                path("M%s 68 l-5 6 l10 0 Z" % c, fill=MINT_DEEP, sw=2.5), shine(c - 8, 32, 6, 9, rot=20))
    else:
        raise ValueError("no promo %d" % k)
    wrap_scaled(doc, start, doc.w / 96.0)


def share_button(doc, kind):
    icons = {
        "camera": ("#e3f2ff", BLUE_DEEP, g([rect(-34, -20, 68, 46, WHITE, rx=10, sw=5), rect(-16, -30, 22, 12, WHITE, rx=4, sw=5),
                                             circle(0, 3, 14, "#7fc2f5", sw=5), circle(-4, -1, 4, WHITE, sw=0),
                                             circle(22, -10, 3.5, "#ff8f8f", sw=0)])),
        "home": ("#fff5c4", "#ffb347", g([path("M-34 -2 L0 -32 L34 -2", stroke=OUT, sw=14),
                                          path("M-24 -6 L-24 30 L24 30 L24 -6 L0 -26 Z", fill=WHITE, sw=5),
                                          rect(-8, 8, 16, 22, "#ff8fbe", rx=4, sw=4),
                                          path("M-34 -2 L0 -32 L34 -2", stroke="#ff8f8f", sw=7)])),
        "email": ("#ffe1ee", PINK_DEEP, g([rect(-32, -22, 64, 44, WHITE, rx=8, sw=5),
                                           path("M-30 -18 L0 6 L30 -18", stroke=OUT, sw=5), heart(0, 12, 6, "#ff8fbe", sw=2)])),
        "games": ("#e6fbef", MINT_DEEP, g([rect(-36, -18, 72, 40, WHITE, rx=20, sw=5),
                                           path("M-20 2 L-8 2 M-14 -4 L-14 8", stroke=OUT, sw=5),
                                           circle(12, -2, 5, "#ff8f8f", sw=3), circle(22, 8, 5, "#7fc2f5", sw=3)])),
        "friends": ("#e3ecff", "#6f8fe8", g([path("M-30 -24 L30 -24 Q36 -24 36 -18 L36 12 Q36 18 30 18 L-6 18 L-20 32 "
                                                  "L-18 18 L-30 18 Q-36 18 -36 12 L-36 -18 Q-36 -24 -30 -24 Z",
                                                  fill=WHITE, sw=5), heart(0, -4, 11, "#ff7fa8", sw=3)])),
        "bird": ("#e0f6ff", "#5fc2f0", g([path("M-30 6 Q-30 -22 0 -22 Q18 -22 24 -8 L36 -12 L28 0 Q28 26 -6 26 Q-24 26 -34 14 "
                                               "Q-20 16 -16 10 Q-30 12 -30 6 Z", fill=WHITE, sw=5),
                                          circle(10, -8, 4, EYE, sw=0), path("M-8 4 Q2 14 14 6", stroke="#7fc2f5", sw=4)])),
    }
    light, deep, icon = icons[kind]
    round_button(doc, light, deep, icon)


# The certificate's button row (design y 60, 110 points tall) reaches up to CERT_CLEAR
# pixels above the frame picture's bottom edge (the frame is shown 1.1 times taller than
# the buttons' scale, on any window wider than 4:3); everything the frame draws stays
# above that line so the buttons sit below the frame, not over it.
CERT_CLEAR = 26


def certificate_frame(doc, photo_w=637, photo_h=435):
    """A board around the photo: a pastel rim with bead strings top and bottom, a gold mat,
    side panels with a rosette, stars, a rattle and a heart.

    The photo (drawn on top) covers the middle photo_w x photo_h.
    """
    w, h = doc.w, doc.h
    px, py = (w - photo_w) / 2, (h - photo_h) / 2
    bottom = h - CERT_CLEAR - 8          # the rim's lower edge; its outline ends 3 px lower
    top = h - bottom                     # the same margin at the top, so the photo sits in the middle
    board = doc.lin([(0, "#fffaf0"), (1, "#ffe8f2")])
    doc.add(rect(8, top, w - 16, bottom - top, doc.lin([(0, "#ffd0e4"), (1, "#c8b8ff")]), rx=46, sw=6),
            rect(26, top + 10, w - 52, bottom - top - 20, board, rx=34, sw=4))
    # the gold mat and a white line round the photo
    doc.add(rect(px - 14, py - 12, photo_w + 28, photo_h + 24, doc.lin([(0, GOLD), (1, GOLD_DEEP)]), rx=18, sw=4),
            rect(px - 4, py - 4, photo_w + 8, photo_h + 8, WHITE, rx=8, sw=3))
    # bead strings along the top and the bottom edge, over the mat's edge
    for y, first in ((top + 9, "#ffb3d1"), (bottom - 9, "#b3dcff")):
        doc.add(path("M56 %s L%s %s" % (y, w - 56, y), stroke=OUT_SOFT, sw=2, opacity=0.7))
        for x in range(60, w - 40, 36):
            col = first if (x // 36) % 2 else ("#b3dcff" if first == "#ffb3d1" else "#ffb3d1")
            doc.add(circle(x, y, 8, col, sw=2.5), circle(x - 2.5, y - 2.5, 2.2, WHITE, sw=0, opacity=0.8))
    # side panels: a rosette on the left, a rattle and a heart on the right, stars in the corners
    lx, rx_ = px / 2 + 6, w - px / 2 - 6
    cy = h / 2
    doc.add(path("M%s %s L%s %s L%s %s Z M%s %s L%s %s L%s %s Z" % (
        lx - 22, cy, lx - 34, cy + 80, lx - 8, cy + 64, lx + 22, cy, lx + 34, cy + 80, lx + 8, cy + 64),
        fill="#7fc2f5", sw=3))
    doc.add(path(smooth([pt(lx, cy - 20, 48 if k % 2 == 0 else 40, k * 22.5) for k in range(16)]),
                 fill=doc.rad([(0, "#ffe6f2"), (1, PINK_DEEP)]), sw=4),
            circle(lx, cy - 20, 30, doc.rad([(0, "#fff6c0"), (1, GOLD)]), sw=3.5),
            soft_star(doc, lx, cy - 20, 20, fill=WHITE, sw=3))
    for (x, y, r) in ((lx, top + 70, 16), (lx, bottom - 62, 14), (rx_, top + 70, 16), (rx_, bottom - 62, 14)):
        doc.add(soft_star(doc, x, y, r, sw=3))
    from toys import rattle
    doc.add(g(rattle(doc, 0, 0, 0.9), transform=tr(rx_, cy - 40, 15)))
    doc.add(heart(rx_, cy + 60, 16, "#ff8fbe", sw=3))


def photo_placeholder(doc):
    """Shown only until the photo is put in: a soft sky with a camera."""
    w, h = doc.w, doc.h
    doc.add(rect(0, 0, w, h, doc.lin([(0, "#e3f2ff"), (1, "#fff0f7")]), sw=0))
    for x, y, s in ((140, 120, 1.0), (520, 90, 0.8), (600, 430, 1.1), (120, 460, 0.7)):
        doc.add(cloud(x, y, s))
    doc.add(g([rect(-90, -56, 180, 124, WHITE, rx=24, sw=6), rect(-40, -82, 60, 30, WHITE, rx=10, sw=6),
               circle(0, 6, 40, "#bfe2ff", sw=6), circle(-12, -6, 10, WHITE, sw=0)], transform=tr(w / 2, h / 2)))


# The photo area is shown stretched: 0.91 x by 0.84 y of the window's scales, which on a
# 1136 x 640 window is about 1.44 times wider than tall, and 1.08 on a 4:3 one. Round
# things in the placeholder are drawn this much narrower so they look round on most windows.
PHOTO_SQUEEZE = 0.85


def squeezed(content, cx):
    """Content drawn PHOTO_SQUEEZE times narrower about the vertical line x = cx."""
    return g(content, transform="translate(%s 0) scale(%s 1) translate(%s 0)" % (f(float(cx)), f(PHOTO_SQUEEZE),
                                                                                 f(float(-cx))))


def photo_missing(doc):
    """Friendly stand-in when the photo cannot be read: the twins asleep on a cloud under the moon."""
    from baby import head
    w, h = doc.w, doc.h
    doc.add(rect(0, 0, w, h, doc.lin([(0, "#cfc4ff"), (1, "#ffe0ef")]), sw=0))
    for i in range(18):
        x = (i * 137) % (w - 40) + 20
        y = (i * 71) % (h // 2) + 20
        doc.add(squeezed(soft_star(doc, x, y, 6 + (i % 3) * 3, sw=2), x))
    doc.add(squeezed(moon(w - 140, 120, 60, doc.rad([(0, "#fffbe0"), (1, LEMON_DEEP)]), sw=4), w - 140))
    c = w / 2
    twins = [cloud(c, h - 120, 2.4),
             head(doc, "girl", c - 90, h - 190, 70, "sleep", "smile", -14),
             head(doc, "boy", c + 90, h - 190, 70, "sleep", "smile", 14),
             heart(c, h - 290, 16, "#ff8fbe", sw=3)]
    for zx, zy, zs in ((c + 170, h - 290, 16), (c + 200, h - 330, 22)):
        z = "M%s %s l%s 0 l%s %s l%s 0" % (zx, zy, zs, -zs, zs, zs)
        twins.append(path(z, stroke=WHITE, sw=9) + path(z, stroke="#8c7ae6", sw=5))
    doc.add(squeezed(twins, c))


def cloud(x, y, s=1.0):
    pts = [(-60, 20), (-66, -2), (-40, -22), (-10, -36), (24, -30), (50, -14), (64, 8), (44, 24)]
    return path(smooth([(x + px * s, y + py * s) for px, py in pts]), fill=WHITE, stroke="#d9d0f0", sw=3, opacity=0.95)


def droplet_texture(doc):
    """A water drop, point up: clear blue with a darker rim and a white highlight, so it
    reads as water over the pale bathroom tiles. Its emitter tints it white."""
    c = doc.w / 2
    drop = "M%s 2 Q%s %s %s %s A%s %s 0 1 1 %s %s Q%s %s %s 2 Z" % (
        c, c + 3, c * 0.7, c + c * 0.6, c * 1.2, c * 0.6, c * 0.6, c - c * 0.6, c * 1.2, c - 3, c * 0.7, c)
    doc.add(path(drop, fill=doc.rad([(0, "#e6f6ff", 0.95), (0.6, "#8fd0ff", 0.9), (1, "#4fa8e8", 0.95)],
                                    cx=0.45, cy=0.62, r=0.62), stroke="#3f8fd3", sw=1.6),
            ellipse(c - c * 0.22, c * 1.12, c * 0.13, c * 0.22, WHITE, sw=0, opacity=0.9,
                    transform="rotate(20 %s %s)" % (c - c * 0.22, c * 1.12)))


def star_texture(doc):
    c = doc.w / 2
    doc.add(circle(c, c, c - 2, doc.rad([(0, WHITE, 0.6), (1, WHITE, 0)], cx=0.5, cy=0.5, r=0.5), sw=0))
    doc.add(path("M" + " L".join("%s %s" % (f(x), f(y)) for x, y in star_points(c, c, c - 4, (c - 4) * 0.45)) + " Z",
                 fill=WHITE, sw=0, stroke_linejoin="round"))


# The glyphs the certificate writes the date with, left to right in cells of
# DATE_CELL points: the ten digits, then ".", "/" and "-".
DATE_GLYPHS = "0123456789./-"
DATE_CELL = (36, 52)


def date_digits(doc):
    font = "Comfortaa, Quicksand, 'Comic Neue', sans-serif"
    w, h = DATE_CELL
    for i, ch in enumerate(DATE_GLYPHS):
        x = i * w + w / 2.0
        base = ('<text x="%s" y="41" font-family="%s" font-weight="bold" font-size="40" text-anchor="middle" '
                '%%s>%s</text>') % (f(x), font, ch)
        doc.add(base % ('fill="none" stroke="%s" stroke-width="7" stroke-linejoin="round"' % WHITE),
                base % 'fill="%s"' % "#b0466f")


def date_ribbon(doc):
    """A pink ribbon with folded tails and a gold rosette at each end; the middle is
    left plain for the date the game writes on it."""
    w, h = doc.w, doc.h
    ribbon = doc.lin([(0, "#ffd6e7"), (0.5, "#ffb3d1"), (1, "#f68fb9")])
    tail = "#e77aa8"
    doc.add(path("M6 28 L64 24 L64 84 L6 88 L24 58 Z", fill=tail, sw=3.5),                            # left tail
            path("M%s 28 L%s 24 L%s 84 L%s 88 L%s 58 Z" % (w - 6, w - 64, w - 64, w - 6, w - 24), fill=tail, sw=3.5),
            path("M50 14 Q%s 4 %s 14 L%s 76 Q%s 66 50 76 Z" % (w / 2, w - 50, w - 50, w / 2), fill=ribbon, sw=4),
            path("M62 24 Q%s 15 %s 24" % (w / 2, w - 62), stroke=WHITE, sw=3, opacity=0.7),
            path("M62 66 Q%s 57 %s 66" % (w / 2, w - 62), stroke="#fff0f6", sw=2, opacity=0.8,
                 stroke_dasharray="6 6"))
    for cx in (44, w - 44):
        pts = star_points(cx, 45, 30, 24, n=12)
        doc.add(path("M" + " L".join("%s %s" % (f(x), f(y)) for x, y in pts) + " Z", fill=GOLD, sw=3),
                circle(cx, 45, 17, doc.lin([(0, "#fff6c0"), (1, GOLD_DEEP)]), sw=3),
                soft_star(doc, cx, 45, 9, fill=WHITE, sw=1.5))


# The game's messages, each drawn once as a picture the engine shows over the scene:
# the text exactly as the game says it, on a soft rounded card.
MESSAGES = ("Photo saved SuccessFull", "Photo not saved", "Photo not taken")


def message_card(doc, text):
    """A rounded cream-and-pink card with a heart and a star, the message in large
    rounded letters."""
    w, h = doc.w, doc.h
    doc.add(rect(10, 16, w - 20, h - 24, mix(PINK_DEEP, OUT, 0.35), rx=44, sw=0, opacity=0.35),
            rect(10, 8, w - 20, h - 24, doc.lin([(0, WHITE), (1, "#ffe6f1")]), rx=44, sw=6),
            rect(24, 22, w - 48, h - 52, "none", rx=32, stroke="#ffb3d1", sw=3, opacity=0.8),
            heart(70, h / 2.0 - 4, 18, "#ff8fbe", sw=3), soft_star(doc, w - 70, h / 2.0 - 4, 18, sw=3))
    font = "Comfortaa, Quicksand, 'Comic Neue', sans-serif"
    base = ('<text x="%s" y="%s" font-family="%s" font-weight="bold" font-size="44" text-anchor="middle" '
            '%%s>%s</text>') % (f(w / 2.0), f(h / 2.0 + 14), font, text)
    doc.add(base % ('fill="none" stroke="%s" stroke-width="10" stroke-linejoin="round"' % WHITE),
            base % ('fill="%s"' % "#b0466f"))


def message_picture_name(text):
    """The picture the engine looks for to show `text` (engine/MessageBox.h)."""
    return "Message_" + text.replace(" ", "_") + ".png"
