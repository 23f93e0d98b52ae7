"""Every picture of the twins, per scene, on shared body geometry.

Each scene has one body layout for both babies (BATH, DRESS, EAT, PLAY, SLEEP);
pictures that lie over a twin (clothes, dirt, food, bibs) are drawn with the same
layout, shifted by the difference between their design point and the twin's, so
they land on the body exactly when the scene places them.
"""

import math
from svg import *
from baby import Pose, baby, arm, head, outfit_colours, hair_colours
import toys

# ---- helpers -----------------------------------------------------------------


def place(doc, content, design_pic, design_baby, scale=1.0):
    """Put baby-local content into a picture shown at design_pic when the twin is at design_baby.

    Design points are y-up; the picture centre is the sprite's anchor.
    """
    dx = (design_baby[0] - design_pic[0]) * scale
    dy = -(design_baby[1] - design_pic[1]) * scale
    return g(content, transform=tr(doc.w / 2 + dx, doc.h / 2 + dy, 0, scale))


GIRL, BOY = "girl", "boy"


def side(who):
    return -1 if who == GIRL else 1


# ---- bath (picture 280 x 380; twin points (270,330) and (740,330)) -------------------

def bath_pose(who, frame):
    if frame == 0:
        return Pose(head=(0, -105, 58), torso=(0, 10, 120, 130), eyes="open", mouth="smile",
                    arms=[arm(-48, -30, 200, 245, 36), arm(48, -30, -20, -65, 36)])
    # drying: eyes shut with a giggle, hands to the cheeks, head tilted
    t = -8 if who == GIRL else 8
    return Pose(head=(0, -103, 58), tilt=t, torso=(0, 12, 120, 130), eyes="happy", mouth="laugh",
                arms=[arm(-48, -30, 150, 280, 36), arm(48, -30, 30, -100, 36)])


def bath_twin(doc, who, frame):
    pose = bath_pose(who, frame)
    # wet hair shine and water drops on the shoulders
    pose.front = [ellipse(-30, 20, 6, 8, "#d8f0ff", stroke=WATER_DEEP, sw=1.5, opacity=0.9),
                  ellipse(35, 5, 5, 7, "#d8f0ff", stroke=WATER_DEEP, sw=1.5, opacity=0.9)]
    doc.add(g(baby(doc, who, pose), transform=tr(doc.w / 2, doc.h / 2)))


def bath_dirt(doc):
    """Mud smudges that fade away when the twin is scrubbed; shared by both twins. All sit
    above the water line (the tub water's top edge is about 12 points under the picture's
    centre), so no mud floats on the water."""
    mud = "#b98a62"
    p = []
    for (x, y, rx, ry, rot) in [(-34, -84, 9, 6, 20), (28, -132, 9, 6, -30), (30, -78, 7, 5, 0),
                                (-20, 0, 18, 12, 10), (32, -24, 14, 10, -20), (-44, -22, 9, 7, 40),
                                (-75, -55, 10, 8, 0), (78, -60, 9, 7, 30), (0, -140, 12, 6, 0)]:
        p.append(blob([(x - rx, y), (x - rx * 0.3, y - ry * 1.1), (x + rx * 0.8, y - ry * 0.8), (x + rx, y + ry * 0.2),
                       (x + rx * 0.2, y + ry), (x - rx * 0.7, y + ry * 0.8)], mud, stroke=mix(mud, OUT, 0.4), sw=1.5,
                      opacity=0.85, transform="rotate(%d %s %s)" % (rot, f(x), f(y))))
        p.append(circle(x + rx * 0.9, y - ry * 0.9, 2.5, mud, sw=0, opacity=0.8))
    doc.add(g(p, transform=tr(doc.w / 2, doc.h / 2)))


def bubbles(doc, frame):
    """Shampoo foam on the head, wobbling over four frames."""
    cx, cy = doc.w / 2, doc.h / 2 + 10
    p = []
    foam = doc.rad([(0, "#ffffff"), (0.8, "#f3f9ff"), (1, "#d6ecff")], cx=0.4, cy=0.35, r=0.7)
    ph = frame * math.pi / 2
    crown = []
    for i in range(9):
        a = math.pi + i * math.pi / 8
        rr = 26 + 6 * math.sin(ph + i * 1.7)
        crown.append((cx + 78 * math.cos(a), cy - 20 + 42 * math.sin(a), rr))
    for x, y, rr in crown:
        p.append(circle(x, y, rr, foam, stroke="#8fc6ea", sw=2.5))
    for x, y, rr in crown:
        p.append(circle(x - rr * 0.3, y - rr * 0.35, rr * 0.22, WHITE, sw=0, opacity=0.9))
    # floating bubbles rise and wobble
    for i, (bx, by, br) in enumerate([(-95, -40, 9), (100, -30, 11), (-70, -72, 7), (80, -75, 8), (0, -78, 10),
                                      (-110, 10, 7), (112, 15, 8)]):
        yy = by - ((frame * 9 + i * 5) % 22)
        xx = bx + 4 * math.sin(ph + i)
        p.append(circle(cx + xx, cy + yy, br, "#eaf6ff", stroke="#7fbde6", sw=2, opacity=0.9))
        p.append(circle(cx + xx - br * 0.35, cy + yy - br * 0.35, br * 0.28, WHITE, sw=0))
    doc.add(*p)


# ---- dress-up (picture 300 x 400; twins at (290,460) and (730,460)) -----------------------

DRESS_GIRL = (290, 460)
DRESS_BOY = (730, 460)


def dress_pose(who, frame):
    pose = Pose(head=(0, -100, 60), torso=(0, 30, 124, 122), eyes="open", mouth="smile",
                arms=[arm(-52, -14, 125, 105, 40), arm(52, -14, 55, 75, 40)],
                legs=[[(-28, 72), (-31, 112), (-34, 148)], [(28, 72), (31, 112), (34, 148)]])
    if frame == 1:   # diaper just came off: a cheeky surprised face, arms up in delight
        pose.eyes = "wide"
        pose.mouth = "o"
        pose.arms = [arm(-52, -14, 200, 235, 40), arm(52, -14, -20, -55, 40)]
    return pose


def dress_twin(doc, who, frame):
    doc.add(g(baby(doc, who, dress_pose(who, frame)), transform=tr(doc.w / 2, doc.h / 2)))


def diaper(doc, who, clean, at, baby_at):
    """Diaper over the hips (local y 30..92)."""
    base = WHITE if clean else "#f7f1e3"
    trim = PINK_DEEP if who == GIRL else BLUE_DEEP
    fill = doc.lin([(0, WHITE), (1, "#eef3f7" if clean else "#e9dfc8")])
    p = [path("M-64 30 Q0 40 64 30 Q66 70 36 92 Q0 100 -36 92 Q-66 70 -64 30 Z", fill=fill, sw=3),
         path("M-64 30 Q0 40 64 30", stroke=trim, sw=6),
         circle(-50, 42, 6, trim, sw=2), circle(50, 42, 6, trim, sw=2)]
    if clean:
        p += [heart(0, 62, 9, trim, sw=2) if who == GIRL else soft_star(doc, 0, 62, 12, fill=BLUE_DEEP, sw=2),
              shine(-30, 55, 10, 5)]
    else:
        p += [blob([(-20, 60), (-5, 50), (18, 55), (22, 72), (0, 80), (-18, 74)], "#c9a86a", stroke="#9b7a45", sw=2),
              path("M-40 26 q-8 -9 0 -16 q8 -7 0 -14", stroke="#a7c77a", sw=3.5),
              path("M0 22 q-8 -9 0 -16 q8 -7 0 -14", stroke="#a7c77a", sw=3.5),
              path("M40 26 q-8 -9 0 -16 q8 -7 0 -14", stroke="#a7c77a", sw=3.5)]
    doc.add(place(doc, p, at, baby_at))


def hairpin(doc, at, baby_at):
    bow = doc.lin([(0, "#ffd2e6"), (1, "#ff7fb4")])
    p = [path("M0 -150 C-18 -175 -42 -168 -38 -150 C-42 -132 -18 -126 0 -150 Z", fill=bow, sw=3),
         path("M0 -150 C18 -175 42 -168 38 -150 C42 -132 18 -126 0 -150 Z", fill=bow, sw=3),
         circle(0, -150, 8, "#ff5fa0", sw=3),
         circle(-24, -155, 3, WHITE, sw=0, opacity=0.8), circle(24, -155, 3, WHITE, sw=0, opacity=0.8)]
    doc.add(place(doc, p, at, (baby_at[0] + 2, baby_at[1] + 13)))


def cap(doc, at, baby_at):
    top = doc.lin([(0, "#cfeaff"), (1, "#5aa8e8")])
    p = [path("M-62 -140 C-62 -210 62 -210 62 -140 Z", fill=top, sw=3.5),
         # a short brim: a long one reached over to the Next button
         path("M-8 -140 C18 -150 56 -150 74 -136 C64 -126 26 -127 -8 -130 Z", fill="#3f8fd3", sw=3.5),
         path("M-30 -190 Q-40 -165 -38 -142", stroke=WHITE, sw=4, opacity=0.6),
         circle(0, -197, 8, LEMON_DEEP, sw=3),
         soft_star(doc, -25, -162, 11, sw=2)]
    doc.add(place(doc, p, at, baby_at))


def top_shirt(doc, who, at, baby_at):
    if who == GIRL:
        col = doc.lin([(0, "#fff0f7"), (1, "#ffb0d2")])
        trim = PINK_DEEP
    else:
        col = doc.lin([(0, "#eefaff"), (1, "#9fd2f7")])
        trim = BLUE_DEEP
    body = path("M-44 -24 Q0 -10 44 -24 L86 6 L70 34 L56 26 Q62 66 58 92 Q0 104 -58 92 Q-62 66 -56 26 "
                "L-70 34 L-86 6 Z", fill=col, sw=3.5)
    p = [body, path("M-22 -20 Q0 -4 22 -20", stroke=trim, sw=5)]
    if who == GIRL:
        p += [path("M-58 88 Q-40 100 -20 90 Q0 102 20 90 Q40 100 58 88", stroke=trim, sw=4),
              heart(0, 40, 13, "#ff7fb4", sw=2.5), circle(-30, 60, 4, WHITE, sw=0), circle(30, 20, 4, WHITE, sw=0)]
    else:
        p += [path("M-57 50 L57 50", stroke=WHITE, sw=7, opacity=0.8), path("M-58 70 L58 70", stroke=WHITE, sw=7,
                                                                              opacity=0.8),
              soft_star(doc, 0, 22, 15, sw=2.5)]
    doc.add(place(doc, p, at, baby_at))


def shorts(doc, who, at, baby_at, scale=1.0):
    if who == GIRL:   # frilly bloomers
        col = doc.lin([(0, "#fde7ff"), (1, "#e3b2f5")])
        p = [path("M-62 58 L62 58 L68 108 Q38 122 8 108 L0 96 L-8 108 Q-38 122 -68 108 Z", fill=col, sw=3.5),
             path("M-68 108 q8 10 17 0 q8 10 17 0 q8 10 17 0 q8 10 17 0", stroke=LILAC_DEEP, sw=3),
             path("M68 108 q-8 10 -17 0 q-8 10 -17 0 q-8 10 -17 0 q-8 10 -17 0", stroke=LILAC_DEEP, sw=3),
             path("M-62 62 L62 62", stroke=LILAC_DEEP, sw=5), circle(-30, 84, 4, WHITE, sw=0),
             circle(30, 84, 4, WHITE, sw=0), circle(0, 76, 4, WHITE, sw=0)]
    else:             # dungaree trousers to the ankles with straps
        col = doc.lin([(0, "#c8f3dd"), (1, "#6fcf9f")])
        p = [path("M-62 50 L62 50 L60 140 L12 140 L4 98 L-4 98 L-12 140 L-60 140 Z", fill=col, sw=3.5),
             path("M-46 52 L-40 8 M46 52 L40 8", stroke=OUT, sw=13), path("M-46 52 L-40 8 M46 52 L40 8",
                                                                            stroke="#6fcf9f", sw=8),
             circle(-40, 10, 5, LEMON_DEEP, sw=2), circle(40, 10, 5, LEMON_DEEP, sw=2),
             rect(-18, 62, 36, 24, "#a6e6c4", rx=6, sw=2.5)]
    doc.add(place(doc, p, at, baby_at, scale))


def tights(doc, at, baby_at):
    col = "#ffd6ec"
    p = []
    for s in (-1, 1):
        p.append(limb([(s * 28, 84), (s * 31, 112), (s * 34, 146)], 34, col, sw=3))
        for y in (86, 104, 122, 138):
            p.append(path("M%s %s L%s %s" % (s * 28 - 15, y, s * 28 + 15 + s * 3, y), stroke="#ff9ccb", sw=4))
        p.append(ellipse(s * 34, 150, 19, 16, col, sw=3))
    p.append(path("M-50 66 L50 66 L46 84 L-46 84 Z", fill=col, sw=3))
    doc.add(place(doc, p, at, baby_at))


def socks(doc, at, baby_at):
    p = []
    for s in (-1, 1):
        p.append(path("M%s 118 L%s 118 L%s 146 Q%s 166 %s 160 Q%s 164 %s 146 Z" % (
            s * 34 - 16, s * 34 + 16, s * 34 + 19, s * 34, s * 34 + 19 * 0, s * 34 - 19, s * 34 - 19),
            fill=WHITE, sw=3))
        p.append(path("M%s 124 L%s 124 M%s 134 L%s 134" % (s * 34 - 16, s * 34 + 16, s * 34 - 17, s * 34 + 17),
                      stroke=BLUE_DEEP, sw=4))
    doc.add(place(doc, p, at, baby_at))


def shoes(doc, who, at, baby_at):
    col = doc.lin([(0, "#ffe0ef"), (1, "#ff8fc0")]) if who == GIRL else doc.lin([(0, "#fff6c8"), (1, "#ffc94a")])
    p = []
    for s in (-1, 1):
        x = s * 34
        p.append(path("M%s 140 Q%s 134 %s 140 Q%s 150 %s 160 Q%s 168 %s 160 Q%s 150 %s 140 Z" % (
            x - 20, x, x + 20, x + 24, x + 22, x, x - 22, x - 24, x - 20), fill=col, sw=3))
        if who == GIRL:
            p.append(path("M%s 146 L%s 146" % (x - 18, x + 18), stroke=OUT, sw=3))
            p.append(circle(x + s * 12, 146, 4, WHITE, sw=2))
        else:
            p.append(path("M%s 145 l8 0 M%s 151 l8 0" % (x - 4, x - 4), stroke=WHITE, sw=3))
            p.append(path("M%s 160 Q%s 165 %s 160" % (x - 21, x, x + 21), stroke=WHITE, sw=3))
    doc.add(place(doc, p, at, baby_at))


# ---- feeding (picture 240 x 300; girl (145,360) mouth (135,396); boy (855,370) mouth (864,416)) ----------

def eat_pose(who, frame):
    if who == GIRL:
        hx, hy, tx = -10, -60.3, 14
    else:
        hx, hy, tx = 9, -70.3, -18
    s = side(who)
    pose = Pose(head=(hx, hy, 54), torso=(tx, 42, 112, 100), outfit=WHITE if False else (PINK if who == GIRL else BLUE),
                sleeves=True, eyes="open", mouth="smile",
                arms=[arm(tx - 44, 10, 120, 60, 30), arm(tx + 44, 10, 60, 120, 30)])
    pose.look = (-s * 0.8, 0.3)
    if frame == 1:
        pose.mouth = "eat"
        pose.eyes = "happy"
        pose.arms = [arm(tx - 44, 10, 150, 250, 30), arm(tx + 44, 10, 30, -70, 30)]
    return pose


def eat_twin(doc, who, frame):
    doc.add(g(baby(doc, who, eat_pose(who, frame)), transform=tr(doc.w / 2, doc.h / 2)))


def eat_mess(doc, who, milk, scale=1.0):
    """Food (or milk) around the mouth, laid over the twin until wiped."""
    pose = eat_pose(who, 0)
    hx, hy, r = pose.head
    mx, my = hx, hy + r * 0.45
    p = []
    if milk:
        col, edge = "#ffffff", "#bcd3e6"
        p.append(path("M%s %s Q%s %s %s %s Q%s %s %s %s" % (mx - 26, my - 6, mx, my - 16, mx + 26, my - 6,
                                                           mx, my + 2, mx - 26, my - 6), fill=col, stroke=edge, sw=2))
        for dx, ln in ((-16, 16), (-4, 24), (12, 14), (22, 20)):
            p.append(path("M%s %s l0 %s" % (mx + dx, my - 4, ln), stroke=edge, sw=7))
            p.append(path("M%s %s l0 %s" % (mx + dx, my - 4, ln), stroke=col, sw=5))
        p.append(circle(mx - 32, my + 12, 6, col, stroke=edge, sw=2))      # on the chin, clear of the eyes
        p.append(circle(mx + 30, my + 18, 5, col, stroke=edge, sw=2))
    else:
        col, edge = "#ffb561", "#d98a3a"
        for (x, y, rr) in ((mx - 22, my + 4, 11), (mx + 18, my + 8, 10), (mx - 2, my + 16, 9), (mx - 34, my - 18, 8),
                           (mx + 32, my - 14, 7), (mx + 6, my - 30, 6), (mx - 14, my + 26, 6)):
            p.append(blob([(x - rr, y), (x - rr * 0.2, y - rr), (x + rr, y - rr * 0.3), (x + rr * 0.7, y + rr * 0.8),
                           (x - rr * 0.5, y + rr * 0.9)], col, stroke=edge, sw=2))
            p.append(circle(x - rr * 0.3, y - rr * 0.3, rr * 0.25, "#ffe0b0", sw=0))
    doc.add(g(p, transform=tr(doc.w / 2, doc.h / 2, 0, scale)))


def bib(doc, who, worn, at, baby_at):
    col = doc.lin([(0, "#fff7fb"), (1, "#ffc0dc")]) if who == GIRL else doc.lin([(0, "#f5fbff"), (1, "#b0dbfb")])
    trim = PINK_DEEP if who == GIRL else BLUE_DEEP
    pose = eat_pose(who, 0)
    tx = pose.torso[0]
    if worn:
        p = [path("M%s 4 Q%s 30 %s 4" % (tx - 36, tx, tx + 36), stroke=trim, sw=7),
             path("M%s 8 Q%s 30 %s 8 Q%s 40 %s 70 Q%s 104 %s 104 Q%s 104 %s 70 Q%s 40 %s 8 Z" % (
                 tx - 30, tx, tx + 30, tx + 52, tx + 50, tx + 46, tx, tx - 46, tx - 50, tx - 52, tx - 30),
                 fill=col, sw=3),
             path("M%s 100 q10 -8 20 0 q10 -8 20 0 q10 -8 20 0" % (tx - 30), stroke=trim, sw=3)]
        p.append(heart(tx, 62, 11, trim, sw=2) if who == GIRL else soft_star(doc, tx, 62, 14, fill=trim, sw=2))
        doc.add(place(doc, p, at, baby_at))
    else:   # folded on the tray, waiting to be put on
        cx, cy = doc.w / 2, doc.h / 2 + 30
        p = [path("M%s %s Q%s %s %s %s L%s %s Q%s %s %s %s Z" % (cx - 48, cy - 14, cx, cy - 30, cx + 48, cy - 14,
                                                                 cx + 40, cy + 22, cx, cy + 34, cx - 40, cy + 22),
                  fill=col, sw=3),
             path("M%s %s Q%s %s %s %s" % (cx - 44, cy - 4, cx, cy - 18, cx + 44, cy - 4), stroke=trim, sw=3),
             path("M%s %s q10 -14 24 -8" % (cx - 34, cy - 22), stroke=trim, sw=5),
             path("M%s %s q-10 -14 -24 -8" % (cx + 34, cy - 22), stroke=trim, sw=5)]
        p.append(heart(cx, cy + 10, 9, trim, sw=2) if who == GIRL else soft_star(doc, cx, cy + 10, 11, fill=trim, sw=2))
        doc.add(*p)


# ---- toy play (picture 400 x 400; girl (250,275), ball girl (320,320), boy (700,275)) -------------------

def play_pose(who):
    s = side(who)
    return Pose(head=(0, -62, 62), torso=(0, 28, 126, 114), outfit=PINK if who == GIRL else BLUE, sleeves=True,
                pants=True, eyes="open", mouth="smile",
                arms=[arm(-48, 0, 115, 70, 36), arm(48, 0, 65, 110, 36)],
                legs=[[(-30, 70), (-52, 96), (-70, 108)], [(30, 70), (52, 96), (70, 108)]], legs_front=False,
                look=(0, 0))


def arms_to(pose, left_hand, right_hand, length=36):
    """Bend both arms so the hands end at the given local points."""
    out = []
    for (sx, sy), (hx, hy) in (((-48, 0), left_hand), ((48, 0), right_hand)):
        mx, my = (sx + hx) / 2, (sy + hy) / 2
        dx, dy = hx - sx, hy - sy
        dist = math.hypot(dx, dy) or 1
        bend = max(0.0, (2 * length) ** 2 - dist ** 2) ** 0.5 / 2
        side_sign = -1 if sx < 0 else 1
        nx, ny = -dy / dist * side_sign * -1, dx / dist * side_sign * -1
        out.append([(sx, sy), (mx + nx * bend * 0.8, my + ny * bend * 0.8), (hx, hy)])
    pose.arms = out
    return pose


def play_frame(doc, who, anim, i, n):
    """Frame i of n of one toy reaction. anim names the reaction."""
    pose = play_pose(who)
    s = side(who)
    t = i / max(1, n - 1)
    if anim == "book_girl" and i == 0:
        # the first frame of her book run is also her resting picture, shown while the
        # pink book still lies on the floor: hands in her lap, no book yet
        anim = "rest"
    ox, oy = 0, 0
    fx = []
    if anim == "ladybug":         # a ladybug flies round the girl's head; she follows it and laughs
        a = -math.pi / 2 + t * 2 * math.pi * 1.25
        bx, by = 95 * math.cos(a), -70 + 55 * math.sin(a)
        pose.look = (max(-1, min(1, bx / 60)), max(-1, min(1, (by + 62) / 50)))
        pose.tilt = bx / 10
        reach = (bx * 0.55, by * 0.6 + 10)
        if i < n - 4:
            reach_x = max(72, min(90, abs(bx) * 0.9))     # outside the head, towards the bug
            if bx < 0:
                arms_to(pose, (-reach_x, min(20, by + 30)), (38, 55))
            else:
                arms_to(pose, (-38, 55), (reach_x, min(20, by + 30)))
            pose.mouth = "o" if i % 4 == 1 else "smile"
            pose.eyes = "open"
        else:
            k = i - (n - 4)
            arms_to(pose, (-20 + (k % 2) * 12, -5), (20 - (k % 2) * 12, -5))   # clapping
            pose.mouth = "laugh"
            pose.eyes = "happy"
        fx.append(toys.ladybug(doc, bx, by, 26, wings=(i % 2 == 0)))
        fx.append(path("M%s %s q%s %s %s %s" % (bx - 30 * math.cos(a + 0.5), by - 30 * math.sin(a + 0.5), 10, -10, 20, 0),
                       stroke=OUT_SOFT, sw=2, stroke_dasharray="4 5", opacity=0.7))
        pose.front = fx
    elif anim == "ball_girl" or anim == "ball_boy":
        # throw the ball up and catch it again; a pink ball for her, a green one for him
        h = math.sin(math.pi * t) ** 0.5
        top = -150 if anim == "ball_girl" else -157     # her sprite is drawn 45 lower; his peak stays inside
        by = 10 + (top - 10) * h
        # hands go up beside the head, never across the face
        hx = 34 + 40 * min(1.0, h * 1.5)
        hands_y = 10 - 120 * min(1.0, h * 1.3)
        arms_to(pose, (-hx, hands_y), (hx, hands_y))
        pose.look = (0, -1 if h > 0.3 else 0.2)
        pose.eyes = "open" if h > 0.15 else "happy"
        pose.mouth = "laugh" if h > 0.6 else ("o" if h > 0.2 else "smile")
        ball = toys.ball(doc, 0, by + (0 if h > 0.2 else 10), 34, "girl" if anim == "ball_girl" else "boy",
                         spin=i * 40)
        pose.front = [ball]
        if h > 0.5:
            pose.front.append(path("M-40 %s q-8 14 0 28 M40 %s q8 14 0 28" % (by + 20, by + 20), stroke=OUT_SOFT,
                                   sw=3, opacity=0.6))
        if anim == "ball_girl":
            ox, oy = -70, 45      # the ball sprite sits 70 right and 45 up from the girl: draw her back in place
    elif anim == "doll":          # she hugs the doll and rocks from side to side, hearts rising
        rock = math.sin(t * 2 * math.pi) * 10
        pose.tilt = rock
        arms_to(pose, (-22, 22), (26, 18))
        pose.mouth = "smile" if i % 3 else "grin"
        pose.eyes = "happy" if i >= 2 else "open"
        pose.mid = [g(toys.doll(doc, 0, 0, 0.75), transform=tr(4 + rock * 0.5, 20, rock))]
        pose.front = [heart(60 + i * 3, -120 - i * 12, 9 + i, PINK_DEEP, sw=2, opacity=max(0.2, 1 - t * 0.6)),
                      heart(-70, -150 + i * 8, 7, "#ff7fb4", sw=2, opacity=0.3 + t * 0.6)]
    elif anim == "rattle":        # shake the rattle
        ang = (-35, 0, 35)[i % 3]
        hx = 62
        arms_to(pose, (-38, 55), (hx, -40 + abs(ang) * 0.2))
        pose.mouth = ("laugh", "grin", "laugh")[i % 3]
        pose.eyes = ("happy", "open", "happy")[i % 3]
        pose.tilt = ang / 5
        pose.front = [g(toys.rattle(doc, 0, 0, 0.8), transform=tr(hx, -40, ang - 20)),
                      path("M%s -110 q10 -8 20 0 M%s -120 q12 -10 24 0" % (hx - 40, hx + 10), stroke=OUT_SOFT, sw=3,
                           opacity=0.7 if i % 3 != 1 else 0.2)]
    elif anim in ("book_girl", "book_boy"):
        # open the book, turn pages, look surprised at the pictures, close it happily
        colour = "girl" if anim == "book_girl" else "boy"
        open_t = min(1.0, i / 2.0) if i < n - 2 else max(0.0, (n - 1 - i) / 2.0)
        page = (i - 2) / max(1, n - 5) if 2 <= i < n - 2 else (0 if i < 2 else 1)
        arms_to(pose, (-46, 40), (46, 40))
        pose.look = (0.2 * math.sin(i), 0.9)
        pose.eyes = "open" if i % 4 != 3 else "wide"
        pose.mouth = ("smile", "o", "grin", "smile")[i % 4]
        pose.tilt = 5 * math.sin(i * 0.9)
        if i == n - 1:
            pose.eyes, pose.mouth = "happy", "laugh"
        pose.front = [toys.open_book(doc, 0, 42, 1.0, open_t, page * 3 % 1.0 if page < 1 else 0, colour)]
    elif anim == "snake":         # the plush snake wiggles; he giggles
        ph = t * 4 * math.pi
        arms_to(pose, (-40 + 10 * math.sin(ph), 50), (40 + 10 * math.sin(ph), 50))
        pose.front = [toys.snake(doc, 0, 70, 1.0, ph)]
        pose.mouth = "laugh" if i % 2 else "grin"
        pose.eyes = "happy" if i % 2 else "open"
        pose.tilt = 6 * math.sin(ph)
        pose.look = (math.sin(ph), 0.8)
    elif anim == "jack":          # crank the jack-in-the-box, jump at the pop, then laugh
        pop = 9
        box_x = -s * -10
        if i < pop:
            crank = i * 60
            arms_to(pose, (-30, 60), (100 + 8 * math.cos(math.radians(crank)), 92 + 8 * math.sin(math.radians(crank))))
            pose.mouth = "smile" if i % 2 else "flat"
            pose.look = (0.3, 0.9)
            jack_h = 0
        else:
            k = i - pop
            jack_h = min(1.0, k / 2.0)
            crank = 0
            if k < 3:
                pose.eyes, pose.mouth = "wide", "o"
                arms_to(pose, (-70, -40), (70, -40))
                oy = -8 if k == 1 else 0
            else:
                pose.eyes, pose.mouth = ("happy", "laugh") if k % 2 else ("open", "grin")
                arms_to(pose, (-25 + (k % 2) * 10, 0), (25 - (k % 2) * 10, 0))
        pose.front = [toys.jack_box(doc, 52, 92, 0.78, jack_h, crank, wobble=(i - pop) if i >= pop else 0)]
    elif anim == "car":           # drive the car along the floor, vroom, then put it away
        if i < n - 1:
            cx = -90 + 180 * (0.5 - 0.5 * math.cos(t * 2 * math.pi * 1.0))
            arms_to(pose, (cx - 20, 92) if cx < 0 else (-38, 55), (cx + 20, 92) if cx >= 0 else (38, 55))
            pose.front = [g(toys.car(doc, 0, 0, 0.75, wheel=i * 45), transform=tr(cx, 112, 0, -1 if (i > 5) else 1, 1))]
            pose.look = (cx / 90, 1)
            pose.mouth = "o" if i % 3 == 0 else "grin"
            pose.eyes = "open"
            pose.front.append(path("M%s 118 l-26 0 M%s 104 l-18 0" % ((cx - 50, cx - 46) if i <= 5 else (cx + 76, cx + 64)),
                                   stroke=OUT_SOFT, sw=3, opacity=0.6))
        # the last frame is the boy's resting pose: hands in his lap, smiling
    elif anim == "rest":
        pass
    else:
        raise ValueError("unknown toy reaction %r" % anim)
    shadow = ellipse(0, 118, 110, 16, OUT, sw=0, opacity=0.12)
    doc.add(g([shadow, baby(doc, who, pose)], transform=tr(doc.w / 2 + ox, doc.h / 2 + oy)))


# ---- bedtime (picture 300 x 200; girl at (250,330), boy at (590,330)) -------------------
# The same four pictures are the bedtime scene's falling-asleep run and the photo's
# "twins asleep", so even the first frame is a baby tucked in with her eyes shut.
# Registration: head on the pillow at the left (the headboard end), the blanket over
# the body to the right, its lower edge at local y ~100 so it covers the mattress top
# in both scenes.

SLEEP_FRAMES = (
    # eyes, mouth, head tilt, head drop, blanket rise, hands
    ("drowsy", "smile", -24, 0, 0, "cuff"),      # tucked in, drifting off
    ("sleep", "yawn", -18, -2, 2, "yawn"),       # a big yawn, a fist beside the mouth
    ("sleep", "smile", -32, 1, 3, "snuggle"),    # snuggles into the pillow, blanket pulled up
    ("sleep", "smile", -28, 2, 1, "tucked"),     # fast asleep
)


def sleep_blanket(doc, who, rise):
    """The blanket over the lying body, up to the chin, with the sheet turned down over it."""
    col, deep = outfit_colours(who)
    bl = doc.lin([(0, mix(col, "#ffffff", 0.55)), (1, col)])
    y0 = sleep_edge(rise)
    # a low hump from the chin (left) over the tummy to the toes (right)
    top = [(-136, y0 + 4), (-100, y0 + 1), (-60, y0 - 1), (-20, y0 - 7), (22, y0 - 13), (62, y0 - 13),
           (94, y0 - 7), (116, y0 + 4), (128, y0 + 28)]
    body = top + [(128, 68), (120, 94), (40, 97), (-60, 97), (-134, 94), (-142, 60)]
    p = [path(smooth(body), fill=bl, sw=3)]
    p.append(path(smooth([(92, y0 + 3), (112, y0 + 15), (118, y0 + 40)], closed=False), stroke=WHITE, sw=5,
                  opacity=0.5))
    for (x, y) in [(-96, 72), (-40, 64), (12, 54), (64, 52), (104, 60), (-68, 86), (-12, 84), (40, 82), (90, 82)]:
        p.append(heart(x, y, 7, deep, sw=1.5, opacity=0.8) if who == GIRL else
                 soft_star(doc, x, y, 8, fill=deep, sw=1.5))
    # the turned-down sheet under the chin, following the blanket's edge
    upper = [(-138, y0 + 3), (-100, y0), (-60, y0 - 2), (-20, y0 - 8), (14, y0 - 13)]
    lower = [(20, y0 + 1), (-20, y0 + 7), (-60, y0 + 13), (-100, y0 + 15), (-140, y0 + 18)]
    p.append(path(smooth(upper + lower), fill=doc.lin([(0, WHITE), (1, "#eceffd")]), sw=2.5))
    p.append(path(smooth([(-130, y0 + 10), (-60, y0 + 5), (8, y0 - 5)], closed=False), stroke=deep, sw=2,
                  opacity=0.6, stroke_dasharray="2 6"))
    return p


def sleep_edge(rise):
    """Local y of the blanket's edge under the chin."""
    return 24 - rise


def sleep_hand(x, y, r=9.5):
    return circle(x, y, r, SKIN, sw=2.7) + path("M%s %s q3 -3 6 0" % (x - 3, y + 1), stroke=SKIN_SHADE, sw=1.8)


def sleep_frame(doc, who, i):
    """Tucked in and drifting off, a yawn, a snuggle, fast asleep."""
    eyes, mouth, tilt, drop, rise, hands = SLEEP_FRAMES[i]
    cx, cy = doc.w / 2, doc.h / 2
    p = []
    # a big soft pillow at the headboard end, with a dent where the head rests
    pil = doc.lin([(0, WHITE), (1, "#e6e9fa")])
    p.append(blob([(-146, -24), (-136, -58), (-84, -66), (-30, -58), (-14, -26), (-22, 22), (-76, 32),
                   (-138, 26)], pil, sw=3))
    p.append(path("M-132 -44 Q-120 -56 -100 -58", stroke=WHITE, sw=5, opacity=0.9))
    p.append(ellipse(-82, 6 + drop, 40, 18, "#c9c4ea", sw=0, opacity=0.35))
    hx, hy = -84, -12 + drop
    p.append(head(doc, who, hx, hy, 45, eyes, mouth, tilt, look=(0, 0)))
    p.extend(sleep_blanket(doc, who, rise))
    y0 = sleep_edge(rise)
    if hands == "cuff":            # both hands resting on the turned-down sheet
        p.append(sleep_hand(-34, y0 + 2))
        p.append(sleep_hand(-12, y0 - 2))
    elif hands == "yawn":          # a little fist beside the yawning mouth
        p.append(limb([(-24, y0 + 6), (-36, y0 - 6), (-44, y0 - 16)], 15, SKIN, sw=2.7))
        p.append(sleep_hand(-44, y0 - 16))
        p.append(sleep_hand(-10, y0 - 1))
        p.append(path("M-22 -40 q6 -8 12 0 q6 8 12 0 M-14 -56 q5 -6 10 0 q5 6 10 0", stroke=LILAC_DEEP, sw=3, opacity=0.8))
    elif hands == "snuggle":       # hugging the blanket up to the cheek
        p.append(sleep_hand(-44, y0 - 2))
        p.append(sleep_hand(-26, y0 + 1))
        p.append(heart(-10, -60, 7, PINK_DEEP if who == GIRL else BLUE_DEEP, sw=2, opacity=0.8))
    else:                          # fast asleep: one hand out on the sheet
        p.append(sleep_hand(-30, y0 + 3))
    if i == 3:                     # a small z drifting up
        for (zx, zy, zs, op) in ((-18, -52, 10, 0.75), (0, -74, 14, 1.0)):
            z = "M%s %s l%s 0 l%s %s l%s 0" % (zx, zy, zs, -zs, zs, zs)
            p.append(g([path(z, stroke=WHITE, sw=7), path(z, stroke="#8c7ae6", sw=3.5)], opacity=op))
    doc.add(g(p, transform=tr(cx, cy)))


# ---- main menu babies (200 x 300) -----------------------------------------------------
# The menu shows the babies at (690, 213) and (880, 218), so their pictures span design
# y 63..363, while the lower promotion buttons sit at (750, 140) and (900, 140), up to
# about y 180. Each baby therefore sits high, on a floor cushion at the rug's far edge,
# inside the top MENU_BABY_BOTTOM pixels; the rest of the picture stays clear.
MENU_BABY_BOTTOM = 178


def menu_cushion(doc, who):
    """A plump floor cushion behind and under the sitting baby, pixels 118..MENU_BABY_BOTTOM."""
    light, deep = (LILAC, LILAC_DEEP) if who == GIRL else (LEMON, LEMON_DEEP)
    body = doc.rad([(0, mix(light, WHITE, 0.6)), (0.55, light), (1, deep)], cx=0.5, cy=0.3, r=0.75)
    b = MENU_BABY_BOTTOM
    return [ellipse(100, b - 5, 88, 7, OUT, sw=0, opacity=0.12),
            path("M16 150 C12 112 188 112 184 150 C187 %s 13 %s 16 150 Z" % (b + 10, b + 10), fill=body, sw=3.5),
            path("M30 136 Q100 118 170 136", stroke=WHITE, sw=4, opacity=0.6),
            path("M34 160 Q42 150 40 140 M166 160 Q158 150 160 140", stroke=mix(deep, OUT, 0.2), sw=2.5, opacity=0.6),
            circle(30, 150, 3.5, deep, sw=0), circle(170, 150, 3.5, deep, sw=0)]


def menu_baby(doc, who):
    s = side(who)
    pose = Pose(head=(0, -58, 44), torso=(0, 4, 84, 72), outfit=PINK if who == GIRL else BLUE, sleeves=True,
                pants=True, eyes="open", mouth="grin",
                legs=[[(-22, 26), (-36, 36), (-48, 38)], [(22, 26), (36, 36), (48, 38)]])
    if who == GIRL:
        pose.arms = [arm(-34, -12, 200, 250, 27), arm(34, -12, 60, 110, 27)]     # waving
        pose.tilt = -6
    else:
        pose.arms = [arm(-34, -12, 120, 70, 27), arm(34, -12, -20, -70, 27)]
        pose.tilt = 6
    pose.look = (-s * 0.5, 0)
    doc.add(*menu_cushion(doc, who))
    doc.add(g(baby(doc, who, pose), transform=tr(doc.w / 2, 124)))
