"""The game's icon for a home screen: the twins' heads under the menu's rainbow.

Drawn on a 512 grid and scaled to the picture. Two kinds:
- "any": a rounded tile with a clear margin around it, for browsers that show the icon
  as it is (a desktop's app list, a tab);
- "full": the tile's colours run to every edge and the twins stay inside the middle
  circle of 80 % of the width, for systems that cut their own shape out of the icon
  (Android's masks, an iPad's rounded square, which would show clear corners as black).

ICONS maps each file the browser is offered to its pixel size and kind.
"""

import baby
from svg import OUT, WHITE, PINK_DEEP, BLUE_DEEP, circle, path, rect, g, f, heart, soft_star

GRID = 512.0
# The splash's sky and rainbow (backgrounds.splash).
SKY = [(0, "#ffe6f1"), (0.6, "#fff2e8"), (1, "#fff8ee")]
RAINBOW = ("#ffb3c7", "#ffd7a8", "#fff3a8", "#c4f0d0", "#bfe2ff", "#dccbff")

ICONS = {
    "icon-192.png": (192, "any"),
    "icon-512.png": (512, "any"),
    "icon-maskable-192.png": (192, "full"),
    "icon-maskable-512.png": (512, "full"),
    "apple-touch-icon.png": (180, "full"),
}


def twins(doc):
    """The rainbow and the two heads, inside a circle of radius 190 about the centre."""
    out = []
    for i, col in enumerate(RAINBOW):
        r = 176 - i * 20
        out.append(path("M%s 300 A%s %s 0 0 1 %s 300" % (f(256.0 - r), f(r), f(r), f(256.0 + r)),
                        stroke=col, sw=20, opacity=0.9))
    out.append(baby.head(doc, "girl", 180, 300, 70, eyes="happy", mouth_kind="laugh", tilt=-6))
    out.append(baby.head(doc, "boy", 332, 300, 70, eyes="open", mouth_kind="smile", tilt=6))
    out.append(soft_star(doc, 256, 146, 26, sw=4))
    out.append(heart(256, 388, 15, PINK_DEEP, sw=3.5))
    out.append(heart(120, 178, 11, "#ff8fbe", sw=3))
    out.append(heart(392, 178, 11, BLUE_DEEP, sw=3))
    return out


def icon(doc, kind):
    s = doc.w / GRID
    sky = doc.lin(SKY)
    if kind == "full":
        body = [rect(-2, -2, GRID + 4, GRID + 4, sky, sw=0)] + twins(doc)
    else:
        # A tile with its shadow, the twins in its middle.
        body = [rect(28, 36, 456, 456, "#e7b8cc", rx=104, sw=0, opacity=0.6),
                rect(28, 24, 456, 456, sky, rx=104, stroke=OUT, sw=10),
                rect(44, 38, 424, 120, WHITE, rx=60, sw=0, opacity=0.35),
                g(twins(doc), transform="translate(0 -8)")]
    doc.add(g(body, transform="scale(%s)" % f(s)))
