// The daily compression: once a day, when the configuration asks for it, the compression library packs
// the older backup copies into the day's archive.
#pragma once

#include <windows.h>

#include "zip_exports.h"

// Called by the quiet timer right before it wakes the worker (GUI thread). When CompressionDue(), has
// the worker run compress of the zip.dll beside the program on BackupRoot before its drain, so that
// the tray answers and the watchers go on meanwhile. A missing library or export is silent.
void DailyCompressionCheck();

// True once a day while CompressOld is set: when the day of the month differs from LastDay, which then
// becomes today. The day counts as done from then on, whatever the library does.
bool CompressionDue();

// The library's two forms of compress; either may be missing (null).
struct CompressCalls {
  ZipCompressWideFn wide = nullptr;  // ordinal 8
  ZipCompressFn ansi = nullptr;      // ordinal 2, of every version
};

// Calls compress on BackupRootPath: the wide form where the library has it, else the ANSI form where the
// code page holds the root (an earlier library cannot name another). On the worker thread, which runs no
// drain meanwhile (a drain renames older versions while compress deletes what it archived), and without
// the pending list held. Nothing is called while no backup folder is configured.
void CompressBackupTree(const CompressCalls& calls);
