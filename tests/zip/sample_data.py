"""Member contents for the library's end-to-end tests: seeded text and noise, and files of the system."""

import os
import random


def text(n, seed):
    rnd = random.Random(seed)
    words = ("backup copy of the file is kept in older versions and packed into a daily archive "
             "when the quiet period has passed for every drive the monitor watches").split()
    out = []
    size = 0
    while size < n:
        w = rnd.choice(words) + ("\n" if rnd.random() < 0.1 else " ")
        out.append(w)
        size += len(w)
    return "".join(out).encode()[:n]


def noise(n, seed, mask=0xFF):
    rnd = random.Random(seed)
    return bytes(rnd.getrandbits(8) & mask for _ in range(n))


def system_file(*candidates, most=6 << 20):
    """The first most bytes of the first candidate that exists and is not empty; None when none does."""
    for path in candidates:
        if os.path.isfile(path) and os.path.getsize(path) > 0:
            with open(path, "rb") as f:
                return f.read(most)
    return None
