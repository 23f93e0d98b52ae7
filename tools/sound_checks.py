"""Measures built MP3s the way the game hears them, for the asset check.

decode(path) decodes with libmpg123 (the decoder SDL_mixer plays the game's MP3s with),
gapless: the encoder's delay and padding, which lame writes into the file's LAME tag,
are dropped, so sample 0 is the first sample of the source and the last sample its
last. The measures work on mono float samples in -1..1:

- peak_db: the highest sample, in dBFS.
- seam: how a loop joins its end to its start, compared with the rest of the loop:
  `step` is the jump across the join over the loop's 99.9th-percentile sample step
  (a click shows as a jump well above 1), `dip_db` the level of the 20 ms around the
  join under the loop's median 20 ms level (a pause or a fade shows as a dip).
- onset_ms: how long the sound takes to reach a tenth of its peak (-20 dB).

From the command line, another decoder's output held against this one (the browser
build's test):

    sound_checks.py compare FILE.mp3 DECODED.raw    (16-bit mono samples at the file's rate)

prints JSON: the frames of each, the largest difference between them, and the seam of
the other decoder's samples as a loop.
"""

import array
import ctypes
import ctypes.util
import json
import math
import sys

MPG123_OK, MPG123_DONE, MPG123_NEW_FORMAT = 0, -12, -11
MPG123_MONO, MPG123_STEREO, MPG123_ENC_SIGNED_16 = 1, 2, 0xD0
MPG123_FLAGS, MPG123_GAPLESS, MPG123_QUIET = 1, 0x40, 0x20

_lib = None


class DecodeError(Exception):
    pass


def _mpg123():
    global _lib
    if _lib is None:
        name = ctypes.util.find_library("mpg123") or "libmpg123.so.0"
        try:
            lib = ctypes.CDLL(name)
        except OSError as e:
            raise DecodeError("libmpg123 is needed to measure the sounds (Debian: libmpg123-0): %s" % e)
        lib.mpg123_new.restype = ctypes.c_void_p
        lib.mpg123_new.argtypes = [ctypes.c_char_p, ctypes.POINTER(ctypes.c_int)]
        for fn in ("mpg123_open", "mpg123_close", "mpg123_delete", "mpg123_format_none", "mpg123_getformat",
                   "mpg123_read", "mpg123_format", "mpg123_param"):
            getattr(lib, fn).argtypes = None
        lib.mpg123_plain_strerror.restype = ctypes.c_char_p
        lib.mpg123_init()
        _lib = lib
    return _lib


def decode(path):
    """(rate, mono float samples) of an MP3, gapless, as the game's decoder gives them."""
    lib = _mpg123()
    err = ctypes.c_int(0)
    h = ctypes.c_void_p(lib.mpg123_new(None, ctypes.byref(err)))
    if not h:
        raise DecodeError("%s: cannot start the decoder" % path)
    try:
        lib.mpg123_param(h, MPG123_FLAGS, ctypes.c_long(MPG123_GAPLESS | MPG123_QUIET), ctypes.c_double(0))
        lib.mpg123_format_none(h)
        for rate in (8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000):
            lib.mpg123_format(h, ctypes.c_long(rate), MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16)
        if lib.mpg123_open(h, path.encode()) != MPG123_OK:
            raise DecodeError("%s: cannot open it as MP3" % path)
        buf = ctypes.create_string_buffer(65536)
        done = ctypes.c_size_t(0)
        data = bytearray()
        rate, channels = ctypes.c_long(0), ctypes.c_int(0)
        while True:
            res = lib.mpg123_read(h, buf, ctypes.c_size_t(len(buf)), ctypes.byref(done))
            data += buf.raw[:done.value]
            if res == MPG123_DONE:
                break
            if res not in (MPG123_OK, MPG123_NEW_FORMAT):
                raise DecodeError("%s: decoding failed: %s" % (path, lib.mpg123_plain_strerror(res).decode()))
        enc = ctypes.c_int(0)
        lib.mpg123_getformat(h, ctypes.byref(rate), ctypes.byref(channels), ctypes.byref(enc))
        lib.mpg123_close(h)
    finally:
        lib.mpg123_delete(h)
    pcm = array.array("h")
    pcm.frombytes(bytes(data[:len(data) - len(data) % 2]))
    ch = max(1, channels.value)
    if ch == 1:
        mono = [v / 32768.0 for v in pcm]
    else:
        mono = [sum(pcm[i:i + ch]) / (32768.0 * ch) for i in range(0, len(pcm) - ch + 1, ch)]
    if not mono:
        raise DecodeError("%s: no sound in it" % path)
    return rate.value, mono


def db(v):
    return 20 * math.log10(max(v, 1e-9))


def peak_db(x):
    return db(max(abs(v) for v in x))


def _rms(x):
    return math.sqrt(sum(v * v for v in x) / max(1, len(x)))


def seam(rate, x):
    """(step, dip_db) of the join between the loop's last and first sample."""
    steps = sorted(abs(x[i + 1] - x[i]) for i in range(0, len(x) - 1))
    typical = max(steps[int(len(steps) * 0.999)], 1e-6)
    step = abs(x[0] - x[-1]) / typical
    w = int(0.01 * rate)
    around = _rms(x[-w:] + x[:w])
    levels = sorted(_rms(x[i:i + 2 * w]) for i in range(0, len(x) - 2 * w, 2 * w))
    dip = db(levels[len(levels) // 2]) - db(around)
    return step, dip


def onset_ms(rate, x):
    limit = max(abs(v) for v in x) * 0.1
    first = next(i for i, v in enumerate(x) if abs(v) >= limit)
    return 1000.0 * first / rate


def compare(path, raw_path):
    rate, ours = decode(path)
    pcm = array.array("h")
    with open(raw_path, "rb") as f:
        data = f.read()
    pcm.frombytes(data[:len(data) - len(data) % 2])
    theirs = [v / 32768.0 for v in pcm]
    common = min(len(ours), len(theirs))
    step, dip = seam(rate, theirs) if len(theirs) > int(0.04 * rate) else (None, None)
    return {"frames": len(ours), "decoded_frames": len(theirs),
            "max_difference": max((abs(ours[i] - theirs[i]) for i in range(common)), default=0.0),
            "seam_step": step, "seam_dip_db": dip}


if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[1] != "compare":
        sys.exit("usage: sound_checks.py compare FILE.mp3 DECODED.raw")
    try:
        print(json.dumps(compare(sys.argv[2], sys.argv[3])))
    except (DecodeError, OSError) as e:
        sys.exit("sound_checks: %s" % e)
