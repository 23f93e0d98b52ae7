#!/usr/bin/env python3
"""Every host call of app/host-calls.json, made by the game and answered by a host.

  host_calls_test.py desktop TWINDAY
      plays tests/scripts/host-calls.script headless with the desktop's Java host
      (through the real VM bridge) and checks its trace
  host_calls_test.py browser TRACE.jsonl
      checks the trace of the same script played in a browser (tests/web/host-calls.test.mjs)

Checked against the table, for each row: the game asked (a `host` event), the host
answered every ask (a `host-did` of the same call) and did what the row says it does:
"recorded request: <request> (none on the desktop / in the browser)", or the photo
kept under a new name. A name misspelt on either side shows here as a call missing, a
"failed: no such host method" or a skipped call. Exit status 0 when all holds.
"""
import json
import os
import pathlib
import re
import subprocess
import sys
import tempfile

root = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(root / "tools"))
import host_calls  # noqa: E402  (the table's own reader)

WHERE = {"desktop": "on the desktop", "browser": "in the browser"}
KEPT = {"desktop": r"stored .*/Twin Day/TwinDay_\d{8}_\d{6}(-\d+)?\.png",
        "browser": r"stored twinday-photos/TwinDay_\d{8}_\d{6}(-\d+)?\.png"}
SKIPPED = re.compile(r"^(No Java host|No JavaScript host|Host class|Host method) ")


def faults(host, trace):
    _, calls = host_calls.load(root / "app/host-calls.json")
    out = []
    asked = [e["method"] for e in trace if e.get("kind") == "host"]
    answered = [e for e in trace if e.get("kind") == "host-did"]
    for row in calls:
        name = row["name"]
        answers = [e.get("detail", "") for e in answered if e.get("method") == name]
        if name not in asked:
            out.append(f"{name}: never asked (the script or the game misses it)")
        if len(answers) != asked.count(name):
            out.append(f"{name}: asked {asked.count(name)} times, answered {len(answers)} times")
        if row[host] == "record":
            wanted = f"recorded request: {row['request']} (none {WHERE[host]})"
            out += [f"{name}: the host answered {d!r}, not {wanted!r}" for d in answers if d != wanted]
        else:
            out += [f"{name}: the host answered {d!r}, not a photo kept ({KEPT[host]})"
                    for d in answers if not re.fullmatch(KEPT[host], d)]
    known = {row["name"] for row in calls}
    out += [f"{name}: asked but not in the table" for name in sorted(set(asked) - known)]
    out += [f"logged: {e['text']}" for e in trace if e.get("kind") == "log" and SKIPPED.match(e.get("text", ""))]
    return out


def read_trace(path):
    return [json.loads(line) for line in pathlib.Path(path).read_text(encoding="utf-8").splitlines() if line.strip()]


def desktop_trace(game):
    # Under the sanitizers the Java VM needs SEGV left to it and its own allocations kept
    # out of the leak check (the same options as the other launcher tests with the host);
    # a plain build ignores them.
    env = dict(os.environ, SDL_AUDIODRIVER="dummy",
               ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:handle_segv=0",
               LSAN_OPTIONS=f"use_tls=0:suppressions={root / 'tests/sanitizer/lsan.supp'}:print_suppressions=0")
    with tempfile.TemporaryDirectory(prefix="twinday-host-calls-") as folder:
        run = subprocess.run([str(pathlib.Path(game).resolve()), "--headless", "--size", "1024x768", "--script",
                              str(root / "tests/scripts/host-calls.script"), "--trace", "calls.jsonl",
                              "--writable-dir", "writable", "--photos", "pictures"],
                             cwd=folder, env=env, capture_output=True, text=True, timeout=120)
        if run.returncode != 0:
            sys.exit(f"FAIL: the game ended with status {run.returncode}:\n{run.stderr[-2000:]}")
        return read_trace(pathlib.Path(folder) / "calls.jsonl")


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in WHERE:
        sys.exit(__doc__)
    host = sys.argv[1]
    trace = desktop_trace(sys.argv[2]) if host == "desktop" else read_trace(sys.argv[2])
    found = faults(host, trace)
    for line in found:
        print(f"FAIL {host}: {line}")
    if not found:
        print(f"ok {host}: every host call asked and answered as app/host-calls.json says")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
