// The daily compression: once a day, when the configuration asks for it, the compression library packs
// the older backup copies into the day's archive.
#pragma once

// Called by the quiet timer right before it wakes the worker (GUI thread). Runs "compress" of zip.dll
// on BackupRoot when CompressOld is set and the day of the month differs from LastDay; the day counts
// as done from then on, whatever the library does. Never runs alongside a drain: the pending list is
// taken as a reload takes it. A missing library or export is silent.
void DailyCompressionCheck();

// Full path of "zip.dll" in the folder of the running program; false when the path does not fit.
bool CompressionLibraryPath(char* out, int outBytes);
