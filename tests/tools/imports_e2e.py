"""What a user copies into a folder of their own: the three deliverables import only Windows system
DLLs that Windows always loads from the system folder, never a runtime of the toolchain and never a
component (such as the help viewer) that would be looked for first beside the program."""
import os
import subprocess
import unittest

import corvharness as h

# Windows' known DLLs and the C runtime it ships: always taken from the system folder.
ALLOWED = {"advapi32.dll", "comctl32.dll", "comdlg32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll",
           "ole32.dll", "shell32.dll", "user32.dll", "shlwapi.dll"}


def imports(path):
    out = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", path], stdout=subprocess.PIPE,
                         check=True).stdout.decode(errors="replace")
    return {line.split("DLL Name:")[1].strip().lower() for line in out.splitlines() if "DLL Name:" in line}


class ImportsTest(unittest.TestCase):
    def test_deliverables_import_only_system_dlls(self):
        for name in ("corvand.exe", "corvset.exe", "zip.dll"):
            with self.subTest(name):
                found = imports(os.path.join(h.bin_dir(), name))
                self.assertIn("kernel32.dll", found)
                self.assertEqual(found - ALLOWED, set(), "%s imports more than system DLLs" % name)


if __name__ == "__main__":
    unittest.main()
