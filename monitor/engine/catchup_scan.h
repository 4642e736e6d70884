// Catch-up scans: walking a drive or a folder tree for files changed while nobody saw their changes
// (a lost batch of change records, the time the monitor did not run, a drive that came back) and
// queueing them the way a watcher would.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// What a scan does with one file it meets.
enum class ScanVerdict {
  kQueue,           // changed after the moment, and its backup copy is missing or older
  kUnchangedSince,  // last written at or before the moment: its change, if any, was seen
  kCopyCurrent,     // its backup copy is as new as the file or newer
};

// The decision for one file from its last-write time, the moment the scan looks back to and its
// backup copy (copyExists false when there is none). A file not written after since is never queued,
// so that a scan never copies what did not change.
ScanVerdict DecideCatchUp(const FILETIME& written, const FILETIME& since, bool copyExists, const FILETIME& copyWritten);

// Whether a scan goes into folder (a full path without trailing backslash): never into the backup
// tree; into an excluded folder only when an included folder lies inside it. Takes the filter lock.
bool ScanEntersFolder(const std::wstring& folder);

// The scan's view of the rest of the monitor, so that tests can watch what it does.
class ScanSink {
 public:
  virtual ~ScanSink() = default;
  // Asked between folders and between batches of entries; true ends the scan at once.
  virtual bool StopRequested() = 0;
  // The number of files looked at so far, reported every few thousand files and at the end.
  virtual void Progress(uint64_t filesChecked) = 0;
  // A file to queue: its full path, of any length.
  virtual void Queue(const std::wstring& path) = 0;
};

// Walks the tree below root (a drive root "X:\" or a folder, with or without trailing backslash) and
// hands every file that passes the filters and that DecideCatchUp queues to sink. The backup copy is
// looked for below backupFolder (the folder drains write into today). Reads folders in large batches,
// holds no list or lock while it reads the disk, and stops at the next batch when asked to. Returns
// the number of files looked at.
uint64_t ScanTree(const std::wstring& root, const FILETIME& since, const std::wstring& backupFolder, ScanSink& sink);
