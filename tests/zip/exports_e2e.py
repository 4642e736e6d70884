"""The export table of zip.dll, 64-bit and 32-bit: compress at ordinal 2 under its plain name, taking its
one argument callee-cleaned on 32-bit, and imports of Windows system DLLs only."""

import os
import re
import subprocess
import unittest

import corvharness as h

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


def export_rva(dump):
    m = re.search(r"Export Address Table -- Ordinal Base \d+\s*\n\s*\[\s*0\] \+base\[\s*\d+\] ([0-9a-f]+) Export RVA", dump)
    return int(m.group(1), 16)


class Exports(unittest.TestCase):
    def check(self, tool, dll):
        self.assertTrue(os.path.exists(dll), dll)
        dump = objdump(tool, dll)
        self.assertEqual(exports(dump), {"compress": 2})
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
        # The callee removes the 4-byte argument: the export's code returns with "ret $0x4".
        image_base = int(re.search(r"ImageBase\s+([0-9a-f]+)", dump).group(1), 16)
        start = image_base + export_rva(dump)
        code = subprocess.run(["i686-w64-mingw32-objdump", "-d", "--start-address=%#x" % start,
                               "--stop-address=%#x" % (start + 64), dll], stdout=subprocess.PIPE, check=True,
                              timeout=60).stdout.decode()
        self.assertIn("<_compress@4>:", code)
        rets = re.findall(r"\bret\s+(\S*)", code)
        self.assertTrue(rets, code)
        self.assertEqual(rets[0], "$0x4", code)


if __name__ == "__main__":
    unittest.main()
