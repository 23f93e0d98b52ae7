#!/usr/bin/env python3
"""Check that every asset name quoted in the game's code is listed in the manifest.

    check_asset_names.py --manifest assets/manifest.tsv DIR [DIR ...]

Scans C++ sources for string literals ending in .png, .jpg, .mp3 or .plist. A
literal with a printf conversion ("Toys_1_%d-ipad.png") must match at least one
manifest name, and a tail such as "-ipad.png" (code that builds numbered names)
must end some manifest name. The capture file the game writes itself is not an asset.
"""

import argparse
import os
import re
import sys

sys.dont_write_bytecode = True   # keep the source tree free of __pycache__

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from build_assets import read_manifest, AssetError  # noqa: E402

LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*\.(?:png|jpg|mp3|plist))"')
NOT_ASSETS = {"screeshot.png"}
SOURCES = (".cpp", ".cc", ".h", ".hpp")


def names_in(dirs):
    found = {}
    for d in dirs:
        if not os.path.isdir(d):
            raise AssetError("no such folder: %s" % d)
        for base, _, files in os.walk(d):
            for fn in files:
                if fn.endswith(SOURCES):
                    p = os.path.join(base, fn)
                    with open(p, encoding="utf-8", errors="replace") as fh:
                        for n, line in enumerate(fh, 1):
                            for m in LITERAL.finditer(line):
                                found.setdefault(m.group(1), "%s:%d" % (p, n))
    return found


def as_pattern(literal):
    """A printf-style name as a regular expression over manifest names."""
    parts = re.split(r"(%[-+ 0#]*\d*(?:\.\d+)?[dis])", literal)
    rx = "".join(r"\d+" if re.match(r"%.*[dis]$", p) else re.escape(p) for p in parts)
    return re.compile(rx + "$")


def missing(found, manifest_names):
    bad = []
    for lit, where in sorted(found.items()):
        if lit in NOT_ASSETS or lit in manifest_names:
            continue
        if "%" in lit and any(as_pattern(lit).match(n) for n in manifest_names):
            continue
        if not lit[0].isalnum() and any(n.endswith(lit) for n in manifest_names):
            continue        # a name's tail ("-ipad.png") that the code appends to a numbered stem
        bad.append("%s: %s is not in the manifest" % (where, lit))
    return bad


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--manifest", required=True)
    ap.add_argument("dirs", nargs="+")
    a = ap.parse_args(argv)
    try:
        names = {r.name for r in read_manifest(a.manifest)}
        found = names_in(a.dirs)
    except AssetError as e:
        print("asset names: error: %s" % e, file=sys.stderr)
        return 1
    bad = missing(found, names)
    for b in bad:
        print(b, file=sys.stderr)
    print("asset names: %d quoted in code, %d not in the manifest" % (len(found), len(bad)))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
