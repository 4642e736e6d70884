// The pending list's side of the worker: entries that a drain is done with.
#pragma once

#include <cstddef>
#include <cstdint>

#include "seam.h"

class cFiles;

// Blanks entry i of list and keeps the slot for the next file queued.
// Requires: the list is held (the worker during a drain, or a PendingListHold under the lock).
void BlankEntry(cFiles& list, int32_t i);

// Records a slot that is already blank, so that the next file queued can reuse it (the worker calls it
// for the blank slots it passes, which catches slots blanked elsewhere). Requires: the list is held.
void NoteBlankEntry(cFiles& list, int32_t i);

// The hash by which the duplicate test finds a path, given the path upper-cased: equal paths hash
// alike; different ones may collide, which only costs a comparison. A seam, so that tests can make
// paths collide; a list's index is rebuilt at its next use after the hash changed, and the lists must
// not be changing while it changes.
class PathHash {
 public:
  virtual ~PathHash() = default;
  virtual uint64_t Of(const char* upperPath, size_t length) = 0;

  static PathHash& Real();  // 64-bit FNV-1a
};
