"""The encoder's output checked by an independent decoder: every member made by deflate_encode.exe
under Wine is inflated by Python's zlib (raw Deflate) and must give the input back; a member stored
whole must be the input itself; CRC-32 and byte counts must be those of the input."""
import os
import random
import unittest
import zlib

import corvharness as h
from sample_data import noise, system_file, text

HEADER_ROOM = 30  # deflate_encode puts the member data after room for a local header


def binary_like(n, seed):
    rnd = random.Random(seed)
    out = bytearray()
    while len(out) < n:
        r = rnd.random()
        if r < 0.15 and len(out) > 300:
            back, length = rnd.randint(1, 300), rnd.randint(3, 40)
            for _ in range(length):
                out.append(out[-back])
        elif r < 0.6:
            out += b"\0" * rnd.randint(1, 6)
        else:
            out.append(rnd.getrandbits(8))
    return bytes(out[:n])


def fibonacci_skew(seed):
    a, b = 1, 1
    pool = bytearray()
    for sym in range(21):
        pool += bytes([sym * 11 + 1]) * a
        a, b = b, a + b
    random.Random(seed).shuffle(pool)
    return bytes(pool)


def runs_with_literals(n, seed):
    rnd = random.Random(seed)
    out = bytearray()
    while len(out) < n:
        three = bytes(rnd.getrandbits(8) for _ in range(3))
        out += three + three[-1:] * 258
    return bytes(out[:n])


CASES = {
    "empty": b"",
    "one_byte": b"a",
    "two_bytes": b"\x00\xff",
    "run": b"z" * 300000,
    "random": noise(100000, 1),
    "random_small": noise(5000, 16),  # one block, incompressible: stored whole
    "text": text(300000, 2),
    "binary": binary_like(200000, 3),
    "below_slide": text(65273, 4),
    "at_slide": text(65274, 5),
    "above_slide": text(65275, 6),
    "one_window": binary_like(65536, 7),
    "window_and_one": binary_like(65537, 8),
    "past_first_refill": text(65536 + 32768 + 1, 9),
    "many_literals": noise(50000, 10, 0x3F),      # blocks end at 32767 symbols
    "runs_with_literals": runs_with_literals(400000, 11),  # blocks end early at multiples of 4096
    "text_then_random": text(60000, 12) + noise(40000, 13),  # a stored block inside the member
    "fibonacci_skew": fibonacci_skew(14),
    "two_values": bytes(random.Random(15).choice(b"ab") for _ in range(20000)),
}
SYSTEM = {
    "license": system_file("/usr/share/common-licenses/GPL-3", "/usr/share/common-licenses/GPL-2"),
    "program": system_file("/usr/bin/wine", "/bin/ls", "/usr/bin/python3"),
    "gzip_file": system_file("/usr/share/doc/dpkg/changelog.Debian.gz", "/usr/share/man/man1/ls.1.gz"),
}
CASES.update({k: v for k, v in SYSTEM.items() if v is not None})


class DeflateMemberRoundTrip(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix = h.Prefix("zip_deflate_member_e2e")
        cls.drive = cls.prefix.map_drive("t")
        cls.session = h.WineSession(cls.prefix)
        os.makedirs(os.path.join(cls.drive, "in"))
        os.makedirs(os.path.join(cls.drive, "out"))
        # Every input once, then the first ones again after all the others: same bytes expected.
        cls.order = list(CASES) + ["text", "empty", "binary"]
        args = []
        for i, name in enumerate(cls.order):
            with open(os.path.join(cls.drive, "in", name), "wb") as f:
                f.write(CASES[name])
            args += ["T:\\in\\" + name, "T:\\out\\%d_%s" % (i, name)]
        exe = os.path.join(h.test_bin_dir(), "deflate_encode.exe")
        rc, out = cls.session.run(exe, *args, timeout=300)
        cls.rc = rc
        cls.lines = out.split()
        cls.results = {}
        for i, name in enumerate(cls.order):
            method, crc, read, written, wfail, rfail = cls.lines[6 * i:6 * i + 6]
            with open(os.path.join(cls.drive, "out", "%d_%s" % (i, name)), "rb") as f:
                data = f.read()[HEADER_ROOM:]
            cls.results.setdefault(name, []).append(
                (int(method), int(crc, 16), int(read), int(written), int(wfail), int(rfail), data))

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def test_encoder_ran(self):
        self.assertEqual(self.rc, 0)
        self.assertEqual(len(self.lines), 6 * len(self.order))

    def test_every_member_decodes_to_its_input(self):
        for name, runs in self.results.items():
            with self.subTest(name):
                method, crc, read, written, wfail, rfail, data = runs[0]
                original = CASES[name]
                self.assertEqual((wfail, rfail), (0, 0))
                self.assertEqual(read, len(original))
                self.assertEqual(crc, zlib.crc32(original))
                self.assertEqual(written, len(data), "the reported length is the data written")
                if method == 0:
                    self.assertEqual(data, original, "stored whole: the file itself")
                else:
                    self.assertEqual(method, 8)
                    d = zlib.decompressobj(-15)
                    got = d.decompress(data) + d.flush()
                    self.assertTrue(d.eof, "the last block ends the member")
                    self.assertEqual(d.unused_data, b"", "nothing follows the last block")
                    self.assertEqual(got, original)

    def test_block_form_of_whole_members(self):
        stored = {name for name, runs in self.results.items() if runs[0][0] == 0}
        self.assertIn("empty", stored)
        self.assertIn("one_byte", stored)
        self.assertIn("random_small", stored)
        for name in ("run", "text", "binary", "text_then_random", "many_literals"):
            self.assertNotIn(name, stored)
        if "gzip_file" in CASES:
            self.assertIn("gzip_file", stored, "compressed data does not shrink")

    def test_compression_is_real(self):
        for name, limit in (("run", 0.01), ("text", 0.4), ("binary", 0.8)):
            with self.subTest(name):
                self.assertLess(len(self.results[name][0][6]), limit * len(CASES[name]))

    def test_same_input_same_bytes_later_in_the_same_load(self):
        for name in ("text", "empty", "binary"):
            with self.subTest(name):
                first, again = self.results[name]
                self.assertEqual(first[6], again[6])
                self.assertEqual(first[:4], again[:4])


if __name__ == "__main__":
    unittest.main()
