#!/usr/bin/env python3
"""Source files of the queueing and drain benchmarks, made on the Linux side of a mapped drive.

  make_bench_files.py queue FOLDER   100,000 empty files: P0000..P0999, "Report 000000.docx"..., 100 a folder
  make_bench_files.py drain FOLDER   10,000 files of 1 to 8 KB: P000..P099, "Note 00000.txt"..., 100 a folder

The names and numbering are those that queue_bench.cpp and drain_bench.cpp compute. A folder that is
already complete (a marker file) is left as it is.
"""

import os
import random
import sys

KINDS = {
    # kind: (files, files per folder, folder pattern, name pattern)
    "queue": (100000, 100, "P%04d", "Report %06d.docx"),
    "drain": (10000, 100, "P%03d", "Note %05d.txt"),
}


def make(kind, folder):
    files, per_folder, folder_pattern, pattern = KINDS[kind]
    marker = os.path.join(folder, ".complete")
    if os.path.exists(marker):
        return
    rng = random.Random(20261222)
    for i in range(files):
        sub = os.path.join(folder, folder_pattern % (i // per_folder))
        if i % per_folder == 0:
            os.makedirs(sub, exist_ok=True)
        with open(os.path.join(sub, pattern % i), "wb") as f:
            if kind == "drain":
                f.write(rng.randbytes(rng.randint(1024, 8192)))
    open(marker, "w").close()


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in KINDS:
        sys.exit(__doc__)
    make(sys.argv[1], sys.argv[2])
