"""Every sound of the game, synthesised: sox for noises and sweeps, additive
synthesis in Python for the voices and the music box.

build(name, dest, tmp, tools, run) makes one MP3: the recipe writes a WAV, which
is brought to the set's common loudness (effects and voices louder than the
background music) and encoded with lame.

Loops (LOOPS) are made seamless in the source: the recipe renders LOOP_TAIL seconds
more than the loop, and that tail is folded back onto the loop's start (music: added,
so notes and reverb ringing over the loop point sound on at the start; noise:
crossfaded at equal power), so the last sample runs on into the first. The encoder's
delay and padding are written by lame into the file's LAME tag and dropped by the
game's decoder (libmpg123, gapless), so the decoded file is exactly the loop.
CHECKS states what the asset check measures after encoding (tools/sound_checks.py).
"""

import array
import math
import os
import random
import re
import wave

RATE = 44100


# ---- small synthesis kit -------------------------------------------------------------

def write_wav(path, samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    k = 0.9 / peak
    data = array.array("h", (int(max(-32767, min(32767, s * k * 32767))) for s in samples))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data.tobytes())


def formant_gain(freq, formants):
    """Resonance curve of a vowel: sum of peaks (centre, bandwidth, gain)."""
    g = 0.0
    for fc, bw, amp in formants:
        g += amp / (1.0 + ((freq - fc) / (bw / 2.0)) ** 2)
    return g


VOWEL_A = [(1000, 300, 1.0), (1700, 400, 0.6), (3200, 600, 0.25)]   # a child's "ah"
VOWEL_U = [(420, 200, 1.0), (1000, 300, 0.35), (2600, 600, 0.1)]    # "w" / "oo"
VOWEL_E = [(600, 250, 1.0), (2400, 400, 0.6), (3300, 600, 0.2)]     # "eh" / giggle "he"


def voice(out, start, dur, f0_at, formants_at, amp_at, rng):
    """Add a voiced syllable into out: f0_at(t), formants_at(t) and amp_at(t) shape it."""
    n0 = int(start * RATE)
    n = int(dur * RATE)
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f0 = f0_at(t)
        phase += 2 * math.pi * f0 / RATE
        fm = formants_at(t)
        a = amp_at(t)
        if a <= 0:
            continue
        s = 0.0
        for k in range(1, 12):
            fk = k * f0
            if fk > 6000:
                break
            s += formant_gain(fk, fm) / k ** 0.7 * math.sin(k * phase)
        s += (rng.random() - 0.5) * 0.08          # a little breath
        if 0 <= n0 + i < len(out):
            out[n0 + i] += a * s


def env(attack, hold, release):
    def f(t):
        if t < attack:
            return t / attack
        if t < attack + hold:
            return 1.0
        r = (t - attack - hold) / release
        return max(0.0, 1.0 - r) ** 1.5
    return f


def laughing(path):
    rng = random.Random(7)
    total = 2.2
    out = [0.0] * int(total * RATE)
    t = 0.0          # the first "he" from the first sample: a laugh starts at once
    for k, (f0, dur) in enumerate([(560, 0.12), (600, 0.11), (580, 0.11), (540, 0.11), (510, 0.12), (470, 0.16)]):
        glide = 30 if k % 2 == 0 else 20
        vowel = VOWEL_E if k < 2 else VOWEL_A
        voice(out, t, dur + 0.08, lambda x, f0=f0, g=glide: f0 + g * math.exp(-x * 25) - 40 * x,
              lambda x, v=vowel: v, env(0.004 if k == 0 else 0.012, dur * 0.5, dur * 0.6), rng)
        t += dur + 0.07
    t += 0.15        # a happy squeal to finish
    voice(out, t, 0.45, lambda x: 620 + 160 * math.sin(min(1.0, x / 0.35) * math.pi) - 80 * x,
          lambda x: VOWEL_E, env(0.03, 0.2, 0.22), rng)
    write_wav(path, out)


def crying(path):
    rng = random.Random(11)
    total = 2.8
    out = [0.0] * int(total * RATE)
    t = 0.05
    for k, dur in enumerate((0.8, 0.55, 0.9)):
        base = 430 + 30 * k

        def f0(x, base=base, dur=dur):
            rise = math.sin(min(1.0, x / dur) * math.pi)
            return base + 170 * rise + 10 * math.sin(2 * math.pi * 6.5 * x)

        def fm(x):
            m = min(1.0, x / 0.12)          # from "w" to "aah"
            return [(u[0] + (a[0] - u[0]) * m, u[1] + (a[1] - u[1]) * m, u[2] + (a[2] - u[2]) * m)
                    for u, a in zip(VOWEL_U, VOWEL_A)]
        voice(out, t, dur + 0.1, f0, fm, env(0.06, dur * 0.6, dur * 0.45), rng)
        t += dur + 0.12
        # a soft sob of breath in between
        n0 = int(t * RATE)
        for i in range(int(0.12 * RATE)):
            if n0 + i < len(out):
                out[n0 + i] += 0.05 * (rng.random() - 0.5) * math.sin(math.pi * i / (0.12 * RATE))
        t += 0.1
    write_wav(path, out)


def bell(out, start, freq, amp, decay=3.0, dur=1.6):
    n0 = int(start * RATE)
    n = int(dur * RATE)
    for i in range(n):
        if n0 + i >= len(out):
            break
        t = i / RATE
        e = math.exp(-decay * t) * min(1.0, t / 0.004)
        w = 2 * math.pi * freq * t
        out[n0 + i] += amp * e * (math.sin(w) + 0.35 * math.exp(-2 * t) * math.sin(2 * w) +
                                  0.12 * math.exp(-4 * t) * math.sin(2.76 * w))


def chime(path):
    out = [0.0] * int(1.4 * RATE)
    for k, note in enumerate((1046.5, 1318.5, 1568.0, 2093.0)):
        bell(out, k * 0.11, note, 0.8 - k * 0.1, decay=4.0, dur=1.2)     # the first strikes at once
    write_wav(path, out)


def boing(path):
    out = [0.0] * int(0.9 * RATE)
    phase = 0.0
    for i in range(len(out)):
        t = i / RATE
        f0 = 220 + 260 * (1 - math.exp(-t * 6)) + 90 * math.sin(2 * math.pi * 13 * t) * math.exp(-t * 3)
        phase += 2 * math.pi * f0 / RATE
        e = min(1.0, t / 0.005) * math.exp(-t * 3.2)
        out[i] = e * (math.sin(phase) + 0.3 * math.sin(2 * phase))
    write_wav(path, out)


# ---- the lullaby -------------------------------------------------------------------------

# 3/4 time, a quarter is 0.5 s, a bar 1.5 s; 24 bars = 36 s. The tune runs straight on
# from its last bar into its first; what rings past the loop point is folded onto the start.
BEAT = 0.5
NOTE = {n: 440.0 * 2 ** ((i - 9) / 12.0) for i, n in enumerate("C C# D D# E F F# G G# A A# B".split())}


def freq(name):
    m = re.match(r"([A-G]#?)(\d)$", name)
    return NOTE[m.group(1)] * 2 ** (int(m.group(2)) - 4)


# melody: (note or None, beats) per bar; our own little tune
PHRASE_A = [[("E5", 1), ("G5", 1), ("E5", 1)], [("D5", 2), ("C5", 1)], [("D5", 1), ("E5", 1), ("G5", 1)], [("A5", 3)],
            [("G5", 1), ("E5", 1), ("C5", 1)], [("D5", 2), ("E5", 1)], [("D5", 1), ("C5", 1), ("A4", 1)], [("C5", 3)]]
PHRASE_B = [[("A5", 1), ("G5", 1), ("E5", 1)], [("G5", 2), ("E5", 1)], [("F5", 1), ("E5", 1), ("D5", 1)], [("E5", 3)],
            [("C5", 1), ("D5", 1), ("E5", 1)], [("G5", 2), ("A5", 1)], [("G5", 1), ("E5", 1), ("D5", 1)], [("D5", 3)]]
PHRASE_C = PHRASE_A[:6] + [[("D5", 1), ("E5", 1), ("D5", 1)], [("C5", 3)]]
CHORDS_A = ["C", "G", "C", "F", "C", "G", "F", "C"]
CHORDS_B = ["F", "C", "F", "C", "F", "C", "G", "G"]
CHORD = {"C": ("C3", "G3", "E4"), "F": ("F3", "C4", "A4"), "G": ("G3", "D4", "B4")}


def lullaby(path):
    """The 36 s loop and LOOP_TAIL seconds of what rings on after it."""
    bars = PHRASE_A + PHRASE_B + PHRASE_C
    chords = CHORDS_A + CHORDS_B + CHORDS_A
    total = len(bars) * 3 * BEAT
    out = [0.0] * int((total + LOOP_TAIL["sound 2.mp3"][0]) * RATE)
    t = 0.0
    for bar, ch in zip(bars, chords):
        bt = t
        for note, beats in bar:
            bell(out, bt, freq(note), 0.55, decay=2.2, dur=2.0)
            bt += beats * BEAT
        root, fifth, third = CHORD[ch]
        bell(out, t, freq(root), 0.3, decay=1.6, dur=1.6)
        bell(out, t + BEAT, freq(fifth), 0.14, decay=2.5, dur=1.0)
        bell(out, t + 2 * BEAT, freq(third), 0.12, decay=2.5, dur=1.0)
        t += 3 * BEAT
    write_wav(path, out)


# ---- sox recipes ---------------------------------------------------------------------------

def sox_parts(tools, run, tmp, name, parts, dest_wav):
    """Render each part (sox synth arguments) and join them end to end."""
    files = []
    for k, args in enumerate(parts):
        p = os.path.join(tmp, "%s.%d.wav" % (name, k))
        run([tools["sox"], "-R", "-n", "-r", str(RATE), "-c", "1", "-b", "16", p] + args, name)
        files.append(p)
    if len(files) == 1:
        os.replace(files[0], dest_wav)
    else:
        run([tools["sox"], "-R"] + files + [dest_wav], name)


SOX = {
    "buttonclick12.mp3": [["synth", "0.07", "sine", "1500-600", "fade", "q", "0.002", "0.07", "0.05"],
                          ["synth", "0.05", "sine", "900", "fade", "q", "0.002", "0.05", "0.04", "gain", "-8"]],
    # 3 s of loop and 0.5 s to fold; amod and tremolo repeat a whole number of times in 3 s
    "Water_1.mp3": [["synth", "3.5", "pinknoise", "synth", "3.5", "sine", "amod", "9", "40",
                     "band", "-n", "1400", "1200", "lowpass", "5000", "tremolo", "6", "30", "reverb", "40"]],
    "Spray.mp3": [["synth", "0.38", "whitenoise", "highpass", "2800", "lowpass", "10000", "fade", "q", "0.02", "0.38",
                   "0.2"], ["synth", "0.12", "sine", "1", "gain", "-60"],
                  ["synth", "0.38", "whitenoise", "highpass", "2800", "lowpass", "10000", "fade", "q", "0.02", "0.38",
                   "0.2"], ["synth", "0.12", "sine", "1", "gain", "-60"]],
    "Camera.mp3": [["synth", "0.025", "whitenoise", "highpass", "1500", "fade", "q", "0", "0.025", "0.02"],
                   ["synth", "0.05", "sine", "1", "gain", "-60"],
                   ["synth", "0.18", "sawtooth", "180-120", "lowpass", "1200", "gain", "-14", "fade", "q", "0.01",
                    "0.18", "0.05"],
                   ["synth", "0.04", "whitenoise", "highpass", "1000", "lowpass", "6000", "fade", "q", "0", "0.04",
                    "0.03"],
                   ["synth", "0.15", "sine", "2200", "fade", "q", "0.005", "0.15", "0.14", "gain", "-16"]],
    "ToySound.mp3": [["synth", "0.16", "square", "950-1500", "lowpass", "2800", "fade", "q", "0.01", "0.16", "0.04"],
                     ["synth", "0.06", "sine", "1", "gain", "-60"],
                     ["synth", "0.22", "square", "1500-900", "lowpass", "2800", "fade", "q", "0.01", "0.22", "0.08"]],
}

PY = {"Laughing.mp3": laughing, "Crying.mp3": crying, "sound 82.mp3": chime, "sound 144.mp3": boing,
      "sound 2.mp3": lullaby}

# target loudness (RMS dBFS): effects and voices at one level, the background music lower
LOUDNESS = {"sound 2.mp3": -24.0}
DEFAULT_LOUDNESS = -18.0

# finishing touches per sound, applied before the level is set
FINISH = {"Laughing.mp3": ["lowpass", "5500", "reverb", "18"], "Crying.mp3": ["lowpass", "5000", "reverb", "18"],
          "sound 2.mp3": ["reverb", "35", "50", "60"], "sound 82.mp3": ["reverb", "30"]}

SOUNDS = sorted(set(SOX) | set(PY))

# loops: (seconds rendered past the loop, how the tail goes onto the start, loop seconds)
LOOP_TAIL = {"sound 2.mp3": (3.0, "add", 36.0), "Water_1.mp3": (0.5, "crossfade", 3.0)}
LOOPS = set(LOOP_TAIL)

# What the asset check holds every built sound to, measured on the decoded MP3:
CHECKS = {
    "peak_db": -1.0,        # every sound's peak stays under -1 dBFS after encoding
    "seam_step": 2.0,       # a loop's jump across its join: at most twice its 99.9th-percentile step
    "seam_dip_db": 3.0,     # the 20 ms around the join: at most 3 dB under the loop's median level
    "onset_ms": 15.0,       # sounds that start at once reach -20 dB of their peak within 15 ms
}
STARTS_AT_ONCE = {"Laughing.mp3", "buttonclick12.mp3", "Camera.mp3", "ToySound.mp3", "sound 82.mp3",
                  "sound 144.mp3"}


def read_wav(path):
    with wave.open(path, "rb") as w:
        if w.getnchannels() != 1 or w.getsampwidth() != 2:
            raise RuntimeError("%s: expected 16-bit mono" % path)
        data = array.array("h")
        data.frombytes(w.readframes(w.getnframes()))
    return [v / 32767.0 for v in data]


def fold_loop(src, dest, tail_s, mode, loop_s):
    """Write the loop_s seconds of src with the tail after them folded onto the start."""
    x = read_wav(src)
    n, tail = int(round(loop_s * RATE)), int(round(tail_s * RATE))
    if len(x) < n + tail:
        raise RuntimeError("%s: %d samples, the loop and its tail need %d" % (src, len(x), n + tail))
    out = x[:n]
    for i in range(tail):
        if mode == "add":
            out[i] += x[n + i]
        else:   # equal-power crossfade from the running-on tail into the start
            a = math.sin(0.5 * math.pi * i / tail)
            out[i] = out[i] * a + x[n + i] * math.cos(0.5 * math.pi * i / tail)
    write_wav(dest, out)


def stats(tools, run, wav, name):
    res = run([tools["sox"], "-R", wav, "-n", "stats"], name)
    text = res.stderr.decode(errors="replace")
    vals = {}
    for line in text.splitlines():
        m = re.match(r"(RMS lev dB|Pk lev dB)\s+(-?[\d.]+|-inf)", line)
        if m:
            vals[m.group(1)] = float(m.group(2)) if m.group(2) != "-inf" else -200.0
    if "RMS lev dB" not in vals:
        raise RuntimeError("%s: cannot measure loudness" % name)
    return vals["RMS lev dB"], vals["Pk lev dB"]


def build(name, dest, tmp, tools, run):
    safe = name.replace(" ", "_")
    raw = os.path.join(tmp, safe + ".raw.wav")
    if name in PY:
        PY[name](raw)
    elif name in SOX:
        sox_parts(tools, run, tmp, safe, SOX[name], raw)
    else:
        raise KeyError(name)
    if name in FINISH:
        done = os.path.join(tmp, safe + ".fin.wav")
        run([tools["sox"], "-R", raw, done] + FINISH[name], name)
        raw = done
    if name in LOOP_TAIL:
        folded = os.path.join(tmp, safe + ".loop.wav")
        fold_loop(raw, folded, *LOOP_TAIL[name])
        raw = folded
    rms, peak = stats(tools, run, raw, name)
    # encoding adds a little to the peaks: aim lower, measure the MP3, and lower the
    # level by the overshoot until it stays under the limit
    gain = min(LOUDNESS.get(name, DEFAULT_LOUDNESS) - rms, CHECKS["peak_db"] - 0.8 - peak)
    level = os.path.join(tmp, safe + ".wav")
    bitrate = "96" if name == "sound 2.mp3" else "80"
    for _ in range(4):
        run([tools["sox"], "-R", raw, "-r", str(RATE), "-c", "1", level, "gain", "%.2f" % gain], name)
        run([tools["lame"], "--silent", "-q", "2", "--cbr", "-b", bitrate, "-m", "m", level, dest], name)
        got = tools["measure_peak"](dest)
        if got < CHECKS["peak_db"] - 0.1:
            return
        gain -= got - CHECKS["peak_db"] + 0.3
