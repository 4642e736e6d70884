#!/usr/bin/env python3
"""Compares encoder builds in interleaved rounds under Wine.

    compare_deflate_bench.py BUILD_DIR ROUNDS BENCH_EXE [BENCH_EXE ...]

Each round runs every deflate_bench.exe given once (one repeat each, in turn), so that the load of a
shared machine falls on all of them alike. Prints per build and kind the median MB/s with the lowest
and highest round, and the digest of the written bytes: builds with equal digests wrote the same
bytes for the whole corpus. For each build after the first, also the median of its per-round ratios
to the first build's speed (the round's load falls on both runs of a pair alike). Uses the corpus and
Wine prefix of run_deflate_bench.sh (run it once first).
"""
import os
import re
import statistics
import subprocess
import sys

KINDS = ["text", "binary", "compressed", "all"]


def main():
    build = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2])
    exes = [os.path.abspath(e) for e in sys.argv[3:]]
    corpus = os.path.join(build, "bench-corpus")
    # The corpus benchmarks' prefix, where bench_setup.sh makes it.
    scratch = os.environ.get("CORVANA_BENCH_ROOT") or os.path.join(build, "bench-run")
    prefix = os.path.join(scratch, "corpus-prefix")
    drive = os.path.join(prefix, "dosdevices", "t:")
    if not os.path.isdir(os.path.join(corpus, "text")) or not os.path.isdir(os.path.join(prefix, "dosdevices")):
        sys.exit("run bench/run_deflate_bench.sh first: it makes the corpus and the Wine prefix")
    if os.path.islink(drive):
        os.remove(drive)
    os.symlink(corpus, drive)
    env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all")
    speeds = {e: {k: [] for k in KINDS} for e in exes}
    digests = {e: set() for e in exes}
    try:
        for r in range(rounds):
            for e in exes:
                out = subprocess.run(["wine", e, "T:", "1"], env=env, capture_output=True, text=True, check=True).stdout
                for line in out.splitlines():
                    fields = line.split()
                    if fields and fields[0] in KINDS:
                        speeds[e][fields[0]].append(float(fields[3]))
                    m = re.match(r"digest ([0-9a-f]+)", line)
                    if m:
                        digests[e].add(m.group(1))
            print("round %d of %d done" % (r + 1, rounds), file=sys.stderr)
    finally:
        subprocess.run(["wineserver", "-k"], env=env)
    for e in exes:
        print(e)
        for k in KINDS:
            v = speeds[e][k]
            if v:
                print("  %-11s %7.2f MB/s  (%.2f .. %.2f)" % (k, statistics.median(v), min(v), max(v)))
        print("  digest %s" % " ".join(sorted(digests[e])))
    first = exes[0]
    for e in exes[1:]:
        print("%s over %s, per round" % (os.path.basename(e), os.path.basename(first)))
        for k in KINDS:
            ratios = [a / b for a, b in zip(speeds[e][k], speeds[first][k]) if b > 0]
            if ratios:
                print("  %-11s x%.3f  (%.3f .. %.3f)" % (k, statistics.median(ratios), min(ratios), max(ratios)))


if __name__ == "__main__":
    main()
