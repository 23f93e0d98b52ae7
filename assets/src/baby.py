"""The twins, built from shared parts so that every scene shows the same two babies.

who is "girl" (pink hair, left) or "boy" (blue hair, right). Everything is drawn
around a local origin in SVG pixels; a Pose says where the head, torso, arms
and legs go and what the face does. Props a baby holds are passed in as SVG
fragments drawn behind or in front of the arms.
"""

import math
from svg import (OUT, SKIN, SKIN_LIGHT, SKIN_SHADE, BLUSH, GIRL_HAIR, GIRL_HAIR_LIGHT, GIRL_HAIR_DARK,
                 BOY_HAIR, BOY_HAIR_LIGHT, BOY_HAIR_DARK, EYE, WHITE, WATER_DEEP, PINK, BLUE, PINK_DEEP,
                 BLUE_DEEP, circle, ellipse, path, limb, g, tr, f, mix, blob, smooth, heart)


def hair_colours(who):
    if who == "girl":
        return GIRL_HAIR, GIRL_HAIR_LIGHT, GIRL_HAIR_DARK
    return BOY_HAIR, BOY_HAIR_LIGHT, BOY_HAIR_DARK


def outfit_colours(who):
    return (PINK, PINK_DEEP) if who == "girl" else (BLUE, BLUE_DEEP)


def arm(sx, sy, a1, a2, length):
    """Shoulder point, upper-arm and forearm angles (degrees, 0 = right, 90 = down)."""
    ex = sx + length * math.cos(math.radians(a1))
    ey = sy + length * math.sin(math.radians(a1))
    hx = ex + length * math.cos(math.radians(a2))
    hy = ey + length * math.sin(math.radians(a2))
    return [(sx, sy), (ex, ey), (hx, hy)]


# ---- face ------------------------------------------------------------------

def eye(doc, x, y, r, kind, look, sw, who):
    dx, dy = look
    if kind in ("open", "wide", "look"):
        s = 1.25 if kind == "wide" else 1.0
        return (ellipse(x + dx * r * 0.05, y + dy * r * 0.05, r * 0.12 * s, r * 0.155 * s, EYE, sw=0) +
                circle(x + dx * r * 0.05 - r * 0.04, y + dy * r * 0.05 - r * 0.06, r * 0.045 * s, WHITE, sw=0) +
                circle(x + dx * r * 0.05 + r * 0.035, y + dy * r * 0.05 + r * 0.05, r * 0.02 * s, WHITE, sw=0))
    if kind == "half":
        return (ellipse(x, y + r * 0.03, r * 0.12, r * 0.11, EYE, sw=0) +
                path("M%s %s Q%s %s %s %s" % tuple(f(v) for v in (x - r * 0.16, y, x, y - r * 0.08, x + r * 0.16, y)),
                     sw=sw * 1.1) +
                circle(x - r * 0.03, y + r * 0.0, r * 0.03, WHITE, sw=0))
    if kind == "happy":      # closed, smiling: an upward arch
        return path("M%s %s Q%s %s %s %s" % tuple(f(v) for v in (x - r * 0.14, y + r * 0.05, x, y - r * 0.14,
                                                                  x + r * 0.14, y + r * 0.05)), sw=sw * 1.3)
    if kind == "drowsy":     # drifting off: heavy lids almost shut, a soft crease above
        d = "M%s %s Q%s %s %s %s" % tuple(f(v) for v in (x - r * 0.15, y + r * 0.02, x, y + r * 0.11,
                                                         x + r * 0.15, y + r * 0.02))
        crease = "M%s %s Q%s %s %s %s" % tuple(f(v) for v in (x - r * 0.12, y - r * 0.07, x, y - r * 0.12,
                                                              x + r * 0.12, y - r * 0.07))
        out = path(d, sw=sw * 1.2) + path(crease, stroke=SKIN_SHADE, sw=sw * 0.9)
        if who == "girl":
            for t in (-0.1, 0.0, 0.1):
                out += path("M%s %s l%s %s" % (f(x + t * r * 1.1), f(y + r * 0.09 - abs(t) * r * 0.2),
                                                f(t * r * 0.3), f(r * 0.07)), sw=sw * 0.8)
        return out
    if kind in ("sleep", "closed"):   # closed, relaxed: a downward curve with lashes
        d = "M%s %s Q%s %s %s %s" % tuple(f(v) for v in (x - r * 0.15, y, x, y + r * 0.12, x + r * 0.15, y))
        out = path(d, sw=sw * 1.2)
        if who == "girl":
            for t in (-0.1, 0.0, 0.1):
                out += path("M%s %s l%s %s" % (f(x + t * r * 1.1), f(y + r * 0.07 - abs(t) * r * 0.2),
                                                f(t * r * 0.3), f(r * 0.07)), sw=sw * 0.8)
        return out
    if kind == "cry":        # squeezed shut
        side = 1 if x > 0 else -1
        return path("M%s %s L%s %s L%s %s" % tuple(f(v) for v in (x - side * r * 0.13, y - r * 0.1, x + side * r * 0.08,
                                                                  y, x - side * r * 0.13, y + r * 0.1)), sw=sw * 1.3)
    raise ValueError("unknown eye kind %r" % kind)


def mouth(doc, x, y, r, kind, sw):
    red = "#e2566b"
    tongue = "#ff9aa8"
    if kind == "smile":
        return path("M%s %s Q%s %s %s %s" % tuple(f(v) for v in (x - r * 0.16, y - r * 0.03, x, y + r * 0.14,
                                                                  x + r * 0.16, y - r * 0.03)), sw=sw * 1.2)
    if kind == "flat":
        return path("M%s %s Q%s %s %s %s" % tuple(f(v) for v in (x - r * 0.08, y, x, y + r * 0.03, x + r * 0.08, y)),
                    sw=sw * 1.1)
    if kind in ("laugh", "grin"):
        w = 0.24 if kind == "laugh" else 0.19
        h = 0.24 if kind == "laugh" else 0.16
        d = "M%s %s Q%s %s %s %s Z" % tuple(f(v) for v in (x - r * w, y - r * 0.04, x, y + r * h * 2,
                                                          x + r * w, y - r * 0.04))
        t = ellipse(x, y + r * h * 0.75, r * w * 0.5, r * h * 0.35, tongue, sw=0)
        return path(d, fill=red, sw=sw) + t
    if kind in ("o", "open", "eat"):
        s = {"o": 0.09, "open": 0.12, "eat": 0.14}[kind]
        return ellipse(x, y + r * 0.03, r * s, r * s * 1.15, red, sw=sw) + \
            ellipse(x, y + r * 0.03 + r * s * 0.5, r * s * 0.6, r * s * 0.4, tongue, sw=0)
    if kind == "yawn":
        return ellipse(x, y + r * 0.06, r * 0.13, r * 0.2, red, sw=sw) + \
            ellipse(x, y + r * 0.16, r * 0.08, r * 0.07, tongue, sw=0)
    if kind == "cry":
        d = "M%s %s Q%s %s %s %s Q%s %s %s %s Z" % tuple(
            f(v) for v in (x - r * 0.22, y + r * 0.2, x, y - r * 0.18, x + r * 0.22, y + r * 0.2,
                           x, y + r * 0.3, x - r * 0.22, y + r * 0.2))
        return path(d, fill=red, sw=sw) + ellipse(x, y + r * 0.2, r * 0.1, r * 0.05, tongue, sw=0)
    if kind == "chew":
        return path("M%s %s q%s %s %s %s q%s %s %s %s" % tuple(
            f(v) for v in (x - r * 0.12, y, r * 0.06, r * 0.08, r * 0.12, 0, r * 0.06, r * 0.08, r * 0.12, 0)),
            sw=sw * 1.2)
    if kind == "pout":
        return ellipse(x, y + r * 0.02, r * 0.06, r * 0.05, "#f07a8a", sw=sw * 0.8)
    raise ValueError("unknown mouth kind %r" % kind)


def head(doc, who, cx, cy, r, eyes="open", mouth_kind="smile", tilt=0, look=(0, 0), tears=False,
         blush=True, hat=None):
    """A round baby head with hair; face drawn on top. Returns one group."""
    sw = max(2.0, r / 17.0)
    hair, hair_l, hair_d = hair_colours(who)
    hair_fill = doc.lin([(0, hair_l), (0.5, hair), (1, hair_d)])
    skin_fill = doc.rad([(0, SKIN_LIGHT), (0.65, SKIN), (1, SKIN_SHADE)], cx=0.42, cy=0.38, r=0.7)
    p = []
    if who == "girl":       # two little bunches behind the head
        for s in (-1, 1):
            p.append(circle(s * r * 0.98, -r * 0.28, r * 0.3, hair_fill, sw=sw))
            p.append(circle(s * r * 0.98 - s * r * 0.05, -r * 0.36, r * 0.1, hair_l, sw=0, opacity=0.7))
    for s in (-1, 1):       # ears
        p.append(circle(s * r * 0.96, r * 0.1, r * 0.19, SKIN, sw=sw))
        p.append(circle(s * r * 0.96, r * 0.1, r * 0.09, SKIN_SHADE, sw=0))
    p.append(circle(0, 0, r, skin_fill, sw=sw))
    # hair cap with a scalloped fringe
    if who == "girl":
        fringe = [(1.0, -0.05), (0.82, -0.38), (0.55, -0.33), (0.3, -0.5), (0.0, -0.42), (-0.3, -0.52),
                  (-0.6, -0.36), (-0.85, -0.42), (-1.0, -0.05)]
    else:
        fringe = [(1.0, -0.1), (0.75, -0.45), (0.45, -0.36), (0.15, -0.5), (-0.15, -0.4), (-0.45, -0.52),
                  (-0.75, -0.4), (-1.0, -0.1)]
    d = "M%s %s A%s %s 0 0 1 %s %s" % (f(-r * 1.02), f(-r * 0.05), f(r * 1.03), f(r * 1.05), f(r * 1.02), f(-r * 0.05))
    pts = [(x * r, y * r) for x, y in fringe]
    for i in range(1, len(pts)):
        (x0, y0), (x1, y1) = pts[i - 1], pts[i]
        d += " Q%s %s %s %s" % (f((x0 + x1) / 2), f(max(y0, y1) + r * 0.1), f(x1), f(y1))
    d += " Z"
    p.append(path(d, fill=hair_fill, sw=sw))
    p.append(path("M%s %s Q%s %s %s %s" % tuple(f(v) for v in (-r * 0.55, -r * 0.78, -r * 0.2, -r * 0.98,
                                                                 r * 0.25, -r * 0.9)),
                  stroke=WHITE, sw=r * 0.07, opacity=0.45))
    if who == "girl":       # a curl on top
        p.append(path("M%s %s C%s %s %s %s %s %s C%s %s %s %s %s %s" % tuple(f(v) for v in (
            -r * 0.05, -r * 0.98, -r * 0.1, -r * 1.35, r * 0.35, -r * 1.4, r * 0.3, -r * 1.12,
            r * 0.25, -r * 0.95, r * 0.05, -r * 1.05, r * 0.12, -r * 1.18)), fill="none", stroke=hair_d, sw=sw * 1.6))
    else:                   # a swoosh tuft
        p.append(path("M%s %s Q%s %s %s %s Q%s %s %s %s Z" % tuple(f(v) for v in (
            -r * 0.25, -r * 0.95, -r * 0.05, -r * 1.45, r * 0.4, -r * 1.3, r * 0.1, -r * 1.2, r * 0.2, -r * 0.95)),
            fill=hair_fill, sw=sw))
    # face
    ey = r * 0.08
    p.append(eye(doc, -r * 0.36, ey, r, eyes, look, sw, who))
    p.append(eye(doc, r * 0.36, ey, r, eyes, look, sw, who))
    if blush:
        for s in (-1, 1):
            p.append(ellipse(s * r * 0.6, r * 0.36, r * 0.15, r * 0.09, BLUSH, sw=0, opacity=0.75))
    p.append(path("M%s %s q%s %s %s %s" % (f(-r * 0.05), f(r * 0.27), f(r * 0.05), f(r * 0.05), f(r * 0.1), 0),
                  sw=sw * 0.8, stroke=mix(OUT, SKIN, 0.4)))
    p.append(mouth(doc, 0, r * 0.45, r, mouth_kind, sw))
    if tears:
        for s in (-1, 1):
            p.append(path("M%s %s q%s %s 0 %s q%s %s 0 %s Z" % tuple(f(v) for v in (
                s * r * 0.45, r * 0.2, r * 0.09, r * 0.16, r * 0.22, -r * 0.09, r * 0.0, -r * 0.22)),
                fill="#bfe6ff", stroke=WATER_DEEP, sw=sw * 0.6))
    if hat:
        p.append(hat)
    return g(p, transform=tr(cx, cy, tilt))


# ---- body ----------------------------------------------------------------------

class Pose:
    """Where the parts of one baby go, in the baby's local pixels.

    head: (x, y, r); torso: (x, y, w, h); arms/legs: lists of joint points;
    outfit: torso colour or None for bare skin; sleeves/pants: True to dress limbs.
    """

    def __init__(self, **kw):
        self.head = (0, -100, 60)
        self.tilt = 0
        self.eyes = "open"
        self.mouth = "smile"
        self.look = (0, 0)
        self.tears = False
        self.torso = (0, 0, 110, 120)
        self.outfit = None
        self.sleeves = False
        self.pants = False
        self.arms = []
        self.legs = []
        self.arm_w = None
        self.leg_w = None
        self.back = []        # drawn before everything
        self.mid = []         # between torso and arms (held props behind hands)
        self.front = []       # after the arms
        self.hat = None
        self.legs_front = False
        self.__dict__.update(kw)


def torso_shape(x, y, w, h):
    pts = [(x - w * 0.36, y - h * 0.5), (x + w * 0.36, y - h * 0.5), (x + w * 0.5, y + h * 0.05),
           (x + w * 0.42, y + h * 0.42), (x, y + h * 0.52), (x - w * 0.42, y + h * 0.42), (x - w * 0.5, y + h * 0.05)]
    return smooth(pts)


def baby(doc, who, pose):
    hx, hy, r = pose.head
    sw = max(2.0, r / 17.0)
    aw = pose.arm_w or r * 0.42
    lw = pose.leg_w or r * 0.5
    oc, od = outfit_colours(who)
    out_fill = doc.lin([(0, mix(pose.outfit, "#ffffff", 0.4)), (1, pose.outfit)]) if pose.outfit else None
    skin_fill = doc.rad([(0, SKIN_LIGHT), (0.7, SKIN), (1, SKIN_SHADE)], cx=0.45, cy=0.35, r=0.75)
    p = list(pose.back)

    def draw_legs():
        for leg in pose.legs:
            col = pose.outfit if (pose.pants and pose.outfit) else SKIN
            p.append(limb(leg, lw, col, sw=sw))
            fx, fy = leg[-1]
            p.append(ellipse(fx, fy, lw * 0.62, lw * 0.5, SKIN, sw=sw))

    if not pose.legs_front:
        draw_legs()
    tx, ty, tw, th = pose.torso
    p.append(path(torso_shape(tx, ty, tw, th), fill=out_fill or skin_fill, sw=sw))
    if pose.outfit:        # onesie trim and a small heart / star
        p.append(path("M%s %s Q%s %s %s %s" % tuple(f(v) for v in (tx - tw * 0.3, ty - th * 0.47, tx, ty - th * 0.3,
                                                                    tx + tw * 0.3, ty - th * 0.47)),
                      stroke=WHITE, sw=sw * 2, opacity=0.8))
        p.append(heart(tx, ty + th * 0.05, tw * 0.09, mix(pose.outfit, "#ff6090", 0.35) if who == "girl"
                       else mix(pose.outfit, "#3a8ad0", 0.35), sw=sw * 0.7))
    else:
        p.append(circle(tx, ty + th * 0.12, r * 0.035, SKIN_SHADE, sw=0))   # belly button
    if pose.legs_front:
        draw_legs()
    p.extend(pose.mid)
    p.append(head(doc, who, hx, hy, r, pose.eyes, pose.mouth, pose.tilt, pose.look, pose.tears, hat=pose.hat))
    for a in pose.arms:
        col = pose.outfit if (pose.sleeves and pose.outfit) else SKIN
        p.append(limb(a, aw, col, sw=sw))
        if pose.sleeves and pose.outfit:
            # skin forearm end
            (x1, y1), (x2, y2) = a[-2], a[-1]
            p.append(limb([((x1 + x2) / 2, (y1 + y2) / 2), (x2, y2)], aw * 0.92, SKIN, sw=0))
        hxx, hyy = a[-1]
        p.append(circle(hxx, hyy, aw * 0.62, SKIN, sw=sw))
    p.extend(pose.front)
    return g(p)
