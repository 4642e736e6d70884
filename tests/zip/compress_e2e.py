"""The compress export of the real zip.dll, loaded by its path and called by ordinal 2 under Wine, on
generated backup trees with old file times. Every archive it makes is checked with zipfile and 7z."""

import calendar
import io
import os
import random
import shutil
import struct
import subprocess
import sys
import time
import unittest
import zipfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import corvharness as h  # noqa: E402
import zipbytes  # noqa: E402

ZIPTOOL = os.path.join(h.test_bin_dir(), "ziptool.exe")
GERMAN = "de_DE.UTF-8"
ENGLISH = "en_US.UTF-8"
UNIX_UTF8 = "C.UTF-8"


def day_start_utc():
    now = time.gmtime()
    return calendar.timegm((now.tm_year, now.tm_mon, now.tm_mday, 0, 0, 0))


def file_name_of(date_text):
    """The archive's name for a date text: characters a file name cannot hold become "-"."""
    return "".join("-" if c in '\\/:*?"<>|' else c for c in date_text) + ".zip"


def contents(kind, rng, n):
    if kind == "text":
        words = [b"backup", b"report", b"Corvana", b"quarter", b"figures", b"the", b"and", b"of"]
        return b" ".join(rng.choice(words) for _ in range(n // 6))[:n]
    if kind == "noise":
        return bytes(rng.getrandbits(8) for _ in range(n))
    if kind == "zeros":
        return bytes(n)
    if kind == "mixed":
        return b"".join(bytes(rng.getrandbits(8) for _ in range(64)) + b"header " * 20 for _ in range(n // 204))
    return b""


class CompressE2E(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix = h.Prefix(os.environ.get("CORVANA_TEST_GROUP", "zip_compress_e2e"), midday=True)
        dll_dir = cls.prefix.c_path("corvana")
        os.makedirs(dll_dir, exist_ok=True)
        shutil.copy(os.path.join(h.bin_dir(), "zip.dll"), os.path.join(dll_dir, "zip.dll"))
        cls.session = h.WineSession(cls.prefix)
        cls.winmsg = h.Winmsg(cls.session)

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def setUp(self):
        self.drive = self.prefix.map_drive("b")
        self.old = day_start_utc() - 2 * 86400

    def archive_name(self, locale=GERMAN):
        """Today's archive name, from the date text the platform gives under LOCALE."""
        return file_name_of(self.winmsg.date_text(locale=locale))

    def compress(self, *roots, locale=GERMAN, timeout=300, tz=None):
        env = {"LC_ALL": locale}
        if tz:
            env["TZ"] = tz
        rc, out = self.session.run(ZIPTOOL, "compress", "C:\\corvana\\zip.dll", *roots, env=env, timeout=timeout)
        self.assertEqual(rc, 0, out)
        results = [int(line.split("\t")[1]) for line in out.splitlines() if line.startswith("result\t")]
        self.assertEqual(len(results), len(roots), out)
        return results

    def put(self, rel, data, mtime):
        """Writes the file REL of the drive. Every tree here is one the writer made: a file below a
        folder of one letter of a root marks that folder as a drive folder."""
        path = os.path.join(self.drive, *rel.split("/"))
        parts = rel.split("/")
        if len(parts) > 2 and len(parts[1]) == 1:
            h.mark_drive_folder(os.path.join(self.drive, parts[0], parts[1]))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        os.utime(path, (mtime, mtime))
        return path

    def make_tree(self, root, rng, count, mtime):
        """Old copies below root (a folder of the drive); returns {member name: (bytes, mtime)}."""
        kinds = ["text", "noise", "zeros", "mixed", "empty"]
        members = {}
        for i in range(count):
            kind = kinds[i % len(kinds)]
            size = rng.choice([1, 100, 3000, 70000, 200000]) if kind != "empty" else 0
            rel = "C/%s/sub%d/file%03d.%s" % (["Docs", "Data", "Projects"][i % 3], i % 4, i, kind)
            data = contents(kind, rng, size)
            t = mtime + 2 * i
            self.put(root + "/" + rel, data, t)
            members[rel] = (data, t)
        return members

    def check_archive(self, path, expected, order_tail=None):
        with zipfile.ZipFile(path) as z:
            self.assertIsNone(z.testzip())
            infos = {i.filename: i for i in z.infolist()}
            self.assertEqual(sorted(infos), sorted(expected))
            for name, (data, mtime) in expected.items():
                info = infos[name]
                self.assertEqual(info.file_size, len(data), name)
                self.assertEqual(info.CRC, zlib.crc32(data), name)
                self.assertEqual(z.read(name), data, name)
                if mtime is not None:
                    self.assertEqual(info.date_time, time.localtime(mtime)[:6], name)
            if order_tail:
                names = [i.filename for i in z.infolist()]
                self.assertEqual(names[-len(order_tail):], order_tail)
            comment = z.comment
        seven = subprocess.run(["7z", "t", path], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        self.assertEqual(seven.returncode, 0, seven.stdout.decode(errors="replace"))
        self.assertIn(b"Everything is Ok", seven.stdout)
        return comment

    def test_archives_old_copies_then_prunes_and_adds_on_a_later_call(self):
        rng = random.Random(1)
        members = self.make_tree("BK", rng, 25, self.old)
        young = self.put("BK/C/Docs/young.txt", b"written today", day_start_utc() + 60)
        at_cutoff = self.put("BK/C/Docs/at_cutoff.txt", b"exactly at the cut-off", day_start_utc())
        in_root = self.put("BK/old_in_root.txt", b"never archived", self.old)
        dotted = self.put("BK/C/.hidden/inside.txt", b"in a dot folder", self.old)
        dotfile_data = b"a dot file is archived"
        self.put("BK/C/Docs/.dotfile", dotfile_data, self.old + 100)
        members["C/Docs/.dotfile"] = (dotfile_data, self.old + 100)
        readonly_data = b"read-only copy"
        readonly = self.put("BK/C/Ro/readonly.txt", readonly_data, self.old + 200)
        os.chmod(readonly, 0o444)
        members["C/Ro/readonly.txt"] = (readonly_data, self.old + 200)
        folders = {os.path.dirname(r) for r in members} | {"C", "C/.hidden"}
        for r in list(folders):
            parts = r.split("/")
            folders |= {"/".join(parts[:k]) for k in range(1, len(parts))}
        folders.discard("C/.hidden")

        [result] = self.compress("B:\\BK")
        self.assertEqual(result, len(folders))
        archive = os.path.join(self.drive, "BK", self.archive_name(GERMAN))
        self.assertEqual(self.check_archive(archive, members), b"")
        self.assertEqual(sorted(os.listdir(os.path.join(self.drive, "BK"))), sorted([self.archive_name(GERMAN), "C", "old_in_root.txt"]))
        for rel in members:
            if rel != "C/Ro/readonly.txt":
                self.assertFalse(os.path.exists(os.path.join(self.drive, "BK", *rel.split("/"))), rel)
        for path in (young, at_cutoff, in_root, dotted):
            self.assertTrue(os.path.exists(path), path)
        self.assertTrue(os.path.exists(readonly), "a read-only copy is archived but stays")
        self.assertFalse(os.path.exists(os.path.join(self.drive, "BK", "C", "Data")))
        self.assertFalse(os.path.exists(archive[:-1] + "$"))

        # A later call the same day adds to the archive; a copy named like a member in another letter case
        # replaces it and stands after the kept members.
        replaced = "C/Docs/sub0/file000.text"
        new_data = b"the newer copy of file000"
        self.put("BK/C/DOCS/SUB0/FILE000.TEXT", new_data, self.old + 500)
        del members[replaced]
        members["C/DOCS/SUB0/FILE000.TEXT"] = (new_data, self.old + 500)
        [result] = self.compress("B:\\BK")
        self.assertGreater(result, 0)
        self.check_archive(archive, members, order_tail=["C/DOCS/SUB0/FILE000.TEXT"])

    def test_member_times_are_the_wall_clock_time_of_their_moment_across_daylight_saving(self):
        # Copies written in summer and in winter, archived on one day: one of them lies across a change
        # of daylight saving from the day of the call, and keeps its own wall-clock time all the same.
        zone = "Europe/Berlin"
        year = time.gmtime(self.old).tm_year - 1
        written = {"C/summer.txt": calendar.timegm((year, 7, 1, 10, 0, 0)),
                   "C/winter.txt": calendar.timegm((year, 1, 15, 10, 0, 0))}
        for rel, t in written.items():
            self.put("TZ/" + rel, rel.encode(), t)
        [result] = self.compress("B:\\TZ", tz=zone)
        self.assertEqual(result, 1)
        saved = os.environ.get("TZ")
        os.environ["TZ"] = zone
        time.tzset()
        try:
            expected = {rel: time.localtime(t)[:6] for rel, t in written.items()}
        finally:
            if saved is None:
                del os.environ["TZ"]
            else:
                os.environ["TZ"] = saved
            time.tzset()
        self.assertEqual(expected["C/summer.txt"][3], 12, "10:00 UTC is noon in summer there")
        self.assertEqual(expected["C/winter.txt"][3], 11)
        with zipfile.ZipFile(os.path.join(self.drive, "TZ", self.archive_name())) as z:
            for rel in written:
                self.assertEqual(expected[rel], z.getinfo(rel).date_time, rel)
        # Extracted in the same zone, each file gets its original time back.
        rc, out = self.session.run(ZIPTOOL, "extract", "C:\\corvana\\zip.dll",
                                   "B:\\TZ\\" + self.archive_name(), "C/summer.txt", "B:\\summer.txt",
                                   "C/winter.txt", "B:\\winter.txt", env={"TZ": zone})
        self.assertEqual(rc, 0, out)
        for rel, t in written.items():
            restored = os.path.join(self.drive, os.path.basename(rel))
            self.assertEqual(t, os.path.getmtime(restored), rel)

    def test_names_outside_the_oem_code_page_are_stored_in_utf8_and_read_back_as_the_same_text(self):
        # Unix names in UTF-8 need a Unix locale that exists here: C.UTF-8 (ANSI 1252, OEM 437). Without one
        # (de_DE.UTF-8 is not installed), Wine reads such names in another character set.
        in_oem = ["C/Sx.txt", "C/Omega.txt", "C/\u03a9mega.txt", "C/\u00c4pfel.txt"]
        in_utf8 = ["C/\u0160x.txt", "C/\u20acuro.txt", "C/\u65e5\u672c\u8a9e/\u5199\u771f.txt", "C/\U0001f600.txt",
                   "C/Prive\u0301t.txt"]
        archive = os.path.join(self.drive, "NAMES", self.archive_name(UNIX_UTF8))
        for round_ in (1, 2):
            expected = {}
            for i, rel in enumerate(in_oem + in_utf8):
                data = ("%d %s" % (round_, rel)).encode()
                self.put("NAMES/" + rel, data, self.old + 2 * i)
                expected[rel] = (data, self.old + 2 * i)
            self.compress("B:\\NAMES", locale=UNIX_UTF8)
            # zipfile reads names without flag bit 11 in code page 437, the OEM code page of this locale.
            self.check_archive(archive, expected)
            with zipfile.ZipFile(archive) as z:
                bit11 = {i.filename for i in z.infolist() if i.flag_bits & 0x800}
            self.assertEqual(bit11, set(in_utf8))
            for rel in expected:
                self.assertFalse(os.path.exists(os.path.join(self.drive, "NAMES", *rel.split("/"))), rel)

    def test_a_backup_folder_named_outside_the_code_page_is_compressed_by_the_wide_export(self):
        # Cyrillic and CJK roots (ANSI 1252 under C.UTF-8): compress_w sweeps them and writes the day's
        # archive there; ordinal 2 cannot be given such a root at all.
        for root in ("\u0421\u043e\u0445\u0440\u0430\u043d\u0435\u043d\u0438\u0435", "\u5199\u771f\u5907\u4efd"):
            with self.subTest(root=root):
                expected = {}
                for i, rel in enumerate(["C/a.txt", "C/\u0416/b.txt", "C/\u65e5\u672c/c.txt"]):
                    data = ("%s in %s" % (rel, root)).encode()
                    self.put(root + "/" + rel, data, self.old + 2 * i)
                    expected[rel] = (data, self.old + 2 * i)
                young = self.put(root + "/C/young.txt", b"written today", time.time())
                env = {"LC_ALL": UNIX_UTF8}
                rc, out = self.session.run(ZIPTOOL, "compress-w", "C:\\corvana\\zip.dll", "B:\\" + root, env=env,
                                           timeout=300)
                self.assertEqual(rc, 0, out)
                results = [int(line.split("\t")[1]) for line in out.splitlines() if line.startswith("result\t")]
                self.assertEqual(len(results), 1, out)
                self.assertGreater(results[0], 0, out)
                self.check_archive(os.path.join(self.drive, root, self.archive_name(UNIX_UTF8)), expected)
                for rel in expected:
                    self.assertFalse(os.path.exists(os.path.join(self.drive, root, *rel.split("/"))), rel)
                self.assertTrue(os.path.exists(young))

    def test_a_copy_held_open_stays_and_the_rest_is_archived(self):
        # Beside ordinary copies, one that another program holds open without sharing, whose older state
        # the day's archive already holds. (Wine lists no link whose file is gone; a copy deleted while the
        # call runs is a test of the unit.)
        rng = random.Random(8)
        members = self.make_tree("HB", rng, 6, self.old)
        held_rel = "C/Docs/held.txt"
        earlier, _ = zipbytes.build([zipbytes.Member(held_rel, b"archived earlier today")])
        archive = self.put("HB/" + self.archive_name(GERMAN), earlier, time.time())
        held = self.put("HB/" + held_rel, b"the newer state, held open", self.old)
        locker = self.session.start(self.winmsg.exe, "lock", "B:\\HB\\C\\Docs\\held.txt", "600")
        self.addCleanup(h._end, locker)
        h.wait_for(lambda: locker.stdout.readline().startswith(b"locked"), 30, what="the lock")
        [result] = self.compress("B:\\HB")
        h._end(locker)
        self.assertGreater(result, 0)
        expected = dict(members)
        expected[held_rel] = (b"archived earlier today", None)
        self.check_archive(archive, expected)
        self.assertTrue(os.path.exists(held))
        for rel in members:
            self.assertFalse(os.path.exists(os.path.join(self.drive, "HB", *rel.split("/"))), rel)

        # Once free, the next call replaces the member with the newer copy.
        [result] = self.compress("B:\\HB")
        self.assertGreater(result, 0)
        expected[held_rel] = (b"the newer state, held open", self.old)
        self.check_archive(archive, expected)
        self.assertFalse(os.path.exists(held))

    def test_what_a_link_in_the_tree_leads_to_is_neither_archived_nor_deleted(self):
        # A folder link below a drive folder (Wine lists it as a folder that is a reparse point) and a
        # copy beside it.
        outside = os.path.join(self.drive, "elsewhere")
        os.makedirs(outside)
        theirs = os.path.join(outside, "own.txt")
        with open(theirs, "wb") as f:
            f.write(b"a file outside the backup tree")
        os.utime(theirs, (self.old, self.old))
        data = b"a copy"
        self.put("LB/C/Docs/a.txt", data, self.old)
        os.symlink(outside, os.path.join(self.drive, "LB", "C", "Docs", "link"))
        [result] = self.compress("B:\\LB")
        self.assertGreater(result, 0)
        self.check_archive(os.path.join(self.drive, "LB", self.archive_name(GERMAN)), {"C/Docs/a.txt": (data, self.old)})
        self.assertTrue(os.path.exists(theirs))
        self.assertTrue(os.path.islink(os.path.join(self.drive, "LB", "C", "Docs", "link")))

    def test_a_short_date_with_slashes_names_the_archive_with_dashes(self):
        data = b"copy " * 300
        self.put("BK/C/a.txt", data, self.old)
        [result] = self.compress("B:\\BK", locale=ENGLISH)
        self.assertEqual(result, 1)
        self.check_archive(os.path.join(self.drive, "BK", self.archive_name(ENGLISH)), {"C/a.txt": (data, self.old)})

    def test_an_archive_from_elsewhere_keeps_its_members_and_comment(self):
        old_members = [
            zipbytes.Member("C/stored.txt", b"stored with extra fields", local_extra=b"\x99\x99\x02\x00LX",
                            central_extra=b"\x99\x99\x02\x00LX", comment=b"member note"),
            zipbytes.Member("C/desc.bin", b"a member with a Pattern of PK bytes", descriptor=True, sizes_in_local=False),
            zipbytes.Member("C/desc2.bin", b"descriptor after sizes", descriptor=True),
        ]
        data, _ = zipbytes.build(old_members, comment=b"archive comment")
        archive = self.put("BK/" + self.archive_name(GERMAN), data, time.time())
        new = b"new copy " * 100
        self.put("BK/C/new.txt", new, self.old)
        [result] = self.compress("B:\\BK")
        self.assertEqual(result, 1)
        expected = {m.name: (m.data, None) for m in old_members}
        expected["C/new.txt"] = (new, self.old)
        self.assertEqual(self.check_archive(archive, expected), b"archive comment")
        with open(archive, "rb") as f:
            self.assertIn(data[:data.index(b"PK\x01\x02")], f.read())

    def test_an_archive_with_backslash_names_stays_readable_after_an_update(self):
        old_members = [
            zipbytes.Member("C\\Docs\\kept.txt", b"named with backslashes by another program"),
            zipbytes.Member("C\\Docs\\replaced.txt", b"to be replaced"),
            zipbytes.Member("C/Mixed\\both.txt", b"named with both separators", descriptor=True),
        ]
        data, lay = zipbytes.build(old_members)
        archive = self.put("BK/" + self.archive_name(GERMAN), data, time.time())
        new = b"the newer copy " * 40
        self.put("BK/C/DOCS/REPLACED.TXT", new, self.old)
        [result] = self.compress("B:\\BK")
        self.assertEqual(result, 2)
        expected = {m.name: (m.data, None) for m in old_members if "replaced" not in m.name}
        expected["C/DOCS/REPLACED.TXT"] = (new, self.old)
        self.check_archive(archive, expected)
        with open(archive, "rb") as f:
            now = f.read()
        for i in (0, 2):
            end = lay.local_at[i + 1] if i + 1 < len(lay.local_at) else lay.directory_at
            self.assertIn(data[lay.local_at[i]:end], now, old_members[i].name)

    def test_a_full_disk_leaves_the_archive_and_every_copy(self):
        mount_dir = os.path.join(h.test_root(), "small-disk-%s" % self.prefix.group)
        os.makedirs(mount_dir, exist_ok=True)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", mount_dir],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
        if not mounted:
            self.skipTest("cannot mount a small tmpfs here (needs root)")
        try:
            self.prefix.map_drive("m", mount_dir)
            rng = random.Random(3)
            earlier, _ = zipbytes.build([zipbytes.Member("C/earlier.txt", b"kept")])
            archive = os.path.join(mount_dir, "BK", self.archive_name(GERMAN))
            copies = []
            h.mark_drive_folder(os.path.join(mount_dir, "BK", "C"))
            for i in range(3):
                path = os.path.join(mount_dir, "BK", "C", "f%d.bin" % i)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "wb") as f:
                    f.write(bytes(rng.getrandbits(8) for _ in range(200000)))
                os.utime(path, (self.old, self.old))
                copies.append(path)
            with open(archive, "wb") as f:
                f.write(earlier)
            [result] = self.compress("M:\\BK")
            self.assertEqual(result, 0)
            with open(archive, "rb") as f:
                self.assertEqual(f.read(), earlier)
            for path in copies:
                self.assertTrue(os.path.exists(path), path)
            self.assertFalse(os.path.exists(archive[:-1] + "$"))
        finally:
            self.prefix.unmap_drive("m")
            self.prefix.kill_server()
            subprocess.run(["umount", mount_dir], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def test_mutated_archives_never_lose_a_copy(self):
        rng = random.Random(6)
        # Base archives: one of our own, one built from fields with descriptors and a comment.
        self.make_tree("base", rng, 6, self.old)
        [result] = self.compress("B:\\base")
        self.assertGreater(result, 0)
        with open(os.path.join(self.drive, "base", self.archive_name(GERMAN)), "rb") as f:
            ours = f.read()
        theirs, _ = zipbytes.build([
            zipbytes.Member("C/a.txt", b"alpha " * 20, descriptor=True, sizes_in_local=False),
            zipbytes.Member("C/b.txt", b"beta", local_extra=b"EX\x00\x00"),
        ], comment=b"note")
        bases = [ours, theirs]

        cases = []
        for i in range(60):
            data = bytearray(rng.choice(bases))
            how = i % 3
            if how == 0:
                for _ in range(rng.randint(1, 4)):
                    data[rng.randrange(len(data))] ^= 1 << rng.randrange(8)
            elif how == 1:
                del data[rng.randrange(len(data)):]
            else:
                fields = field_offsets(bytes(data))
                at, width = rng.choice(fields)
                value = int.from_bytes(data[at:at + width], "little")
                value = rng.choice([value + 1, value - 1, (1 << (8 * width)) - 1, rng.getrandbits(8 * width)])
                data[at:at + width] = (value % (1 << (8 * width))).to_bytes(width, "little")
            root = "F%02d" % i
            archive = self.put(root + "/" + self.archive_name(GERMAN), bytes(data), time.time())
            copies = {}
            for k in range(2):
                rel = "C/dir%d/copy%d.txt" % (k, k)
                content = (b"copy %d of case %d " % (k, i)) * 50
                copies[rel] = (self.put(root + "/" + rel, content, self.old), content)
            cases.append((root, archive, bytes(data), copies))

        results = self.compress(*["B:\\" + c[0] for c in cases])
        refused = 0
        for (root, archive, data, copies), result in zip(cases, results):
            # A refused archive stays byte for byte and the copies go to the day's second archive.
            second = archive[:-4] + " (2).zip"
            with open(archive, "rb") as f:
                kept = f.read() == data
            self.assertFalse(os.path.exists(archive[:-1] + "$"), root)
            if result == 0:
                self.assertTrue(kept, root)
                for rel, (path, _) in copies.items():
                    self.assertTrue(os.path.exists(path), "%s %s" % (root, rel))
                continue
            target = archive
            if os.path.exists(second):
                refused += 1
                self.assertTrue(kept, "%s: the refused archive is left as it was" % root)
                target = second
            # Old members are copied as they are, a flipped bit of their data with them; the new ones read.
            with zipfile.ZipFile(target) as z:
                for rel, (path, content) in copies.items():
                    self.assertEqual(z.read(rel), content, "%s %s" % (root, rel))
                    self.assertFalse(os.path.exists(path), "%s %s" % (root, rel))
            if target == second:
                seven = subprocess.run(["7z", "t", target], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                       timeout=120)
                self.assertEqual(seven.returncode, 0, "%s: %s" % (root, seven.stdout.decode(errors="replace")))
        self.assertGreater(refused, 20)

    def test_a_day_archive_other_readers_refuse_is_left_and_another_made(self):
        member = zipbytes.Member("C/earlier.txt", b"archived earlier " * 10)
        refused, lay = zipbytes.build([member], comment=b"kept")
        refused = bytearray(refused)
        for at in (lay.local_at[0] + 4, lay.central_at[0] + 6):
            refused[at:at + 2] = b"\xff\xff"  # version needed 0xFFFF
        with self.assertRaises(Exception):
            zipfile.ZipFile(io.BytesIO(bytes(refused))).read("C/earlier.txt")
        archive = self.put("refused/" + self.archive_name(GERMAN), bytes(refused), time.time())
        copies = {}
        for k in range(3):
            rel = "C/dir%d/copy%d.txt" % (k, k)
            content = b"copy %d " % k * 40
            copies[rel] = (self.put("refused/" + rel, content, self.old), content)
        [result] = self.compress("B:\\refused")
        self.assertGreater(result, 0)
        with open(archive, "rb") as f:
            self.assertEqual(f.read(), bytes(refused), "left byte for byte")
        second = archive[:-4] + " (2).zip"
        self.check_archive(second, {rel: (content, None) for rel, (_, content) in copies.items()})
        for rel, (path, _) in copies.items():
            self.assertFalse(os.path.exists(path), rel)


def field_offsets(data):
    """(offset, width) of the count, size, length and offset fields of an archive's records."""
    out = []
    end = data.rindex(b"PK\x05\x06")
    out += [(end + 8, 2), (end + 10, 2), (end + 12, 4), (end + 16, 4), (end + 20, 2)]
    directory = struct.unpack_from("<I", data, end + 16)[0]
    pos = directory
    while data[pos:pos + 4] == b"PK\x01\x02":
        out += [(pos + 20, 4), (pos + 24, 4), (pos + 28, 2), (pos + 30, 2), (pos + 32, 2), (pos + 42, 4)]
        local = struct.unpack_from("<I", data, pos + 42)[0]
        out += [(local + 18, 4), (local + 22, 4), (local + 26, 2), (local + 28, 2)]
        n, m, k = struct.unpack_from("<HHH", data, pos + 28)
        pos += 46 + n + m + k
    return out


if __name__ == "__main__":
    unittest.main()
