#!/usr/bin/env python3
"""Writes the offline worker of a browser build: sw.js, the worker's code (web/sw.js)
after two lines that describe this build,

    const BUILD = "<id>";                        the build's name
    const FILES = {"index.html": "<sha-256>", ...};   every file the game needs, by content

The files are the page and its scripts, the game (twinday.js, twinday.wasm), the asset
index and every asset it lists (of both picture sets: the worker keeps the one its page
uses), the web app manifest and the icons. The id is a hash of
all of them and of the worker's code, so any change to any of them makes a new worker,
which fetches the whole set again into a cache of its own.

    worker.py WORKER_CODE.js BUILD_WEB_DIR
"""
import hashlib
import json
import os
import sys

PAGE = ["index.html", "contract.js", "page.js", "decoder.js", "host.js", "album.js", "twinday.js", "twinday.wasm", "assets.json",
        "manifest.webmanifest"]


def digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def build_files(out):
    with open(os.path.join(out, "assets.json"), encoding="utf-8") as f:
        index = json.load(f)
    names = list(PAGE)
    for file in (file for group in index["groups"] for file in group["files"]):
        served = file.get("file", file["name"])
        names.append(f"assets/{served}")
        if "sharp" in file:
            names.append(f"assets/2x/{served}")
    icons = os.path.join(out, "icons")
    names += sorted(f"icons/{n}" for n in os.listdir(icons)) if os.path.isdir(icons) else []
    files = {}
    for name in names:
        path = os.path.join(out, name)
        if not os.path.isfile(path):
            sys.exit(f"worker: {path} is missing; the offline copy would be incomplete")
        files[name] = digest(path)
    return files


def main(code_path, out):
    with open(code_path, encoding="utf-8") as f:
        code = f.read()
    files = build_files(out)
    whole = hashlib.sha256(code.encode("utf-8"))
    for name in sorted(files):
        whole.update(f"{name}\0{files[name]}\n".encode("utf-8"))
    build = whole.hexdigest()[:16]
    text = (f"const BUILD = {json.dumps(build)};\n"
            f"const FILES = {json.dumps(files, sort_keys=True, separators=(',', ':'))};\n" + code)
    target = os.path.join(out, "sw.js")
    try:
        with open(target, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(target, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])
