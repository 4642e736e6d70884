#pragma once
// What a killed update leaves at the backup root: its temporary file "<date>.zi$" and the spill files of
// its encoder threads ("<date>.zi$.<n>"), which only a crash of the machine leaves, and, when it was the
// day's first update, the zero-length archive "<date>.zip" it had made; the same of the day's later
// archives ("<date> (2).zip", see compress.h).

#include <windows.h>

// Deletes each such leftover directly in backup_root that no running update holds open: a file is taken
// for one only when its name is the archive (or temporary) name of today, of the day it was last written
// on, or of the day before that (an update may run past midnight), and, for an archive, it is empty.
// Nothing else is touched; failures are ignored.
void remove_leftovers(const WCHAR* backup_root, const SYSTEMTIME& today);
