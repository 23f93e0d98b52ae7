#!/usr/bin/env python3
"""Lay every built picture onto a few labelled contact sheets, one per scene, for review.

    contact_sheet.py --assets BUILD/assets --out DIR [--scene Bath ...]

Each tile shows the picture scaled into a square with its name and pixel size
under it, on a light grey so that white and transparent parts are both visible.
"""

import argparse
import os
import subprocess
import sys

sys.dont_write_bytecode = True   # keep the source tree free of __pycache__

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from build_assets import read_manifest, tool, AssetError  # noqa: E402


def label_font():
    """A real font file for the labels (ImageMagick's default font may need Ghostscript)."""
    try:
        res = subprocess.run(["fc-match", "-f", "%{file}", "Quicksand"], stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL)
    except FileNotFoundError:
        return []
    path = res.stdout.decode(errors="replace").strip()
    return ["-font", path] if res.returncode == 0 and os.path.isfile(path) else []


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--assets", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--manifest", default=os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                                       "assets", "manifest.tsv"))
    ap.add_argument("--scene", nargs="*")
    ap.add_argument("--tile", type=int, default=150)
    a = ap.parse_args(argv)
    try:
        rows = read_manifest(a.manifest)
        montage = tool("montage")
    except AssetError as e:
        print("contact sheet: error: %s" % e, file=sys.stderr)
        return 1
    os.makedirs(a.out, exist_ok=True)
    by_scene = {}
    for r in rows:
        if r.kind != "picture":
            continue
        first = r.scenes.split(",")[0]
        by_scene.setdefault(first, []).append(r)
    made = []
    for scene, items in by_scene.items():
        if a.scene and scene not in a.scene:
            continue
        chunk = 40
        for part in range(0, len(items), chunk):
            files = []
            for r in items[part:part + chunk]:
                p = os.path.join(a.assets, r.name)
                if not os.path.isfile(p):
                    print("contact sheet: error: %s is not built in %s" % (r.name, a.assets), file=sys.stderr)
                    return 1
                files += ["-label", "%s\n%dx%d" % (r.name, r.width, r.height), p]
            out = os.path.join(a.out, "sheet-%s-%d.png" % (scene, part // chunk + 1))
            cmd = [montage] + label_font() + ["-background", "#e8e4ec", "-fill", "#4a3a40", "-pointsize", "11",
                   "-geometry", "%dx%d+8+8" % (a.tile, a.tile), "-tile", "8x"] + files + [out]
            res = subprocess.run(cmd, stderr=subprocess.PIPE)
            if res.returncode != 0:
                print("contact sheet: error: montage failed: %s" % res.stderr.decode(errors="replace"), file=sys.stderr)
                return 1
            made.append(out)
    for m in made:
        print(m)
    return 0


if __name__ == "__main__":
    sys.exit(main())
