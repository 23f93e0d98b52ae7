#!/usr/bin/env python3
"""Writes a gzip twin (NAME.gz, level 9) beside each file a browser build serves (the
offline worker's list, web/worker.py, and the worker) that text compression shrinks: the
page, its scripts, the game's code, the index, the manifest and the particle descriptions. A web host sends the twin with Content-Encoding: gzip to a
browser that accepts it (web/serve.py does); pictures and sounds are compressed already
and have none. A twin is written again only when its file changed.

    precompress.py BUILD_WEB_DIR
"""
import gzip
import os
import sys

import worker

COMPRESSED = (".html", ".js", ".wasm", ".json", ".webmanifest", ".plist", ".svg")


def main(out):
    for name in [*worker.build_files(out), "sw.js"]:
        if not name.endswith(COMPRESSED):
            continue
        path = os.path.join(out, name)
        twin = path + ".gz"
        if os.path.isfile(twin) and os.path.getmtime(twin) >= os.path.getmtime(path):
            continue
        with open(path, "rb") as f:
            data = f.read()
        packed = gzip.compress(data, compresslevel=9, mtime=0)
        if len(packed) < 0.9 * len(data):
            with open(twin, "wb") as f:
                f.write(packed)
        elif os.path.isfile(twin):
            os.remove(twin)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
