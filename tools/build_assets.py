#!/usr/bin/env python3
"""Build Twin Day's pictures, sounds and particle descriptions from their text sources.

    build_assets.py --out DIR pictures|sounds|particles|verify|icons|webp [--stamp FILE] [--from DIR]

The manifest (assets/manifest.tsv) names every file the game opens with its kind
and pixel size. Pictures are drawn as SVG by assets/src/recipes.py and rendered
with rsvg-convert (JPEGs: rendered to PNG first, then ImageMagick); sounds are
synthesised with sox and encoded with lame; particle descriptions are written
as plist XML. A file of the same name in assets/override/ replaces the built one.
Every drawn picture is rendered a second time at twice its size into the 2x/
subfolder under the same name (the set the game takes on large windows); an
overridden picture has no 2x file, so the game shows the override there too.
'verify' checks that every manifest file exists with its manifest size, that
pictures of one group share a size and that no PNG is cut off: an opaque pixel
(alpha above CLIP_ALPHA) on a picture's border fails the check unless recipes.BLEED
says the picture is meant to run into that edge. Sounds are decoded as the game decodes
them (tools/sound_checks.py) and held to sounds.CHECKS: peaks under -1 dBFS, loops that
join without a click or a dip, and sounds that should start at once doing so. Any
problem fails with the file's name. The 2x pictures must be exactly twice their
manifest size and of the same file type.
'icons' draws the home-screen icons of the browser build (assets/src/icons.py): they
are not files the game opens, so they are not in the manifest. 'webp' writes the built
pictures (--from DIR, with its 2x/) again as WebP for the browser build, each checked
against its source (see build_webp).
"""

import argparse
import concurrent.futures as cf
import os
import shutil
import struct
import subprocess
import sys

sys.dont_write_bytecode = True   # keep the source tree free of __pycache__
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
ASSETS = os.path.join(ROOT, "assets")
SRC = os.path.join(ASSETS, "src")
HIGH_RES = "2x"      # subfolder of the pictures drawn at twice their size (the game looks there)
KINDS = {"picture": (".png", ".jpg"), "sound": (".mp3",), "particle": (".plist",)}
COLUMNS = ["name", "kind", "width", "height", "scenes", "role", "group"]


# Alpha (0..255) above which a border pixel counts as drawn content: a quarter opaque,
# so the faint antialiased fringe of a shape that nearly touches an edge passes.
CLIP_ALPHA = 64


class AssetError(Exception):
    pass


# ---- manifest -------------------------------------------------------------------

class Row:
    def __init__(self, name, kind, width, height, scenes, role, group, line):
        self.name, self.kind, self.width, self.height = name, kind, width, height
        self.scenes, self.role, self.group, self.line = scenes, role, group, line

    @property
    def size(self):
        return (self.width, self.height)


def read_manifest(path):
    """Parse and check the manifest; raises AssetError naming the line on bad input."""
    try:
        with open(path, encoding="utf-8") as fh:
            lines = fh.read().splitlines()
    except OSError as e:
        raise AssetError("cannot read manifest %s: %s" % (path, e.strerror))
    rows, seen, header = [], {}, None
    for n, raw in enumerate(lines, 1):
        if not raw.strip() or raw.startswith("#"):
            continue
        cols = raw.split("\t")
        where = "%s:%d" % (path, n)
        if header is None:
            if cols[:len(COLUMNS)] != COLUMNS:
                raise AssetError("%s: header must start with %s" % (where, "\\t".join(COLUMNS)))
            header = cols
            continue
        if len(cols) < len(COLUMNS):
            cols += [""] * (len(COLUMNS) - len(cols))
        if len(cols) > len(header):
            raise AssetError("%s: %d columns, expected %d" % (where, len(cols), len(header)))
        name, kind, w, h, scenes, role, group = cols[:7]
        if not name or name != name.strip():
            raise AssetError("%s: empty name or blanks around it: %r" % (where, name))
        if kind not in KINDS:
            raise AssetError("%s: %s: unknown kind %r (picture, sound or particle)" % (where, name, kind))
        if not name.endswith(KINDS[kind]):
            raise AssetError("%s: %s: a %s must end in %s" % (where, name, kind, " or ".join(KINDS[kind])))
        if name in seen:
            raise AssetError("%s: %s listed twice (first on line %d)" % (where, name, seen[name]))
        seen[name] = n
        if kind == "picture":
            try:
                w, h = int(w), int(h)
            except ValueError:
                raise AssetError("%s: %s: picture needs a whole-number width and height, got %r x %r"
                                 % (where, name, w, h))
            if w <= 0 or h <= 0 or w > 4096 or h > 4096:
                raise AssetError("%s: %s: size %d x %d out of range" % (where, name, w, h))
        else:
            if w or h:
                raise AssetError("%s: %s: a %s has no pixel size" % (where, name, kind))
            w = h = None
        if not scenes:
            raise AssetError("%s: %s: no scene named" % (where, name))
        rows.append(Row(name, kind, w, h, scenes, role, group, n))
    if header is None:
        raise AssetError("%s: no header line" % path)
    check_groups(rows)
    return rows


def check_groups(rows, sizes=None):
    """Pictures of one group must share one size (manifest sizes, or measured ones)."""
    groups = {}
    for r in rows:
        if r.kind == "picture" and r.group:
            groups.setdefault(r.group, []).append(r)
    for gname, members in sorted(groups.items()):
        got = {}
        for r in members:
            got.setdefault(sizes[r.name] if sizes else r.size, []).append(r.name)
        if len(got) > 1:
            desc = "; ".join("%dx%d: %s" % (s[0], s[1], ", ".join(n)) for s, n in sorted(got.items()))
            raise AssetError("group %s mixes sizes: %s" % (gname, desc))


# ---- measuring pictures ------------------------------------------------------------

def image_size(path):
    """Pixel size of a PNG or JPEG, read from its header; AssetError for anything else."""
    with open(path, "rb") as fh:
        head = fh.read(26)
        if head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR":
            return struct.unpack(">II", head[16:24])
        if head[:2] == b"\xff\xd8":
            fh.seek(2)
            while True:
                marker = fh.read(2)
                if len(marker) < 2 or marker[0] != 0xFF:
                    break
                if marker[1] in (0xD8, 0x01) or 0xD0 <= marker[1] <= 0xD7:
                    continue
                ln = struct.unpack(">H", fh.read(2))[0]
                if marker[1] in (0xC0, 0xC1, 0xC2, 0xC3, 0xC5, 0xC6, 0xC7, 0xC9, 0xCA, 0xCB, 0xCD, 0xCE, 0xCF):
                    data = fh.read(5)
                    h, w = struct.unpack(">HH", data[1:5])
                    return (w, h)
                fh.seek(ln - 2, 1)
    raise AssetError("%s: not a PNG or JPEG picture" % path)


def clipped_edges(path, w, h, convert):
    """The edges ("t", "b", "l", "r") of a picture with opaque pixels on them, and how many."""
    res = run([convert, path, "-alpha", "extract", "-depth", "8", "gray:-"], os.path.basename(path))
    a = res.stdout
    if len(a) != w * h:
        raise AssetError("%s: could not read its %dx%d alpha channel" % (os.path.basename(path), w, h))
    edges = {"t": a[:w], "b": a[(h - 1) * w:], "l": a[::w], "r": a[w - 1::w]}
    counts = {e: sum(1 for v in px if v > CLIP_ALPHA) for e, px in edges.items()}
    return {e: n for e, n in counts.items() if n}


def check_clipping(rows, out, jobs, bleed):
    """Every PNG keeps its content inside its border, except on the edges bleed allows."""
    convert = tool("convert")
    names = {"t": "top", "b": "bottom", "l": "left", "r": "right"}

    def one(r):
        hit = clipped_edges(os.path.join(out, r.name), r.width, r.height, convert)
        bad = {e: n for e, n in hit.items() if e not in bleed.get(r.name, "")}
        if bad:
            raise AssetError("%s: cut off at the %s edge (opaque pixels on it; draw it inside the picture, "
                             "or list it in recipes.BLEED if it is meant to run into that edge)"
                             % (r.name, ", ".join("%s (%d px)" % (names[e], n) for e, n in sorted(bad.items()))))

    run_all(one, [r for r in rows if r.kind == "picture" and r.name.endswith(".png")], jobs)


def check_sounds(rows, out, jobs, rules=None):
    """Every MP3 as the game hears it: peak, loop seams and prompt starts (see sounds.CHECKS)."""
    import sound_checks as sc
    if rules is None:
        sys.path.insert(0, SRC)
        import sounds
        rules = (sounds.CHECKS, sounds.LOOPS, sounds.STARTS_AT_ONCE)
    limits, loops, at_once = rules

    def one(r):
        try:
            rate, x = sc.decode(os.path.join(out, r.name))
        except sc.DecodeError as e:
            raise AssetError(str(e))
        bad = []
        peak = sc.peak_db(x)
        if peak >= limits["peak_db"]:
            bad.append("peaks at %.2f dBFS (the limit is %.1f)" % (peak, limits["peak_db"]))
        if r.name in loops:
            step, dip = sc.seam(rate, x)
            if step > limits["seam_step"]:
                bad.append("clicks at its loop point (a jump %.1f times its usual largest step; at most %.1f)"
                           % (step, limits["seam_step"]))
            if dip > limits["seam_dip_db"]:
                bad.append("dips %.1f dB at its loop point (at most %.1f)" % (dip, limits["seam_dip_db"]))
        if r.name in at_once:
            onset = sc.onset_ms(rate, x)
            if onset > limits["onset_ms"]:
                bad.append("takes %.0f ms to start (at most %.0f)" % (onset, limits["onset_ms"]))
        if bad:
            raise AssetError("%s: %s" % (r.name, "; ".join(bad)))

    run_all(one, [r for r in rows if r.kind == "sound"], jobs)


def bleeding_pictures():
    sys.path.insert(0, SRC)
    import recipes
    return recipes.BLEED


def verify(rows, out, jobs=2, bleed=None, sound_rules=None):
    problems = []
    sizes = {}
    for r in rows:
        p = os.path.join(out, r.name)
        if not os.path.isfile(p) or os.path.getsize(p) == 0:
            problems.append("%s: missing (manifest line %d)" % (r.name, r.line))
            continue
        if r.kind == "picture":
            try:
                sizes[r.name] = tuple(image_size(p))
            except AssetError as e:
                problems.append(str(e))
                continue
            with open(p, "rb") as fh:
                is_jpeg = fh.read(2) == b"\xff\xd8"
            if r.name.endswith(".jpg") != is_jpeg:
                problems.append("%s: file type does not match its name" % r.name)
            if sizes[r.name] != r.size:
                problems.append("%s: is %dx%d, manifest says %dx%d" % (r.name, sizes[r.name][0], sizes[r.name][1],
                                                                        r.width, r.height))
            problems.extend(check_high_res(r, out))
        elif r.kind == "particle":
            tex = particle_texture(p)
            if tex and not any(x.name == tex for x in rows):
                problems.append("%s: texture %s is not in the manifest" % (r.name, tex))
        elif r.kind == "sound":
            with open(p, "rb") as fh:
                head = fh.read(3)
            if head != b"ID3" and not (head[0] == 0xFF and head[1] & 0xE0 == 0xE0):
                problems.append("%s: not an MP3 file" % r.name)
    if not problems:
        try:
            check_groups([r for r in rows if r.name in sizes], sizes)
            check_clipping(rows, out, jobs, bleeding_pictures() if bleed is None else bleed)
            check_sounds(rows, out, jobs, sound_rules)
        except AssetError as e:
            problems.append(str(e))
    if problems:
        raise AssetError("asset check failed:\n  " + "\n  ".join(problems))


def check_high_res(r, out):
    """Problems with a picture's 2x file: it must be twice the manifest size, of the same type."""
    p = os.path.join(out, HIGH_RES, r.name)
    if r.name in overrides():
        return ["%s: %s/%s left over from before the override; build the pictures again" % (r.name, HIGH_RES, r.name)] \
            if os.path.exists(p) else []
    if not os.path.isfile(p) or os.path.getsize(p) == 0:
        return ["%s/%s: missing" % (HIGH_RES, r.name)]
    try:
        size = tuple(image_size(p))
    except AssetError as e:
        return [str(e)]
    with open(p, "rb") as fh:
        if (fh.read(2) == b"\xff\xd8") != r.name.endswith(".jpg"):
            return ["%s/%s: file type does not match its name" % (HIGH_RES, r.name)]
    if size != (2 * r.width, 2 * r.height):
        return ["%s/%s: is %dx%d, should be twice the manifest's %dx%d" % (HIGH_RES, r.name, size[0], size[1],
                                                                             r.width, r.height)]
    return []


def particle_texture(path):
    import xml.etree.ElementTree as ET
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as e:
        raise AssetError("%s: not valid XML: %s" % (path, e))
    d = root.find("dict")
    if d is None:
        raise AssetError("%s: no <dict> in the plist" % path)
    items = list(d)
    for k, v in zip(items[::2], items[1::2]):
        if k.text == "textureFileName":
            return v.text
    raise AssetError("%s: no textureFileName" % path)


# ---- building ------------------------------------------------------------------------

def run(cmd, what):
    try:
        res = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    except FileNotFoundError:
        raise AssetError("%s: program %s not found (is it installed?)" % (what, cmd[0]))
    if res.returncode != 0:
        raise AssetError("%s: %s failed (%d): %s" % (what, os.path.basename(cmd[0]), res.returncode,
                                                   res.stderr.decode(errors="replace").strip()[-400:]))
    return res


def tool(name):
    # prefer the system's real ImageMagick over wrappers earlier on PATH
    if name == "convert" and os.access("/usr/bin/convert", os.X_OK):
        return "/usr/bin/convert"
    found = shutil.which(name)
    if not found:
        raise AssetError("program %s not found; install the asset tools (see assets/CMakeLists.txt)" % name)
    return found


def run_all(fn, rows, jobs):
    """Run fn over rows on a thread pool; report every failure, not just the first."""
    errors = []
    with cf.ThreadPoolExecutor(max_workers=jobs) as ex:
        futs = {ex.submit(fn, r): r for r in rows}
        for fut in cf.as_completed(futs):
            try:
                fut.result()
            except AssetError as e:
                errors.append(str(e))
    if errors:
        raise AssetError("\n  ".join(sorted(errors)))


def overrides():
    d = os.path.join(ASSETS, "override")
    return {n: os.path.join(d, n) for n in os.listdir(d)} if os.path.isdir(d) else {}


def build_pictures(rows, out, tmp, jobs, only=None):
    sys.path.insert(0, SRC)
    import recipes
    from svg import Doc
    pics = [r for r in rows if r.kind == "picture"]
    names = {r.name for r in pics}
    extra = sorted(set(recipes.PICTURES) - names)
    missing = sorted(names - set(recipes.PICTURES))
    if missing:
        raise AssetError("no drawing for: " + ", ".join(missing))
    if extra:
        raise AssetError("drawings not in the manifest: " + ", ".join(extra))
    over = overrides()
    rsvg, convert = tool("rsvg-convert"), tool("convert")
    os.makedirs(os.path.join(out, HIGH_RES), exist_ok=True)

    def render(r, svg_path, scale, dest):
        png = dest if r.name.endswith(".png") else os.path.join(tmp, "%dx-%s.png" % (scale, r.name))
        run([rsvg, "-w", str(scale * r.width), "-h", str(scale * r.height), "-o", png, svg_path], r.name)
        if r.name.endswith(".jpg"):
            run([convert, png, "-background", "white", "-flatten", "-strip", "-quality", "90",
                 "-sampling-factor", "4:2:0", dest], r.name)

    def one(r):
        dest = os.path.join(out, r.name)
        sharp = os.path.join(out, HIGH_RES, r.name)
        if r.name in over:
            shutil.copyfile(over[r.name], dest)
            if os.path.exists(sharp):   # a drawn 2x would show instead of the override
                os.remove(sharp)
            return
        doc = Doc(r.width, r.height)
        try:
            recipes.PICTURES[r.name](doc)
        except Exception as e:     # a drawing bug: say which picture and where
            import traceback
            tb = traceback.extract_tb(e.__traceback__)[-1]
            raise AssetError("%s: drawing failed at %s:%d: %s: %s" % (r.name, os.path.basename(tb.filename),
                                                                     tb.lineno, type(e).__name__, e))
        svg_path = os.path.join(tmp, r.name + ".svg")
        with open(svg_path, "w", encoding="utf-8") as fh:
            fh.write(doc.svg())
        render(r, svg_path, 1, dest)
        render(r, svg_path, 2, sharp)

    todo = [r for r in pics if not only or r.name in only]
    run_all(one, todo, jobs)


def build_sounds(rows, out, tmp, jobs, only=None):
    sys.path.insert(0, SRC)
    import sounds
    wanted = [r for r in rows if r.kind == "sound" and (not only or r.name in only)]
    missing = sorted({r.name for r in rows if r.kind == "sound"} - set(sounds.SOUNDS))
    if missing:
        raise AssetError("no recipe for sounds: " + ", ".join(missing))
    over = overrides()
    import sound_checks
    tools = {"sox": tool("sox"), "lame": tool("lame"), "espeak-ng": shutil.which("espeak-ng"),
             "measure_peak": lambda path: sound_checks.peak_db(sound_checks.decode(path)[1])}

    def one(r):
        dest = os.path.join(out, r.name)
        if r.name in over:
            shutil.copyfile(over[r.name], dest)
            return
        sounds.build(r.name, dest, tmp, tools, run)

    run_all(one, wanted, jobs)


def build_particles(rows, out, tmp, jobs, only=None):
    sys.path.insert(0, SRC)
    import particles
    over = overrides()
    for r in rows:
        if r.kind != "particle" or (only and r.name not in only):
            continue
        dest = os.path.join(out, r.name)
        if r.name in over:
            shutil.copyfile(over[r.name], dest)
            continue
        if r.name not in particles.EMITTERS:
            raise AssetError("no description for particle file %s" % r.name)
        with open(dest, "w", encoding="utf-8") as fh:
            fh.write(particles.plist(particles.EMITTERS[r.name]))


def build_icons(out, tmp, jobs):
    """The home-screen icons into out, each checked for its pixel size."""
    sys.path.insert(0, SRC)
    import icons
    from svg import Doc
    rsvg = tool("rsvg-convert")
    os.makedirs(out, exist_ok=True)

    def one(item):
        name, (size, kind) = item
        doc = Doc(size, size)
        icons.icon(doc, kind)
        svg_path = os.path.join(tmp, name + ".svg")
        with open(svg_path, "w", encoding="utf-8") as fh:
            fh.write(doc.svg())
        dest = os.path.join(out, name)
        run([rsvg, "-w", str(size), "-h", str(size), "-o", dest, svg_path], name)
        if tuple(image_size(dest)) != (size, size):
            raise AssetError("%s: rendered at %dx%d, wanted %dx%d" % ((name,) + tuple(image_size(dest)) + (size, size)))

    run_all(one, sorted(icons.ICONS.items()), jobs)


# ---- the browser's pictures as WebP --------------------------------------------------
# Every picture of a built set (and of its 2x set) is written again as WebP for the
# browser; the desktop keeps PNG and JPEG. A PNG (hard outlines, flat colours) goes
# lossless, keeping even the colour under transparent pixels (the game's filtering
# samples it at edges), and must decode to exactly its pixels; a larger one goes lossy
# instead where that is at most LOSSY_SHARE of the lossless file and still within
# LOSSY_PSNR_DB of the PNG. A JPEG (the painted backgrounds) goes lossy and is held to
# LOSSY_PSNR_DB against the JPEG. The limit is a PSNR over all four channels (ImageMagick's
# compare): 40 dB is an error of about 2.5 levels of 255 on average, below what the eye
# sees on these pictures side by side.
LOSSY_PSNR_DB = 40.0
LOSSY_SHARE = 0.8
LOSSY_TRY_BYTES = 32 * 1024   # smaller PNGs stay lossless: little to gain
WEBP_LOSSLESS = ["-lossless", "-exact", "-m", "4", "-q", "75"]
WEBP_LOSSY = ["-q", "90", "-m", "6", "-sharp_yuv", "-alpha_q", "100", "-exact"]


def webp_name(name):
    return os.path.splitext(name)[0] + ".webp"


def compare(convert_compare, a, b, metric, what):
    """ImageMagick's compare metric between two pictures (it exits 1 when they differ)."""
    res = subprocess.run([convert_compare, "-metric", metric, a, b, "null:"], stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE)
    text = res.stderr.decode(errors="replace").strip()
    if res.returncode not in (0, 1):
        raise AssetError("%s: compare failed: %s" % (what, text[-300:]))
    value = text.split()[0] if text else ""
    return float("inf") if value == "inf" else float(value)


def build_webp(rows, source, out, tmp, jobs):
    """The browser's WebP pictures from the built set in `source`, into `out`."""
    cwebp, compare_tool = tool("cwebp"), tool("compare")
    names = [r.name for r in rows if r.kind == "picture"]
    clashes = sorted({webp_name(n) for n in names if sum(webp_name(m) == webp_name(n) for m in names) > 1})
    if clashes:
        raise AssetError("pictures that would share a WebP name: " + ", ".join(clashes))
    todo = []
    for sub in ("", HIGH_RES):
        os.makedirs(os.path.join(out, sub), exist_ok=True)
        todo += [(sub, n) for n in names if os.path.isfile(os.path.join(source, sub, n))]
    missing = [n for n in names if not os.path.isfile(os.path.join(source, n))]
    if missing:
        raise AssetError("no built picture for: " + ", ".join(sorted(missing)))

    def one(item):
        sub, name = item
        src = os.path.join(source, sub, name)
        dest = os.path.join(out, sub, webp_name(name))
        what = os.path.join(sub, name)
        lossy = os.path.join(tmp, "lossy-%s-%s" % (sub or "1x", webp_name(name)))
        if name.endswith(".png"):
            run([cwebp, "-quiet"] + WEBP_LOSSLESS + [src, "-o", dest], what)
            if compare(compare_tool, src, dest, "AE", what) != 0:
                raise AssetError("%s: the lossless WebP does not decode to the PNG's pixels" % what)
            if os.path.getsize(src) < LOSSY_TRY_BYTES:
                return
            run([cwebp, "-quiet"] + WEBP_LOSSY + [src, "-o", lossy], what)
            if (os.path.getsize(lossy) <= LOSSY_SHARE * os.path.getsize(dest)
                    and compare(compare_tool, src, lossy, "PSNR", what) >= LOSSY_PSNR_DB):
                shutil.move(lossy, dest)
            return
        run([cwebp, "-quiet"] + WEBP_LOSSY + [src, "-o", dest], what)
        psnr = compare(compare_tool, src, dest, "PSNR", what)
        if psnr < LOSSY_PSNR_DB:
            raise AssetError("%s: the WebP is %.1f dB from the JPEG, under the %.0f dB limit" % (what, psnr, LOSSY_PSNR_DB))

    run_all(one, todo, jobs)


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("step", choices=["pictures", "sounds", "particles", "verify", "all", "icons", "webp"])
    ap.add_argument("--out", required=True, help="folder the game loads its assets from")
    ap.add_argument("--manifest", default=os.path.join(ASSETS, "manifest.tsv"))
    ap.add_argument("--stamp", help="file to touch when the step succeeded")
    ap.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity")
                    else (os.cpu_count() or 2))
    ap.add_argument("--only", nargs="*", help="build only these names")
    ap.add_argument("--from", dest="source", help="webp: the built pictures to write again as WebP")
    ap.add_argument("--keep-svg", help="leave the generated SVG sources in this folder")
    ap.add_argument("--overrides", default=None,
                    help="names found in assets/override, '|'-separated (the build passes them; checked here)")
    a = ap.parse_args(argv)
    try:
        rows = read_manifest(a.manifest) if a.step != "icons" else []
        if a.overrides is not None:
            want = set(filter(None, a.overrides.split("|")))
            if want != set(overrides()):
                raise AssetError("override folder changed since the build was configured; run cmake again")
            known = {r.name for r in rows}
            strays = sorted(want - known)
            if strays:
                raise AssetError("override files with no manifest entry: " + ", ".join(strays))
        os.makedirs(a.out, exist_ok=True)
        tmp = a.keep_svg or tempfile.mkdtemp(prefix="twinday-assets-")
        os.makedirs(tmp, exist_ok=True)
        try:
            steps = ["pictures", "sounds", "particles", "verify"] if a.step == "all" else [a.step]
            for step in steps:
                if step == "pictures":
                    build_pictures(rows, a.out, tmp, a.jobs, a.only)
                elif step == "sounds":
                    build_sounds(rows, a.out, tmp, a.jobs, a.only)
                elif step == "particles":
                    build_particles(rows, a.out, tmp, a.jobs, a.only)
                elif step == "icons":
                    build_icons(a.out, tmp, a.jobs)
                elif step == "webp":
                    build_webp(rows, a.source, a.out, tmp, a.jobs)
                else:
                    verify(rows, a.out, a.jobs)
        finally:
            if not a.keep_svg:
                shutil.rmtree(tmp, ignore_errors=True)
    except AssetError as e:
        print("twinday assets: error: %s" % e, file=sys.stderr)
        return 1
    if a.stamp:
        with open(a.stamp, "w") as fh:
            fh.write("ok\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
