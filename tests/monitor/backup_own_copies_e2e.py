"""The real monitor keeps every file's own copy apart from other files' versions: a deleted file's copy
whose name is a version name of another file survives that file's changes, and a file whose name became
a folder (or the reverse) is backed up, its earlier copies kept.
"""
import os
import time
import unittest

import corvharness as h
from backup_monitor import BACKUP_WAIT, BackupMonitor, make_folder, read, write


def files_below(folder):
    """Every file's content below folder by relative path, the writer's records left out."""
    out = {}
    for base, _, names in os.walk(folder):
        for name in names:
            if name.lower() == "cv~versions.lst":
                continue
            out[os.path.relpath(os.path.join(base, name), folder)] = read(os.path.join(base, name))
    return out


class BackupOwnCopiesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.monitor = BackupMonitor("monitor_backup_own_copies_e2e", "[BACKUP]\nPATH=T:\\BACKUP\nHIS=2\nDISKS=C\n")

    @classmethod
    def tearDownClass(cls):
        cls.monitor.close()

    def wait_content(self, path, data, what):
        h.wait_for(lambda: os.path.exists(path) and os.path.isfile(path) and read(path) == data,
                   timeout=BACKUP_WAIT, step=1, what=what)

    def test_a_deleted_files_copy_survives_the_changes_of_the_file_it_looks_like_a_version_of(self):
        m = self.monitor
        docs = os.path.join(m.source, "memo")
        make_folder(docs)
        memo, memo01 = os.path.join(docs, "memo.doc"), os.path.join(docs, "memo01.doc")
        write(memo, b"memo 1")
        write(memo01, b"the other memo")
        self.wait_content(m.backup("memo", "memo.doc"), b"memo 1", "the backup of memo.doc")
        self.wait_content(m.backup("memo", "memo01.doc"), b"the other memo", "the backup of memo01.doc")
        os.remove(memo01)
        for n in (2, 3, 4):
            write(memo, b"memo %d" % n)
            self.wait_content(m.backup("memo", "memo.doc"), b"memo %d" % n, "backup %d of memo.doc" % n)
        # memo01.doc's only backup is still there, and memo.doc kept no version under its name.
        copies = files_below(m.backup("memo"))
        self.assertEqual(copies.get("memo01.doc"), b"the other memo", copies)
        self.assertEqual(copies.get("memo.doc"), b"memo 4", copies)
        self.assertNotIn(b"memo 3", [v for k, v in copies.items() if k.lower().startswith("memo01")], copies)

    def test_a_file_that_became_a_folder_and_back_is_backed_up_with_its_earlier_copies(self):
        m = self.monitor
        top = os.path.join(m.source, "swap")
        make_folder(top)
        x = os.path.join(top, "x")
        write(x, b"x as a file")
        self.wait_content(m.backup("swap", "x"), b"x as a file", "the backup of the file x")
        os.remove(x)
        make_folder(x)
        write(os.path.join(x, "inner.txt"), b"inside the folder x")
        self.wait_content(m.backup("swap", "x", "inner.txt"), b"inside the folder x", "the file inside the folder x")
        copies = files_below(m.backup("swap"))
        self.assertIn(b"x as a file", copies.values(), copies)

        # And back: the folder's copies are kept under a name of their own.
        for name in os.listdir(x):
            os.remove(os.path.join(x, name))
        os.rmdir(x)
        time.sleep(1)
        write(x, b"x a file again")
        self.wait_content(m.backup("swap", "x"), b"x a file again", "the backup of the file x again")
        copies = files_below(m.backup("swap"))
        for kept in (b"x as a file", b"inside the folder x", b"x a file again"):
            self.assertIn(kept, copies.values(), copies)


if __name__ == "__main__":
    unittest.main()
