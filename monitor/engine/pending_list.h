// The pending list's side of the worker: entries that a drain is done with.
#pragma once

#include <cstdint>

class cFiles;

// Blanks entry i of list and keeps the slot for the next file queued.
// Requires: the list is held (the worker during a drain, or TakePendingList under the lock).
void BlankEntry(cFiles& list, int32_t i);

// Records a slot that is already blank, so that the next file queued can reuse it (the worker calls it
// for the blank slots it passes, which catches slots blanked elsewhere). Requires: the list is held.
void NoteBlankEntry(cFiles& list, int32_t i);
