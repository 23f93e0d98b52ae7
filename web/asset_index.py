#!/usr/bin/env python3
"""Copies the built assets beside the page and writes assets.json: the files each scene
needs, grouped in the order of the day, each file in the group of the first scene that
opens it, and the sizes of the game's code files, which the page loads beside the first
group. The page fetches the first group before the game starts (with a progress picture
counting the code and that group) and the others while the child plays.
A picture drawn at twice its size too (the 2x set, in assets/2x/) has that file's size as
"sharp": a page on a screen that shows the 2x set fetches that one instead. "pictures"
names each scene's pictures (the page decodes them before the game opens the scene),
"sounds" its sound effects (the game decodes them while the scene before plays).
With --webp DIR the pictures are those of DIR (tools/build_assets.py webp: the same
pictures as WebP, under their names with .webp), and a picture's entry says so as
"file"; the page writes it in under the game's own name.
A file the first frame does not need (the music: its role says "background music") is
marked "later": the page fetches it after the first frame and the game plays it once it
is here (engine/Audio.h, files on their way).
"shapes" says how the game tells the shape of its view (app/ScreenLayout.h: the views
drawn for, the aspect from which a view is wide) and names the pictures drawn for each
shape (--shape-pictures FOUR_THREE,WIDE,OTHER, a scene's ShapePictures table): a view
shows one of each, and the page fetches that one before the first frame, the others after.

The scenes and their order come from the scene table (app/scenes.tsv) through the build,
as --scenes NAME,NAME,...; a manifest line that names a scene the table does not have
stops the build.

    asset_index.py MANIFEST.tsv BUILT_ASSETS_DIR OUTPUT_DIR --scenes NAMES [--webp DIR]
        --exact-views WxH,... --wide-aspect A [--shape-pictures A,B,C]... [CODE_FILE...]
"""
import json
import os
import shutil
import sys

HIGH_RES = "2x"  # the game's subfolder of the pictures drawn at twice their size
LATER_ROLES = ("background music",)  # roles of files that follow the first frame


def main(manifest, built, out, *code, day, shapes, webp=None):
    groups = {scene: [] for scene in day}
    pictures = {scene: [] for scene in day}
    sounds = {scene: [] for scene in day}  # the effects: the music is not decoded ahead
    later = set()
    with open(manifest, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or line.startswith("name\t") or not line.strip():
                continue
            fields = line.rstrip("\n").split("\t")
            name, kind, scenes = fields[0], fields[1], fields[4].split(",")
            if kind not in ("picture", "sound", "particle"):
                continue
            if len(fields) > 5 and fields[5].startswith(LATER_ROLES):
                later.add(name)
            unknown = [s for s in scenes if s not in day]
            if unknown:
                sys.exit(f"asset_index: {manifest}: {name} belongs to the scene {unknown[0]!r}, which app/scenes.tsv has no row for")
            first = min(day.index(s) for s in scenes)
            for scene in scenes:
                if kind == "picture":
                    pictures[scene].append(name)
                elif kind == "sound" and name not in later:
                    sounds[scene].append(name)
            groups[day[first]].append(name)
    pictures_all = {name for names in pictures.values() for name in names}
    target = os.path.join(out, "assets")
    os.makedirs(os.path.join(target, HIGH_RES), exist_ok=True)
    index = []
    for scene in day:
        files = []
        for name in sorted(groups[scene]):
            if not os.path.isfile(os.path.join(built, name)):
                sys.exit(f"asset_index: {os.path.join(built, name)} is missing; build the desktop assets first")
            entry = {"name": name}
            if name in later:
                entry["later"] = True
            served, folder = name, built
            if webp and name in pictures_all:
                served, folder = os.path.splitext(name)[0] + ".webp", webp
                entry["file"] = served
            source = os.path.join(folder, served)
            if not os.path.isfile(source):
                sys.exit(f"asset_index: {source} is missing; build the pictures first")
            shutil.copyfile(source, os.path.join(target, served))
            entry["bytes"] = os.path.getsize(source)
            sharp = os.path.join(folder, HIGH_RES, served)
            if os.path.isfile(sharp):
                shutil.copyfile(sharp, os.path.join(target, HIGH_RES, served))
                entry["sharp"] = os.path.getsize(sharp)
            files.append(entry)
        index.append({"scene": scene, "files": files})
    for table in shapes["pictures"]:
        unknown = [name for name in table.values() if name not in pictures_all]
        if unknown:
            sys.exit(f"asset_index: the picture {unknown[0]} drawn for a view's shape is not in {manifest}")
    with open(os.path.join(out, "assets.json"), "w", encoding="utf-8") as f:
        json.dump({"groups": index, "pictures": {scene: sorted(names) for scene, names in pictures.items()},
                   "sounds": {scene: sorted(names) for scene, names in sounds.items()},
                   "shapes": shapes,
                   "code": [{"name": os.path.basename(c), "bytes": os.path.getsize(c)} for c in code]}, f, indent=1)


def take_option(args, option):
    """Removes `option VALUE` from args and gives VALUE (None when it is not there)."""
    if option not in args:
        return None
    at = args.index(option)
    value = args[at + 1] if at + 1 < len(args) else sys.exit(__doc__)
    del args[at:at + 2]
    return value


def take_shapes(args):
    """The "shapes" entry from --exact-views, --wide-aspect and each --shape-pictures."""
    views, aspect = take_option(args, "--exact-views"), take_option(args, "--wide-aspect")
    if not views or not aspect:
        sys.exit(__doc__)
    tables = []
    while (names := take_option(args, "--shape-pictures")) is not None:
        parts = names.split(",")
        if len(parts) != 3:
            sys.exit(f"asset_index: --shape-pictures {names}: three pictures, for 4:3, wide and other views")
        tables.append(dict(zip(("fourThree", "wide", "other"), parts)))
    return {"exactViews": [[int(n) for n in v.split("x")] for v in views.split(",")],
            "wideAspect": float(aspect), "pictures": tables}


if __name__ == "__main__":
    args = sys.argv[1:]
    webp = take_option(args, "--webp")
    scenes = take_option(args, "--scenes")
    shapes = take_shapes(args)
    if len(args) < 3 or not scenes:
        sys.exit(__doc__)
    main(*args, day=scenes.split(","), shapes=shapes, webp=webp)
