#!/usr/bin/env python3
"""Daily-compression benchmark: one whole compress call of zip.dll over an aged backup tree.

    bench/compress_bench.py [BUILD_DIR] [REPEATS]

The tree is the encoder benchmark's corpus (make_deflate_corpus.py, about 100 MB of text, binaries and
already compressed files, thousands of files) copied below BK\\C of a mapped drive with last-write
times three days back. Each repeat copies the tree afresh (compress deletes what it archives), loads
zip.dll, times the call (ziptool compress) and checks that nothing old was left. Prints input MB/s,
files per second and the archive size (median over the repeats, with the lowest and highest run),
and, for comparison, the encoder alone over the same files (deflate_bench).
"""
import os
import shutil
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "build"))
repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 3
corpus = os.path.join(build, "bench-corpus-100")
work = os.path.join(build, "bench-compress")
prefix = os.path.join(build, "bench-compress-prefix")
env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all", LC_ALL="de_DE.UTF-8",
           WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=")


def wine(*args):
    return subprocess.run(["wine", *args], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          check=True).stdout.decode("latin-1")


def tree_stats(root):
    files = total = 0
    for folder, _, names in os.walk(root):
        for n in names:
            files += 1
            total += os.path.getsize(os.path.join(folder, n))
    return files, total


def fresh_tree():
    shutil.rmtree(work, ignore_errors=True)
    target = os.path.join(work, "BK", "C")
    shutil.copytree(corpus, target)
    aged = time.time() - 3 * 86400
    for folder, _, names in os.walk(target):
        for n in names:
            os.utime(os.path.join(folder, n), (aged, aged))
    # The copies of a real tree were written long before: none of this copy's write-back in the timing.
    os.sync()


def main():
    if not os.path.isdir(os.path.join(corpus, "text")):
        subprocess.run([sys.executable, os.path.join(here, "make_deflate_corpus.py"), corpus, "100"], check=True)
    if not os.path.isdir(os.path.join(prefix, "dosdevices")):
        subprocess.run(["wine", "wineboot", "-i"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=env)
    os.makedirs(os.path.join(prefix, "drive_c", "corvana"), exist_ok=True)
    shutil.copy(os.path.join(build, "bin", "zip.dll"), os.path.join(prefix, "drive_c", "corvana", "zip.dll"))
    link = os.path.join(prefix, "dosdevices", "t:")
    if os.path.lexists(link):
        os.unlink(link)
    os.makedirs(work, exist_ok=True)
    os.symlink(work, link)
    files, total = tree_stats(corpus)
    mb = total / 1e6
    runs = []
    archive_size = 0
    try:
        for _ in range(repeats):
            fresh_tree()
            out = wine(os.path.join(build, "tests", "ziptool.exe"), "compress", "C:\\corvana\\zip.dll", "T:\\BK")
            fields = dict(line.strip().split("\t", 1) for line in out.splitlines() if "\t" in line)
            if int(fields["result"]) <= 0:
                sys.exit("compress failed: %s" % out)
            left, _ = tree_stats(os.path.join(work, "BK", "C"))
            if left:
                sys.exit("compress left %d old files in the tree" % left)
            archives = [n for n in os.listdir(os.path.join(work, "BK")) if n.endswith(".zip")]
            archive_size = os.path.getsize(os.path.join(work, "BK", archives[0]))
            runs.append(float(fields["seconds"]))
        runs.sort()
        med = runs[len(runs) // 2]
        print("daily compression: %d files, %.1f MB in, archive %.1f MB (%.1f %%)" %
              (files, mb, archive_size / 1e6, 100.0 * archive_size / total))
        print("  whole call: %.2f s median (%.2f .. %.2f) over %d runs: %.1f MB/s, %.0f files/s" %
              (med, runs[0], runs[-1], len(runs), mb / med, files / med))
        fresh_tree()
        print("encoder alone over the same files:")
        sys.stdout.write(wine(os.path.join(build, "bench", "deflate_bench.exe"), "T:\\BK\\C", str(repeats)))
    finally:
        shutil.rmtree(work, ignore_errors=True)
        subprocess.run(["wineserver", "-k"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


if __name__ == "__main__":
    main()
