// Writing a restore plan out: to the original place or into another folder, never outside it. Each
// file goes to a temporary name beside its place first and is moved over only when whole, so a failure
// or a Cancel leaves no half-written file; a reparse point on the way is refused, never followed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "restore_plan.h"
#include "restore_report.h"

struct RestoreOptions {
  // Where the files go; empty: the chosen folder itself (the original place).
  std::wstring target;
  // A file there that is newer than its version is replaced (else kept).
  bool replaceNewer = false;
  // At the original place, called for a file there that differs before it is replaced; false leaves
  // it as it is. Empty: nothing is backed up.
  std::function<bool(const std::wstring& path)> backUpFirst;
  // Between files: done and total files, bytes done; false cancels the rest.
  std::function<bool(size_t done, size_t total, uint64_t bytesDone)> progress;
};

// Writes plan (its refused names and unreadable archives from catalog go into the report first). Files
// go in plan order, except that the members of one archive are all taken out in one call when the first
// of them comes up; progress is asked before each file, also between members.
void RunRestore(const RestoreCatalog& catalog, const RestorePlan& plan, const RestoreOptions& options,
                RestoreArchives& archives, RestoreReport* report);

// True when both files can be read and hold the same bytes.
bool SameFileContent(const std::wstring& a, const std::wstring& b);

// The one-file restore's rule for what is there: backed up through the writer (the pending list held)
// unless its current backup copy holds it already; true when nothing is there.
bool BackUpBeforeRestoring(const std::wstring& path);
