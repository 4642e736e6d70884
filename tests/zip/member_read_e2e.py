"""Members read back through the real zip.dll's exports 3 and 4, loaded by path under Wine: an archive of
a mixed corpus made by the library's own writer and encoder is listed and every member extracted, and
each result is compared with what Python's zipfile (zlib decompression) reads from the same archive.
A damaged member is refused and leaves the target as it was."""

import os
import shutil
import sys
import struct
import time
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import corvharness as h  # noqa: E402
from sample_data import noise, system_file, text  # noqa: E402

ZIPTOOL = os.path.join(h.test_bin_dir(), "ziptool.exe")
DLL = "C:\\corvana\\zip.dll"
NOT_FOUND = 21  # no member of that name or row
DAMAGED = 22  # the member's data does not decode to its CRC-32 and size
TARGET_FAILED = 24  # the extracted file cannot be written or put in place


CORPUS = {
    "C/empty.txt": b"",
    "C/one.txt": b"1",
    "C/Data/report.doc": text(400000, 1),
    "C/Data/noise.bin": noise(100000, 2),
    "C/Data/zeros.bin": bytes(1 << 20),
    "C/Data/below.txt": text(65535, 3),
    "C/Data/window.txt": text(65536, 4),
    "C/Data/above.txt": text(65537, 5),
    "D/text then noise.dat": text(70000, 6) + noise(50000, 7),
}
for name, found in (("D/program.bin", system_file("/usr/bin/wine", "/usr/bin/python3", "/bin/ls")),
                    ("D/library.bin", system_file("/usr/lib/x86_64-linux-gnu/libc.so.6")),
                    ("D/packed.gz", system_file("/usr/share/doc/dpkg/changelog.Debian.gz")),
                    ("D/licence.txt", system_file("/usr/share/common-licenses/GPL-3"))):
    if found is not None:
        CORPUS[name] = found


def ntfs_write_time(extra):
    """The last-write time of an NTFS extra field (0x000A) as Unix nanoseconds, or None."""
    at = 0
    while at + 4 <= len(extra):
        field, size = struct.unpack_from("<HH", extra, at)
        if field == 0x000A and size >= 32:
            tag, length = struct.unpack_from("<HH", extra, at + 8)
            if tag == 1 and length >= 24:
                (ticks,) = struct.unpack_from("<Q", extra, at + 12)
                return (ticks - 116444736000000000) * 100
        at += 4 + size
    return None


class MemberRead(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix = h.Prefix(os.environ.get("CORVANA_TEST_GROUP", "zip_member_read_e2e"))
        dll_dir = cls.prefix.c_path("corvana")
        os.makedirs(dll_dir, exist_ok=True)
        shutil.copy(os.path.join(h.bin_dir(), "zip.dll"), os.path.join(dll_dir, "zip.dll"))
        cls.drive = cls.prefix.map_drive("t")
        cls.session = h.WineSession(cls.prefix)
        os.makedirs(os.path.join(cls.drive, "src"))
        args = []
        for i, (name, data) in enumerate(CORPUS.items()):
            with open(os.path.join(cls.drive, "src", "%d" % i), "wb") as f:
                f.write(data)
            args += ["T:\\src\\%d" % i, name.replace("/", "\\")]
        rc, out = cls.session.run(ZIPTOOL, "update", "T:\\day.zip", *args, timeout=300)
        assert rc == 0 and "status\t0" in out, out
        cls.archive = os.path.join(cls.drive, "day.zip")

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def tool(self, *args):
        rc, out = self.session.run(ZIPTOOL, *args, timeout=300)
        self.assertEqual(rc, 0, out)
        return [line.split("\t") for line in out.splitlines()]

    def extract_all(self, archive, folder):
        os.makedirs(os.path.join(self.drive, folder), exist_ok=True)
        args = []
        for i, name in enumerate(CORPUS):
            args += [name, "T:\\%s\\%d" % (folder, i)]
        return {f[1]: int(f[2]) for f in self.tool("extract", DLL, archive, *args) if f[0] == "extract"}

    def test_listing_agrees_with_zipfile(self):
        lines = self.tool("list", DLL, "T:\\day.zip")
        self.assertIn(["status", "0"], lines)
        listed = [f[1:] for f in lines if f[0] == "member"]
        with zipfile.ZipFile(self.archive) as z:
            infos = z.infolist()
        self.assertEqual([i.filename for i in infos], [m[0] for m in listed])
        for info, (name, compressed, size, dos_time, crc, method) in zip(infos, listed):
            with self.subTest(name):
                self.assertEqual(info.compress_size, int(compressed))
                self.assertEqual(info.file_size, int(size))
                self.assertEqual(info.CRC, int(crc, 16))
                self.assertEqual(info.compress_type, int(method))
                y, mo, d, hh, mi, ss = info.date_time
                expected = ((y - 1980) << 25 | mo << 21 | d << 16 | hh << 11 | mi << 5 | ss // 2)
                self.assertEqual(expected, int(dos_time, 16))

    def test_every_member_extracts_as_zipfile_reads_it(self):
        results = self.extract_all("T:\\day.zip", "out")
        with zipfile.ZipFile(self.archive) as z:
            for i, name in enumerate(CORPUS):
                with self.subTest(name):
                    self.assertEqual(results[name], 0)
                    with open(os.path.join(self.drive, "out", "%d" % i), "rb") as f:
                        got = f.read()
                    self.assertEqual(got, z.read(name), "as zipfile decodes it")
                    self.assertEqual(got, CORPUS[name], "the source file")
                    # The exact time of the NTFS field, which the DOS time gives to two seconds.
                    info = z.getinfo(name)
                    written = ntfs_write_time(info.extra)
                    self.assertIsNotNone(written, "a new member carries its exact time")
                    stamp = time.mktime(info.date_time + (0, 0, -1))
                    self.assertLess(abs(written / 1e9 - stamp), 2.0)
                    self.assertEqual(os.stat(os.path.join(self.drive, "out", "%d" % i)).st_mtime_ns, written)
        self.assertEqual(sorted(os.listdir(os.path.join(self.drive, "out"))),
                         sorted("%d" % i for i in range(len(CORPUS))), "no temporary files left")

    def test_all_rows_in_one_call_through_the_export_also_behind_a_prefix(self):
        with open(self.archive, "rb") as f:
            ours = f.read()
        with open(os.path.join(self.drive, "sfx.exe"), "wb") as f:
            f.write(b"MZ" + noise(30000, 9) + ours)  # a program before the archive, offsets unchanged
        with zipfile.ZipFile(self.archive) as z:
            infos = z.infolist()
            expected = [z.read(i.filename) for i in infos]
        for archive, folder in (("T:\\day.zip", "rows"), ("T:\\sfx.exe", "sfxrows")):
            with self.subTest(archive):
                os.makedirs(os.path.join(self.drive, folder))
                args = []
                for i in range(len(infos)):
                    args += [str(i), "T:\\%s\\%d" % (folder, i)]
                args += [str(len(infos)), "T:\\%s\\past" % folder]
                lines = self.tool("rows", DLL, archive, *args)
                self.assertIn(["result", "0"], lines)
                statuses = [int(f[2]) for f in lines if f[0] == "row"]
                self.assertEqual(statuses, [0] * len(infos) + [NOT_FOUND])
                for i, info in enumerate(infos):
                    path = os.path.join(self.drive, folder, "%d" % i)
                    with open(path, "rb") as f:
                        self.assertEqual(f.read(), expected[i], info.filename)
                    self.assertEqual(os.stat(path).st_mtime_ns, ntfs_write_time(info.extra), info.filename)
                self.assertEqual(sorted(os.listdir(os.path.join(self.drive, folder))),
                                 sorted("%d" % i for i in range(len(infos))), "no temporary files left")

    def test_damaged_member_is_refused_and_the_target_kept(self):
        name = "C/Data/report.doc"
        with zipfile.ZipFile(self.archive) as z:
            info = z.getinfo(name)
        with open(self.archive, "rb") as f:
            data = bytearray(f.read())
        start = info.header_offset + 30 + len(name)
        data[start + info.compress_size // 2] ^= 0x20
        with open(os.path.join(self.drive, "damaged.zip"), "wb") as f:
            f.write(data)
        folder = os.path.join(self.drive, "kept")
        os.makedirs(folder)
        with open(os.path.join(folder, "report.doc"), "wb") as f:
            f.write(b"the current file")
        lines = self.tool("extract", DLL, "T:\\damaged.zip", name, "T:\\kept\\report.doc",
                          "C/one.txt", "T:\\kept\\one.txt")
        results = {f[1]: int(f[2]) for f in lines if f[0] == "extract"}
        self.assertEqual(results, {name: DAMAGED, "C/one.txt": 0})
        with open(os.path.join(folder, "report.doc"), "rb") as f:
            self.assertEqual(f.read(), b"the current file")
        self.assertEqual(sorted(os.listdir(folder)), ["one.txt", "report.doc"])

    def test_a_full_disk_leaves_the_target_as_it_was(self):
        with self.prefix.small_drive("m") as mount_dir:
            if mount_dir is None:
                self.skipTest("cannot mount a small tmpfs here (needs root)")
            with open(os.path.join(mount_dir, "zeros.bin"), "wb") as f:
                f.write(b"the current file")
            lines = self.tool("extract", DLL, "T:\\day.zip", "C/Data/zeros.bin", "M:\\zeros.bin")
            self.assertIn(["extract", "C/Data/zeros.bin", str(TARGET_FAILED)], lines)
            with open(os.path.join(mount_dir, "zeros.bin"), "rb") as f:
                self.assertEqual(f.read(), b"the current file")
            self.assertEqual(os.listdir(mount_dir), ["zeros.bin"])

if __name__ == "__main__":
    unittest.main()
