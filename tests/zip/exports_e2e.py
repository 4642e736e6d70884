"""The export table of zip.dll, 64-bit and 32-bit: compress at ordinal 2, the member exports at 3 to 7 and
compress_w at 8 under their plain names, their arguments callee-cleaned on 32-bit, and imports of Windows system DLLs only."""

import os
import re
import subprocess
import unittest

import corvharness as h

EXPORTS = {"compress": 2, "zip_list_members": 3, "zip_extract_member": 4, "zip_extract_member_at": 5,
           "zip_list_members_w": 6, "zip_extract_rows_w": 7, "compress_w": 8}
ARGUMENT_BYTES = {"compress": 4, "zip_list_members": 12, "zip_extract_member": 12, "zip_extract_member_at": 12,
                  "zip_list_members_w": 12, "zip_extract_rows_w": 20, "compress_w": 4}
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "msvcrt.dll", "advapi32.dll", "ntdll.dll"}


def objdump(tool, dll):
    return subprocess.run([tool, "-p", dll], stdout=subprocess.PIPE, check=True, timeout=60).stdout.decode()


def exports(dump):
    """{name: ordinal} from objdump -p."""
    base = int(re.search(r"Ordinal Base (\d+)", dump).group(1))
    table = dump.split("[Ordinal/Name Pointer] Table", 1)[1]
    out = {}
    for index, name in re.findall(r"^\s*\[\s*(\d+)\]\s+(\S+)\s*$", table.split("\n\n", 1)[0], re.M):
        out[name] = base + int(index)
    return out


def imports(dump):
    return sorted(n.lower() for n in re.findall(r"DLL Name: (\S+)", dump))


def export_rva(dump, ordinal):
    m = re.search(r"\+base\[\s*%d\] ([0-9a-f]+) Export RVA" % ordinal, dump)
    return int(m.group(1), 16)


class Exports(unittest.TestCase):
    def check(self, tool, dll):
        self.assertTrue(os.path.exists(dll), dll)
        dump = objdump(tool, dll)
        self.assertEqual(exports(dump), EXPORTS)
        dlls = imports(dump)
        self.assertTrue(dlls, "no imports found")
        self.assertTrue(set(dlls) <= SYSTEM_DLLS, "imports beyond the system: %s" % dlls)
        return dump

    def test_64_bit(self):
        self.check("x86_64-w64-mingw32-objdump", os.path.join(h.bin_dir(), "zip.dll"))

    def test_32_bit(self):
        folder = os.environ.get("CORVANA_I686_BIN")
        if not folder:
            self.skipTest("CORVANA_I686_BIN is not set: no 32-bit build to check (tools/test sets it)")
        dll = os.path.join(folder, "zip.dll")
        dump = self.check("i686-w64-mingw32-objdump", dll)
        # The callee removes its arguments: each export's code returns with "ret $N".
        image_base = int(re.search(r"ImageBase\s+([0-9a-f]+)", dump).group(1), 16)
        for name, ordinal in EXPORTS.items():
            with self.subTest(name):
                start = image_base + export_rva(dump, ordinal)
                code = subprocess.run(["i686-w64-mingw32-objdump", "-d", "--start-address=%#x" % start,
                                       "--stop-address=%#x" % (start + 96), dll], stdout=subprocess.PIPE,
                                      check=True, timeout=60).stdout.decode()
                self.assertIn("<_%s@%d>:" % (name, ARGUMENT_BYTES[name]), code)
                rets = re.findall(r"\bret\s+(\S*)", code)
                self.assertTrue(rets, code)
                self.assertEqual(rets[0], "$%#x" % ARGUMENT_BYTES[name], code)


if __name__ == "__main__":
    unittest.main()
