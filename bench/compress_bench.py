#!/usr/bin/env python3
"""Daily-compression benchmark: whole compress calls over an aged backup tree.

    bench/compress_bench.py [BUILD_DIR] [REPEATS]

The tree is the encoder benchmark's corpus (make_deflate_corpus.py, about 100 MB of text, binaries and
already compressed files, thousands of files) copied below BK\\C of a mapped drive with last-write
times three days back. Each repeat runs, interleaved and each on a fresh copy of the tree (compress
deletes what it archives):
  - all cores: zip.dll loaded and its export called (ziptool compress), as the monitor calls it;
  - one thread: the same call in-process on one encoder thread (ziptool compress-in ROOT 1 1);
  - one thread, no read-back: as above without reading the new members back (ziptool compress-in ROOT 1 0);
  - all cores in-process: the first way in-process (ziptool compress-in ROOT 0 1), for its phases.
Each checks that nothing old was left; the archives of all four must be byte for byte the same.
Prints the median with the lowest and highest run of each, input MB/s, files per second, the archive
size, the all-cores speed-up, the read-back's cost, where the time of the in-process calls goes (the
median of each phase), and the encoder alone over the same files (deflate_bench) with the one-thread
call's cost over it.
"""
import hashlib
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


# The file the monitor's writer leaves in each drive folder; compress enters only folders that carry it.
DRIVE_MARK = "cv~drive.mrk"


def tree_stats(root):
    files = total = 0
    for folder, _, names in os.walk(root):
        for n in names:
            if n == DRIVE_MARK:
                continue
            files += 1
            total += os.path.getsize(os.path.join(folder, n))
    return files, total


# The same last-write times for every copy of the tree, so that the archives can be compared.
AGED = int(time.time()) - 3 * 86400


def fresh_tree(marked=True):
    """The aged tree below BK\\C; MARKED: with the mark of a drive folder, as the writer leaves it."""
    shutil.rmtree(work, ignore_errors=True)
    target = os.path.join(work, "BK", "C")
    shutil.copytree(corpus, target)
    aged = AGED
    for folder, _, names in os.walk(target):
        for n in names:
            os.utime(os.path.join(folder, n), (aged, aged))
    if marked:
        with open(os.path.join(target, DRIVE_MARK), "wb") as f:
            f.write(b"drive folder\r\n")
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
    ziptool = os.path.join(build, "tests", "ziptool.exe")
    modes = [
        ("all cores", [ziptool, "compress", "C:\\corvana\\zip.dll", "T:\\BK"]),
        ("one thread", [ziptool, "compress-in", "T:\\BK", "1", "1"]),
        ("one thread, no read-back", [ziptool, "compress-in", "T:\\BK", "1", "0"]),
        ("all cores in-process", [ziptool, "compress-in", "T:\\BK", "0", "1"]),
    ]
    runs = {name: [] for name, _ in modes}
    phases = {name: {} for name, _ in modes}
    digests = set()
    archive_size = 0
    try:
        for _ in range(repeats):
            for name, command in modes:
                fresh_tree()
                out = wine(*command)
                fields = dict(line.strip().split("\t", 1) for line in out.splitlines() if "\t" in line)
                if int(fields["result"]) <= 0:
                    sys.exit("compress (%s) failed: %s" % (name, out))
                left, _ = tree_stats(os.path.join(work, "BK", "C"))
                if left:
                    sys.exit("compress (%s) left %d old files in the tree" % (name, left))
                archives = [n for n in os.listdir(os.path.join(work, "BK")) if n.endswith(".zip")]
                archive = os.path.join(work, "BK", archives[0])
                archive_size = os.path.getsize(archive)
                with open(archive, "rb") as f:
                    digests.add(hashlib.sha256(f.read()).hexdigest())
                runs[name].append(float(fields["seconds"]))
                for key, value in fields.items():
                    if key.startswith("phase "):
                        phases[name].setdefault(key[6:], []).append(float(value))
        if len(digests) != 1:
            sys.exit("the archives differ between the ways of calling")
        print("daily compression: %d files, %.1f MB in, archive %.1f MB (%.1f %%), the same bytes every way" %
              (files, mb, archive_size / 1e6, 100.0 * archive_size / total))
        medians = {}
        for name, _ in modes:
            r = sorted(runs[name])
            med = r[len(r) // 2]
            medians[name] = med
            print("  %-26s %.2f s median (%.2f .. %.2f) over %d runs: %.1f MB/s, %.0f files/s" %
                  (name + ":", med, r[0], r[-1], len(r), mb / med, files / med))
        print("  all cores over one thread: %.2fx faster" % (medians["one thread"] / medians["all cores"]))
        print("  read-back: %+.1f %% of the one-thread call without it" %
              (100.0 * (medians["one thread"] / medians["one thread, no read-back"] - 1)))
        print("where the time goes (median seconds of each phase; encode: the coding itself on one thread, "
              "the wait for the coding threads on all cores):")
        split = ["one thread", "all cores in-process"]
        print("  %-14s %12s %22s" % ("phase", *split))
        for phase in phases["one thread"]:
            cells = [sorted(phases[name][phase])[len(phases[name][phase]) // 2] for name in split]
            print("  %-14s %12.3f %22.3f" % (phase, *cells))
        fresh_tree(marked=False)  # the encoder alone codes every file of the folder
        print("encoder alone over the same files:")
        encoder = wine(os.path.join(build, "bench", "deflate_bench.exe"), "T:\\BK\\C", str(repeats))
        sys.stdout.write(encoder)
        for line in encoder.splitlines():
            fields = line.split()
            if fields and fields[0] == "all":
                alone = float(fields[2]) / float(fields[3])  # MB over median MB/s
                print("  one-thread call over the encoder alone: %+.1f %%" % (100.0 * (medians["one thread"] / alone - 1)))
    finally:
        shutil.rmtree(work, ignore_errors=True)
        subprocess.run(["wineserver", "-k"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


if __name__ == "__main__":
    main()
