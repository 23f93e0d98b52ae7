"""Checks of the asset builder's manifest parsing, picture measuring and verification."""

import os
import shutil
import struct
import subprocess
import tempfile
import unittest
import zlib

import build_assets as ba
import check_asset_names as names

HEADER = "name\tkind\twidth\theight\tscenes\trole\tgroup\n"


def png(w, h, opaque=()):
    """A transparent w x h RGBA PNG with the (x, y) pixels of opaque drawn solid white."""
    raw = b"".join(b"\x00" + b"".join(b"\xff\xff\xff\xff" if (x, y) in opaque else b"\x00\x00\x00\x00"
                                     for x in range(w)) for y in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def jpeg_header(w, h):
    app0 = b"\xff\xe0" + struct.pack(">H", 16) + b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"
    sof = b"\xff\xc0" + struct.pack(">HBHHB", 11, 8, h, w, 1) + b"\x01\x11\x00"
    return b"\xff\xd8" + app0 + sof + b"\xff\xd9"


class Manifest(unittest.TestCase):
    BAD = [  # (name, manifest body, words the error must contain)
        ("no header", "a.png\tpicture\t1\t1\tBath\tx\t\n", "header"),
        ("unknown kind", "a.png\tsprite\t1\t1\tBath\tx\t\n", "unknown kind"),
        ("wrong ending", "a.png\tsound\t\t\tBath\tx\t\n", "must end in"),
        ("no size", "a.png\tpicture\t\t\tBath\tx\t\n", "whole-number"),
        ("sound with size", "a.mp3\tsound\t3\t3\tBath\tx\t\n", "no pixel size"),
        ("twice", "a.png\tpicture\t1\t1\tBath\tx\t\na.png\tpicture\t1\t1\tBath\tx\t\n", "listed twice"),
        ("no scene", "a.png\tpicture\t1\t1\t\tx\t\n", "no scene"),
        ("blank around name", " a.png\tpicture\t1\t1\tBath\tx\t\n", "blanks"),
        ("group sizes", "a.png\tpicture\t2\t2\tBath\tx\tswap:s\nb.png\tpicture\t3\t2\tBath\tx\tswap:s\n", "mixes sizes"),
        ("too big", "a.png\tpicture\t9000\t1\tBath\tx\t\n", "out of range"),
    ]

    def parse(self, body, header=True):
        with tempfile.NamedTemporaryFile("w", suffix=".tsv", delete=False) as fh:
            fh.write(("# comment\n" + HEADER if header else "") + body)
        self.addCleanup(os.unlink, fh.name)
        return ba.read_manifest(fh.name)

    def test_bad_manifests_are_refused_with_a_reason(self):
        for label, body, words in self.BAD:
            with self.subTest(label):
                with self.assertRaises(ba.AssetError) as cm:
                    self.parse(body, header=(label != "no header"))
                self.assertIn(words, str(cm.exception))

    def test_names_with_spaces_and_groups_parse(self):
        rows = self.parse("sound 2.mp3\tsound\t\t\tMainMenu\tmusic\t\nA_1.png\tpicture\t4\t5\tBath\tx\tanim:a\n")
        self.assertEqual([r.name for r in rows], ["sound 2.mp3", "A_1.png"])
        self.assertEqual(rows[1].size, (4, 5))


class Verify(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.dir, True)

    def put(self, name, data):
        path = os.path.join(self.dir, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as fh:
            fh.write(data)

    def put_picture(self, name, w, h, opaque=()):
        """A PNG and its 2x twin, as the build writes them."""
        self.put(name, png(w, h, opaque))
        self.put(os.path.join(ba.HIGH_RES, name), png(2 * w, 2 * h, {(2 * x, 2 * y) for x, y in opaque}))

    def rows(self, *specs):
        return [ba.Row(n, k, w, h, "Bath", "", grp, i + 1) for i, (n, k, w, h, grp) in enumerate(specs)]

    def test_sizes_are_read_from_png_and_jpeg_headers(self):
        self.put("a.png", png(7, 3))
        self.put("b.jpg", jpeg_header(1136, 640))
        self.assertEqual(tuple(ba.image_size(os.path.join(self.dir, "a.png"))), (7, 3))
        self.assertEqual(tuple(ba.image_size(os.path.join(self.dir, "b.jpg"))), (1136, 640))

    def test_problems_name_the_file(self):
        cases = [  # (label, files to write, manifest rows, words in the error)
            ("missing", {}, [("a.png", "picture", 2, 2, "")], "a.png: missing"),
            ("wrong size", {"a.png": png(3, 2)}, [("a.png", "picture", 2, 2, "")], "a.png: is 3x2, manifest says 2x2"),
            ("jpeg named png", {"a.png": jpeg_header(2, 2)}, [("a.png", "picture", 2, 2, "")], "does not match"),
            ("not a picture", {"a.png": b"hello"}, [("a.png", "picture", 2, 2, "")], "not a PNG or JPEG"),
            ("2x missing", {"a.png": png(2, 2)}, [("a.png", "picture", 2, 2, "")], "2x/a.png: missing"),
            ("2x not twice the size", {"a.png": png(2, 2), "2x/a.png": png(4, 3)}, [("a.png", "picture", 2, 2, "")],
             "2x/a.png: is 4x3, should be twice the manifest's 2x2"),
            ("2x the 1x picture", {"a.png": png(2, 2), "2x/a.png": png(2, 2)}, [("a.png", "picture", 2, 2, "")],
             "2x/a.png: is 2x2"),
            ("2x of another type", {"a.jpg": jpeg_header(2, 2), "2x/a.jpg": png(4, 4)},
             [("a.jpg", "picture", 2, 2, "")], "2x/a.jpg: file type does not match"),
            ("not mp3", {"s.mp3": b"RIFF...."}, [("s.mp3", "sound", None, None, "")], "not an MP3"),
            ("texture not listed", {"p.plist": b"<plist><dict><key>textureFileName</key><string>t.png</string>"
                                               b"</dict></plist>"},
             [("p.plist", "particle", None, None, "")], "texture t.png"),
        ]
        for label, files, specs, words in cases:
            with self.subTest(label):
                shutil.rmtree(self.dir)
                os.makedirs(self.dir)
                for n, data in files.items():
                    self.put(n, data)
                with self.assertRaises(ba.AssetError) as cm:
                    ba.verify(self.rows(*specs), self.dir)
                self.assertIn(words, str(cm.exception))

    def mp3(self, name, *sox_effects):
        """An MP3 made with sox and lame from `sox -n` synth arguments, as the build makes them."""
        wav = os.path.join(self.dir, name + ".wav")
        subprocess.run(["sox", "-n", "-r", "44100", "-c", "1", "-b", "16", wav] + list(sox_effects), check=True)
        subprocess.run(["lame", "--silent", "--cbr", "-b", "96", "-m", "m", wav, os.path.join(self.dir, name)],
                       check=True)
        os.unlink(wav)

    def test_a_good_set_passes(self):
        self.put_picture("a_1.png", 4, 4)
        self.put_picture("a_2.png", 4, 4)
        self.mp3("s.mp3", "synth", "0.2", "sine", "441", "gain", "-6")
        ba.verify(self.rows(("a_1.png", "picture", 4, 4, "anim:a"), ("a_2.png", "picture", 4, 4, "anim:a"),
                            ("s.mp3", "sound", None, None, "")), self.dir)

    def test_sounds_are_measured_as_the_game_decodes_them(self):
        limits = {"peak_db": -1.0, "seam_step": 2.0, "seam_dip_db": 3.0, "onset_ms": 15.0}
        # a 441 Hz tone is 100 whole periods a second: as a loop it joins without a seam
        tone = ["synth", "1.0", "sine", "441"]
        cases = [  # (label, sox arguments, loops, starts at once, words in the error or None)
            ("seamless loop", tone + ["gain", "-6"], True, True, None),
            ("too loud", tone + ["gain", "-0.1"], False, False, "peaks at"),
            ("faded loop", tone + ["gain", "-6", "fade", "q", "0.08", "1.0", "0.08"], True, False, "dips"),
            ("click at the loop point", ["synth", "1.0", "sine", "437.25", "gain", "-6"], True, False, "clicks"),
            ("late start", ["synth", "1.0", "sine", "441", "gain", "-6", "pad", "0.1"], False, True, "to start"),
        ]
        for label, args, loops, at_once, words in cases:
            with self.subTest(label):
                self.mp3("s.mp3", *args)
                rules = (limits, {"s.mp3"} if loops else set(), {"s.mp3"} if at_once else set())
                rows = self.rows(("s.mp3", "sound", None, None, ""))
                if words is None:
                    ba.verify(rows, self.dir, sound_rules=rules)
                    continue
                with self.assertRaises(ba.AssetError) as cm:
                    ba.verify(rows, self.dir, sound_rules=rules)
                self.assertIn(words, str(cm.exception))


    def test_pictures_cut_off_at_an_edge_fail_unless_they_bleed_there(self):
        cases = [  # (label, opaque pixels of a 6x5 picture, edges allowed to bleed, edge named or None)
            ("inside", {(2, 2), (1, 1), (4, 3)}, "", None),
            ("top", {(3, 0)}, "", "top"),
            ("bottom", {(3, 4)}, "", "bottom"),
            ("left", {(0, 2)}, "", "left"),
            ("right", {(5, 2)}, "", "right"),
            ("bleeds where allowed", {(3, 4), (0, 2)}, "bl", None),
            ("bleeds elsewhere too", {(3, 4), (3, 0)}, "b", "top"),
        ]
        for label, opaque, edges, named in cases:
            with self.subTest(label):
                self.put_picture("p.png", 6, 5, opaque)
                rows = self.rows(("p.png", "picture", 6, 5, ""))
                if named is None:
                    ba.verify(rows, self.dir, bleed={"p.png": edges})
                    continue
                with self.assertRaises(ba.AssetError) as cm:
                    ba.verify(rows, self.dir, bleed={"p.png": edges})
                self.assertIn("p.png: cut off at the %s" % named, str(cm.exception))


class WebPictures(unittest.TestCase):
    """The browser's WebP pictures: written for both sets, each held to its source."""

    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.src, self.out = os.path.join(self.dir, "built"), os.path.join(self.dir, "webp")
        os.makedirs(os.path.join(self.src, ba.HIGH_RES))
        convert = ba.tool("convert")
        # A flat picture with hard edges and one with a smooth gradient, both half transparent
        # at one edge; a painted background as JPEG.
        for sub, size in (("", 40), (ba.HIGH_RES, 80)):
            folder = os.path.join(self.src, sub)
            subprocess.run([convert, "-size", "%dx%d" % (size, size), "xc:none", "-fill", "#ff94be",
                            "-draw", "circle %d,%d %d,1" % (size // 2, size // 2, size // 2),
                            os.path.join(folder, "flat.png")], check=True)
            subprocess.run([convert, "-size", "%dx%d" % (size, size), "gradient:#ffe9a8-#5a4a6a",
                            "-quality", "90", os.path.join(folder, "bg.jpg")], check=True)
        self.rows = [ba.Row("flat.png", "picture", 40, 40, ["Bath"], "", "", 1),
                     ba.Row("bg.jpg", "picture", 40, 40, ["Bath"], "", "", 2)]

    def test_every_picture_is_written_and_held_to_its_source(self):
        ba.build_webp(self.rows, self.src, self.out, self.dir, 2)
        compare = ba.tool("compare")
        for sub in ("", ba.HIGH_RES):
            flat = os.path.join(self.out, sub, "flat.webp")
            self.assertEqual(ba.compare(compare, os.path.join(self.src, sub, "flat.png"), flat, "AE", "flat"), 0)
            self.assertGreaterEqual(ba.compare(compare, os.path.join(self.src, sub, "bg.jpg"),
                                               os.path.join(self.out, sub, "bg.webp"), "PSNR", "bg"), ba.LOSSY_PSNR_DB)

    def test_an_encoding_that_changes_the_pixels_fails_the_build(self):
        # The lossless settings swapped for a rough lossy one: the check must catch it.
        saved = ba.WEBP_LOSSLESS
        ba.WEBP_LOSSLESS = ["-q", "5"]
        self.addCleanup(setattr, ba, "WEBP_LOSSLESS", saved)
        with self.assertRaisesRegex(ba.AssetError, "flat.png: the lossless WebP does not decode"):
            ba.build_webp(self.rows, self.src, self.out, self.dir, 2)

    def test_pictures_that_would_share_a_webp_name_are_refused(self):
        rows = self.rows + [ba.Row("flat.jpg", "picture", 40, 40, ["Bath"], "", "", 3)]
        with self.assertRaisesRegex(ba.AssetError, "share a WebP name: flat.webp"):
            ba.build_webp(rows, self.src, self.out, self.dir, 2)


class NamesInCode(unittest.TestCase):
    def test_literals_and_printf_names(self):
        manifest = {"Toys_1_1-ipad.png", "sound 2.mp3"}
        cases = [  # (literal, accepted)
            ("Toys_1_1-ipad.png", True), ("sound 2.mp3", True), ("Toys_1_%d-ipad.png", True),
            ("screeshot.png", True), ("Toys_9_%d-ipad.png", False), ("Sound 2.mp3", False),
            ("-ipad.png", True), ("-ipad7.png", False),
        ]
        for lit, ok in cases:
            with self.subTest(lit):
                self.assertEqual(names.missing({lit: "x.cpp:1"}, manifest) == [], ok)


if __name__ == "__main__":
    unittest.main()
