#!/usr/bin/env python3
"""Copies the built assets beside the page and writes assets.json: the files each scene
needs, grouped in the order of the day, each file in the group of the first scene that
opens it, and the sizes of the game's code files, which the page loads beside the first
group. The page fetches the first group before the game starts (with a progress picture
counting the code and that group) and the others while the child plays.
A picture drawn at twice its size too (the 2x set, in assets/2x/) has that file's size as
"sharp": a page on a screen that shows the 2x set fetches that one instead.

    asset_index.py MANIFEST.tsv BUILT_ASSETS_DIR OUTPUT_DIR [CODE_FILE...]
"""
import json
import os
import shutil
import sys

HIGH_RES = "2x"  # the game's subfolder of the pictures drawn at twice their size
DAY = ["MainMenu", "Bath", "Dressup", "Eat", "Play", "Sleep", "Lose", "Certificate"]


def main(manifest, built, out, *code):
    groups = {scene: [] for scene in DAY}
    with open(manifest, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or line.startswith("name\t") or not line.strip():
                continue
            fields = line.rstrip("\n").split("\t")
            name, kind, scenes = fields[0], fields[1], fields[4].split(",")
            if kind not in ("picture", "sound", "particle"):
                continue
            first = min((DAY.index(s) for s in scenes if s in DAY), default=0)
            groups[DAY[first]].append(name)
    target = os.path.join(out, "assets")
    os.makedirs(os.path.join(target, HIGH_RES), exist_ok=True)
    index = []
    for scene in DAY:
        files = []
        for name in sorted(groups[scene]):
            source = os.path.join(built, name)
            if not os.path.isfile(source):
                sys.exit(f"asset_index: {source} is missing; build the desktop assets first")
            shutil.copyfile(source, os.path.join(target, name))
            entry = {"name": name, "bytes": os.path.getsize(source)}
            sharp = os.path.join(built, HIGH_RES, name)
            if os.path.isfile(sharp):
                shutil.copyfile(sharp, os.path.join(target, HIGH_RES, name))
                entry["sharp"] = os.path.getsize(sharp)
            files.append(entry)
        index.append({"scene": scene, "files": files})
    with open(os.path.join(out, "assets.json"), "w", encoding="utf-8") as f:
        json.dump({"groups": index, "code": [{"name": os.path.basename(c), "bytes": os.path.getsize(c)}
                                             for c in code]}, f, indent=1)


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
