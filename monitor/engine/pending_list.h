// The pending list: its class, and the entries that a drain is done with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <windows.h>

#include "seam.h"
#include "string_list.h"

// The pending list: full paths (UTF-16 malloc blocks of their exact length, in the case queued, not
// upper-cased) of files waiting to be backed up; in record mode the record of changed files. An entry
// whose first character is NUL is blank, a free slot; slots are never removed. Entries are blanked
// with BlankEntry by the worker, the file list dialog's clearing and a reload, with the list held.
class cFiles : public cString {
 public:
  cFiles(int32_t initialCapacity, int32_t step) : cString(initialCapacity, step) {}

  // Queues a path (converted to its long form first) unless it is queued already or fails
  // IsQueueable; true when newly queued. Requires: the list is held (the watchers hand their changes
  // over instead, incoming.h).
  bool AddFile(std::wstring path);
  // The same for an ANSI path, for the callers that still hold one.
  bool AddFile(const char* path);
  // A rename: a pending entry of the old name is blanked, and the new name is queued as AddFile
  // queues it (so a queued entry follows the rename). True when the new name was newly queued.
  // Requires: the list is held.
  bool RenameFile(const std::wstring& oldPath, std::wstring newPath);
  // The entries below end that name a file (blanked ones do not). Requires: the list is held.
  int32_t Waiting(int32_t end) const;
  // One drain; called only by the worker (worker.cpp).
  void BackupAll();

  // "files.log" (file_list_log.cpp). Writes the entries that exist and pass the filters to "files.log" beside the
  // configuration file, or deletes it when none qualifies. Keeps the list held (PendingListHold::Keep). GUI thread
  // only.
  void SaveList(DWORD waitMs = INFINITE);  // waitMs: the longest wait for a drain to stop
  // Queues the paths of "files.log" through AddFile. GUI thread, once at start.
  void LoadList();
};

// Blanks entry i of list and keeps the slot for the next file queued.
// Requires: the list is held (the worker during a drain, or a PendingListHold under the lock).
void BlankEntry(cFiles& list, int32_t i);

// Records a slot that is already blank, so that the next file queued can reuse it (the worker calls it
// for the blank slots it passes, which catches slots blanked elsewhere). Requires: the list is held.
void NoteBlankEntry(cFiles& list, int32_t i);

// The hash by which the duplicate test finds a path, given the path upper-cased (UpperPath): equal
// paths hash alike; different ones may collide, which only costs a comparison. A seam, so that tests
// can make paths collide; a list's index is rebuilt at its next use after the hash changed, and the
// lists must not be changing while it changes.
class PathHash {
 public:
  virtual ~PathHash() = default;
  virtual uint64_t Of(const wchar_t* upperPath, size_t length) = 0;

  static PathHash& Real();  // 64-bit FNV-1a over the bytes of the UTF-16 units
};
