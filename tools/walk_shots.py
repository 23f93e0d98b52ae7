#!/usr/bin/env python3
"""Play the walk of the day headless at several window sizes, with a shot after every step,
and lay each size's shots onto one labelled contact sheet.

    walk_shots.py --game BUILD/twinday --out DIR [--script FILE] [--size WxH ... | --shapes] [--tile PX]

A step is a block of the script that starts with a comment, after a blank line or at the
tap on Next (so the finished scene is shot too); a shot
is taken after each block and named after the block's first comment (or its number). The sheet for a size
is DIR/walk-WxH.png; the single shots stay in DIR/WxH/.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True   # keep the source tree free of __pycache__

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
from build_assets import tool, AssetError  # noqa: E402
from contact_sheet import label_font  # noqa: E402

SIZES = ["1024x768", "2048x1536", "1136x640", "568x320"]
# The landscape shapes families own, 4:3 to 21:9 (--shapes): 16:10 and 16:9 tablets and
# phones, a 19.5:9 phone in points and in pixels, the wider and the 4:3 iPads.
SHAPES = ["1280x800", "1334x750", "844x390", "2340x1080", "1194x834", "1366x1024"]


def steps_of(script_text):
    """Split a script into (label, lines) blocks at blank lines and at a comment that follows
    a command; blocks of comments only (the header) are dropped."""
    blocks, cur = [], []
    for line in script_text.splitlines() + [""]:
        if line.strip() == "quit":
            continue
        is_comment = line.lstrip().startswith("#")
        leaves = line.strip().startswith("tap @BT_Next")     # the scene as it is finished
        if cur and (leaves or not line.strip() or (is_comment and not cur[-1].lstrip().startswith("#"))):
            blocks.append(cur)
            cur = []
        if line.strip().startswith("shot "):
            # the script's own shots are step ends too; ours replace them
            blocks.append(cur)
            cur = []
        elif line.strip():
            cur.append(line)
    out, scene = [], ""
    for block in blocks:
        for l in block:       # "#> Scene: what happens" names the scene that follows
            if l.startswith("#>"):
                scene = l[2:].split(":")[0].strip()
        if all(l.lstrip().startswith("#") for l in block):
            continue
        what = next((l.lstrip("#> ").strip() for l in block if l.lstrip().startswith("#") and not l.startswith("#>")),
                    "on to the next scene" if any(l.strip().startswith("tap @") for l in block) else "")
        label = (scene + ": " + what if what else scene)[:34]
        out.append((label, block))
    return out


def shot_script(steps, shot_dir):
    """The walk with a 'shot' after every step; returns (text, [(file, label)])."""
    lines, shots = [], []
    for n, (label, block) in enumerate(steps, 1):
        lines += block
        name = os.path.join(shot_dir, "%02d-%s.png" % (n, re.sub(r"[^A-Za-z0-9]+", "-", label)[:40].strip("-")))
        lines.append("shot " + name)
        shots.append((name, "%d %s" % (n, label)))
    lines.append("quit")
    return "\n".join(lines) + "\n", shots


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--game", required=True, help="the twinday executable")
    ap.add_argument("--out", required=True)
    ap.add_argument("--script", default=os.path.join(ROOT, "assets", "whole-day.script"))
    ap.add_argument("--size", nargs="*", default=SIZES)
    ap.add_argument("--shapes", action="store_true", help="the other landscape shapes instead (" + " ".join(SHAPES) + ")")
    ap.add_argument("--tile", type=int, default=320)
    a = ap.parse_args(argv)
    if a.shapes:
        a.size = SHAPES
    try:
        montage = tool("montage")
    except AssetError as e:
        print("walk shots: error: %s" % e, file=sys.stderr)
        return 1
    with open(a.script, encoding="utf-8") as fh:
        steps = steps_of(fh.read())
    os.makedirs(a.out, exist_ok=True)
    for size in a.size:
        shot_dir = os.path.abspath(os.path.join(a.out, size))
        os.makedirs(shot_dir, exist_ok=True)
        text, shots = shot_script(steps, shot_dir)
        with tempfile.TemporaryDirectory(prefix="twinday-walk-") as tmp:
            script = os.path.join(tmp, "walk.script")
            with open(script, "w", encoding="utf-8") as fh:
                fh.write(text)
            res = subprocess.run([a.game, "--headless", "--no-host", "--size", size, "--writable-dir", tmp,
                                  "--script", script], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if res.returncode != 0:
            print("walk shots: error: the game failed at %s: %s" % (size, res.stderr.decode(errors="replace")[-600:]),
                  file=sys.stderr)
            return 1
        files = []
        for path, label in shots:
            files += ["-label", label, path]
        sheet = os.path.join(a.out, "walk-%s.png" % size)
        cmd = [montage] + label_font() + ["-background", "#e8e4ec", "-fill", "#4a3a40", "-pointsize", "14",
               "-geometry", "%dx%d+6+6" % (a.tile, a.tile * 3 // 4), "-tile", "5x"] + files + [sheet]
        res = subprocess.run(cmd, stderr=subprocess.PIPE)
        if res.returncode != 0:
            print("walk shots: error: montage failed: %s" % res.stderr.decode(errors="replace"), file=sys.stderr)
            return 1
        print(sheet)
    return 0


if __name__ == "__main__":
    sys.exit(main())
