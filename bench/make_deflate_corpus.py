#!/usr/bin/env python3
"""Builds the encoder benchmark's corpus from files a Debian system carries.

    make_deflate_corpus.py DEST [MEGABYTES]

DEST gets text/ (license texts, C headers, man-page sources), binary/ (shared libraries and
programs) and compressed/ (gzip'd docs and man pages, xz/bz2 files), about MEGABYTES in all
(default 80: text 30 %, binaries 50 %, compressed 20 %). Files are taken in sorted order, so the
same system gives the same corpus.
"""
import os
import shutil
import sys

SOURCES = {
    "text": (0.30, ["/usr/share/common-licenses", "/usr/include", "/usr/share/perl", "/usr/lib/python3"],
             lambda n: n.endswith((".h", ".txt", ".py", ".pm", ".pl")) or "." not in n),
    "binary": (0.50, ["/usr/lib/x86_64-linux-gnu", "/usr/bin", "/usr/sbin", "/usr/lib/gcc"],
               lambda n: ".so" in n or "." not in n or n.endswith((".a", ".o"))),
    "compressed": (0.20, ["/usr/share/doc", "/usr/share/man", "/usr/share/info", "/var/cache/apt"],
                   lambda n: n.endswith((".gz", ".xz", ".bz2", ".zip", ".deb"))),
}
MAX_FILE = 4 << 20


def walk(roots, accept):
    for root in roots:
        for folder, dirs, names in os.walk(root):
            dirs.sort()
            for name in sorted(names):
                path = os.path.join(folder, name)
                if os.path.islink(path) or not os.path.isfile(path) or not accept(name):
                    continue
                size = os.path.getsize(path)
                if 0 < size <= MAX_FILE:
                    yield path, size


def main():
    dest = sys.argv[1]
    total = int(sys.argv[2]) if len(sys.argv) > 2 else 80
    for kind, (share, roots, accept) in SOURCES.items():
        budget = int(total * share * 1e6)
        folder = os.path.join(dest, kind)
        os.makedirs(folder, exist_ok=True)
        used = count = 0
        for path, size in walk(roots, accept):
            if used + size > budget:
                continue
            try:
                shutil.copyfile(path, os.path.join(folder, "%05d_%s" % (count, os.path.basename(path))))
            except OSError:
                continue
            used += size
            count += 1
            if used > budget * 0.98:
                break
        print("%-10s %5d files %6.1f MB" % (kind, count, used / 1e6))


if __name__ == "__main__":
    main()
