#pragma once
// What an update killed on an earlier day leaves at the backup root: its temporary file "<date>.zi$"
// and the spill files of its encoder threads ("<date>.zi$.<n>"), which only a crash of the machine
// leaves, and, when it was the day's first update, the zero-length archive "<date>.zip" it had made.

#include <windows.h>

// Deletes each such leftover directly in backup_root: a file is taken for one only when its name is
// the archive (or temporary) name of the day it was last written on, or of the day before (an update
// may run past midnight), that day is before today, and, for an archive, it is empty. Nothing else
// is touched; failures are ignored.
void remove_leftovers(const char* backup_root, const SYSTEMTIME& today);
