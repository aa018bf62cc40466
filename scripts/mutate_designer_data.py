#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Mutates every whole-number field of the designers' data and plays the shipped levels on each.

For every integer in assets/{templates,board,music_box,sounds,config}/*.json and each of the
values -1, 0, 1, 100000, 2^31-1 and -2^31 (the field's own value is skipped), one copy of the
data differs from the shipped one in that field alone. The real game (by default the sanitizer
build, build-test/cogsong) is installed beside the copy, the way a package finds its data
(PREFIX/bin/cogsong with PREFIX/share/cogsong), and plays shipped levels with their solutions
(tests/golden/solutions.json; the first and the last level of each chapter) headless, a
screenshot of each win so that everything is drawn.
Each mutation is then one of:

  refused          exit status 1 and one "[error]" line naming the file and the field   (good)
  refused-badly    refused, but not with that one line (more lines, a sanitizer or leak
                   report, another status, the file or the field not named)            (fault)
  harmless         accepted, every level won, nothing else on the error stream, the
                   value within the field's range in README "Limits"                   (good)
  out-of-range     accepted and harmless, but outside the documented range             (fault)
  harmful          accepted, and play changed: a level not won (a gear that cannot be
                   dragged, a wheel that does not mesh), a crash, a sanitizer report,
                   an error line, a run over 5 times as long as the unchanged data's, or
                   a hang                                                              (fault)

Usage: scripts/mutate_designer_data.py [--program build-test/cogsong] [--jobs 6]
       [--only SUBSTRING] [--report FILE]
Prints the counts and every fault; exits 1 when any mutation is a fault.
"""
import argparse
import concurrent.futures
import copy
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FOLDERS = ["templates", "board", "music_box", "sounds", "config"]
VALUES = [-1, 0, 1, 100000, 2**31 - 1, -2**31]
MAGNITUDE = 1000000

# README "Limits": the documented range of every designer field, by the field's name.
RANGES = {
    "layer": (0, 31),
    "sortingOrder": (-32768, 32767),
    "teeth": (3, 120),
    "spokes": (0, 24),
    "maxParticles": (1, 10000),
    "subEmitterCount": (0, 1000),
}
COLOUR_KEYS = {"color", "baseColor", "startColor", "endColor", "backgroundColor", "idleGearColor", "rotateGearColor",
               "stuckGearColor", "pickupBgColor", "heartColor", "normalColor", "kissColor", "colorOverLifetimeStart",
               "colorOverLifetimeEnd"}


def documented_range(rel, path):
    """(lo, hi) of the field at `path` (a list of keys and indices) in README "Limits"."""
    keys = [p for p in path if isinstance(p, str)]
    last = keys[-1] if keys else ""
    if last == "layer" and rel.startswith("templates/tile_") and len(path) == 1:
        return (8, 8)  # tiles sit on the Tile layer
    if last in RANGES:
        return RANGES[last]
    if last in COLOUR_KEYS or (len(keys) >= 2 and keys[-2] in COLOUR_KEYS):
        return (0, 1)
    if last == "bursts" and isinstance(path[-1], int) and path[-1] == 1:
        return (0, 10000)  # [time, count]
    return (-MAGNITUDE, MAGNITUDE)


def integer_leaves(value, path=()):
    if isinstance(value, bool):
        return
    if isinstance(value, int):
        yield list(path), value
    elif isinstance(value, dict):
        for k, v in value.items():
            yield from integer_leaves(v, path + (k,))
    elif isinstance(value, list):
        for i, v in enumerate(value):
            yield from integer_leaves(v, path + (i,))


def path_text(path):
    out = ""
    for p in path:
        out += f"[{p}]" if isinstance(p, int) else ("." if out else "") + p
    return out


def set_at(doc, path, value):
    node = doc
    for p in path[:-1]:
        node = node[p]
    node[path[-1]] = value


def solve_script(out_dir, levels):
    lines = []
    for n, level in enumerate(levels, 1):
        lines.append("wait 2")
        for m in level["moves"]:
            lines.append("drag %d %d %d %d" % tuple(m))
        lines += ["wait 3", f"dump {out_dir}/level{n}.json", "wait 150", f"screenshot {out_dir}/level{n}.png",
                  "wait 170", "tap gameoverPanel"]
    lines.append("wait 2")
    return "\n".join(lines) + "\n"


def played_levels(solutions):
    """The shipped levels each run plays: the first and the last of every chapter of the
    database (every piece kind, Locked tiles, two sources, the largest boards), or all of them
    when it names no chapters. A hundred levels a run would be far too slow."""
    with open(os.path.join(ROOT, "assets", "levels", "database.json")) as f:
        db = json.load(f)
    names = db["levels"]
    firsts = [names.index(c["first"]) for c in db.get("chapters", [])]
    if not firsts:
        return solutions
    picked = set()
    for i, begin in enumerate(firsts):
        end = firsts[i + 1] if i + 1 < len(firsts) else len(names)
        picked.update({begin, end - 1})
    by_file = {s["file"]: s for s in solutions}
    return [by_file[names[i]] for i in sorted(picked)]


class Prefix:
    """An installed copy of the game: PREFIX/bin/cogsong beside PREFIX/share/cogsong."""

    def __init__(self, root, program, levels):
        self.root = root
        os.makedirs(os.path.join(root, "bin"))
        self.program = os.path.join(root, "bin", "cogsong")
        try:
            os.link(program, self.program)
        except OSError:
            shutil.copy2(program, self.program)
        self.data = os.path.join(root, "share", "cogsong")
        shutil.copytree(os.path.join(ROOT, "assets"), self.data)
        # The installed database lists the levels played, in the order they are played.
        with open(os.path.join(self.data, "levels", "database.json"), "w") as f:
            json.dump({"levels": [l["file"] for l in levels]}, f)


def run(prefix, work, levels, timeout):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    script = os.path.join(work, "solve.txt")
    with open(script, "w") as f:
        f.write(solve_script(work, levels))
    env = dict(os.environ)
    # A sanitizer's report exits with its own status, never 1 (the status of refused data).
    env["ASAN_OPTIONS"] = "detect_leaks=1:hard_rss_limit_mb=2048:exitcode=86"
    env["UBSAN_OPTIONS"] = "print_stacktrace=1:halt_on_error=1:exitcode=87"
    start = time.monotonic()
    try:
        p = subprocess.run([prefix.program, "--headless", "--data-dir", os.path.join(work, "data"), "--script", script],
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=timeout)
        status, err = p.returncode, p.stderr.decode("utf-8", "replace")
    except subprocess.TimeoutExpired as e:
        status, err = "hang", (e.stderr or b"").decode("utf-8", "replace")
    seconds = time.monotonic() - start
    won = []
    for n in range(1, len(levels) + 1):
        try:
            with open(os.path.join(work, f"level{n}.json")) as f:
                won.append(json.load(f).get("battleState") == "GameOver")
        except (OSError, ValueError):
            won.append(False)
    return status, err, seconds, won


def classify(rel, path, value, status, err, seconds, won, baseline):
    lines = [l for l in err.splitlines() if l.strip()]
    noise = [l for l in lines if not l.startswith("[info] ") and not l.startswith("[warning] ")]
    if status == "hang":
        return "harmful", "hangs"
    refused = not any(won) and lines and lines[0].startswith("[error] ")
    if refused:
        keys = [p for p in path if isinstance(p, str)]
        clean = status == 1 and len(lines) == 1
        names = os.path.basename(rel) in lines[0] and (not keys or keys[-1] in lines[0])
        if clean and names:
            return "refused", lines[0]
        return "refused-badly", f"status {status}: " + " | ".join(lines[:3])[:300]
    if status != 0 or noise:
        return "harmful", f"status {status}: " + " | ".join(noise[:3])[:300]
    if not all(won):
        return "harmful", "levels not won: " + ", ".join(str(i + 1) for i, w in enumerate(won) if not w)
    if seconds > 5 * baseline:
        return "harmful", f"{seconds:.1f} s instead of {baseline:.1f} s"
    lo, hi = documented_range(rel, path)
    if not lo <= value <= hi:
        return "out-of-range", f"accepted outside {lo} to {hi}"
    return "harmless", ""


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--program", default=os.path.join(ROOT, "build-test", "cogsong"))
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--only", default="", help="only files whose path (e.g. templates/gear_end.json) contains this")
    ap.add_argument("--report", default="", help="write every mutation and its outcome here (JSON lines)")
    ap.add_argument("--timeout", type=float, default=60)
    args = ap.parse_args()
    if not os.access(args.program, os.X_OK):
        sys.exit(f"{args.program}: no program there (make test-build builds build-test/cogsong)")
    with open(os.path.join(ROOT, "tests", "golden", "solutions.json")) as f:
        levels = played_levels(json.load(f)["levels"])

    mutations = []
    for folder in FOLDERS:
        for name in sorted(os.listdir(os.path.join(ROOT, "assets", folder))):
            rel = f"{folder}/{name}"
            if not name.endswith(".json") or args.only not in rel:
                continue
            with open(os.path.join(ROOT, "assets", rel)) as f:
                doc = json.load(f)
            for path, original in integer_leaves(doc):
                for v in VALUES:
                    if v != original:
                        mutations.append((rel, path, original, v))

    tmp = tempfile.mkdtemp(prefix="cogsong_mutate_")
    try:
        prefixes = [Prefix(os.path.join(tmp, f"p{i}"), args.program, levels) for i in range(args.jobs)]
        free = list(range(args.jobs))
        # The unchanged data (written the way the mutations are) must win every level.
        base = prefixes[0]
        for folder in FOLDERS:
            for name in os.listdir(os.path.join(base.data, folder)):
                if name.endswith(".json"):
                    p = os.path.join(base.data, folder, name)
                    with open(p) as f:
                        doc = json.load(f)
                    with open(p, "w") as f:
                        json.dump(doc, f, indent=1)
        status, err, baseline, won = run(base, os.path.join(tmp, "w0"), levels, args.timeout)
        if status != 0 or not all(won):
            sys.exit(f"the unchanged data do not play through (status {status}, won {won}):\n{err[-2000:]}")
        baseline = max(baseline, 0.5)

        lock = threading.Lock()

        def one(m):
            rel, path, original, v = m
            with lock:
                slot = free.pop()
            pre = prefixes[slot]
            target = os.path.join(pre.data, rel)
            with open(os.path.join(ROOT, "assets", rel)) as f:
                doc = json.load(f)
            mutated = copy.deepcopy(doc)
            set_at(mutated, path, v)
            try:
                with open(target, "w") as f:
                    json.dump(mutated, f, indent=1)
                status, err, seconds, won = run(pre, os.path.join(tmp, f"w{slot}"), levels, args.timeout)
            finally:
                shutil.copy2(os.path.join(ROOT, "assets", rel), target)
                with lock:
                    free.append(slot)
            kind, why = classify(rel, path, v, status, err, seconds, won, baseline)
            return {"file": rel, "field": path_text(path), "from": original, "to": v, "outcome": kind, "detail": why,
                    "seconds": round(seconds, 2)}

        results = []
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            for i, r in enumerate(pool.map(one, mutations), 1):
                results.append(r)
                if i % 100 == 0:
                    print(f"... {i} of {len(mutations)}", file=sys.stderr)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)

    if args.report:
        with open(args.report, "w") as f:
            for r in results:
                f.write(json.dumps(r) + "\n")
    counts = {}
    for r in results:
        counts[r["outcome"]] = counts.get(r["outcome"], 0) + 1
    faults = [r for r in results if r["outcome"] in ("refused-badly", "out-of-range", "harmful")]
    for r in faults:
        print(f"{r['outcome']:13} {r['file']} {r['field']} = {r['to']} (was {r['from']}): {r['detail']}")
    print(f"mutations {len(results)}: " + ", ".join(f"{k} {counts.get(k, 0)}" for k in
                                                     ("refused", "harmless", "refused-badly", "out-of-range", "harmful")))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
