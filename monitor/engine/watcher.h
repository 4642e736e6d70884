// Change watching: one thread per watched drive turns the file system's change records into paths
// handed over to the pending list (incoming.h); a watcher never holds the list nor waits for it.
#pragma once

#include <windows.h>

#include "paths.h"

#include "seam.h"

// Size of the buffer of one batch of change records.
constexpr DWORD kChangeBufferBytes = 33664;

// The size a watcher gives its buffer, a seam so that a test can make batches overflow at will.
class ChangeBuffer {
 public:
  virtual ~ChangeBuffer() = default;
  virtual DWORD Bytes() = 0;  // a multiple of 4

  static ChangeBuffer& Real();  // kChangeBufferBytes
};

// Thread body; the argument is the drive letter as an integer ('A' to 'Z'). Returns 0 at once when the
// drive's root cannot be opened; otherwise runs until StopWatchers ends it. When its wait fails (a
// medium taken out, a volume dismounted) it closes the drive and opens it again after a pause of 5 s,
// for as long as it takes, without handling the last batch again.
DWORD WINAPI WatchDrive(LPVOID letter);

// Ends every thread in WatcherThreads, waits for each, closes the handles, clears the table and sets
// WatcherCount to 0. A watcher blocked in its wait for changes is released by cancelling that wait;
// one busy handing a batch over finishes that batch first. No watcher touches a list after this returns true.
// With a bound (ms, for all of them together), watchers that have not ended by then stay in the table
// and keep being told to stop; the result is then false.
// GUI thread; a PendingListHold of the caller goes on holding the list meanwhile.
bool StopWatchers(DWORD boundMs = INFINITE);

// What a watcher keeps from one batch to the next.
struct WatchState {
  FILETIME lastBatch;        // when the last batch came (or the watch began): a lost batch is looked for from here
  char root[4];              // "X:\"
  char path[kPathBytes];     // the drive root "X:\" followed by the name of the current record
  char oldName[kPathBytes];  // the last renamed-from path: a rename split across two batches is still joined
};
void InitWatchState(WatchState& state, char letter);

// Handles one batch of change records (bytes of buffer filled by the platform): modified files and
// renames are handed over to the pending list (incoming.h) in the order of the records, without
// waiting for it. Drops the whole batch when bytes is 0 (the platform lost changes) or Mode is Stop.
void HandleChangeBatch(WatchState& state, const BYTE* buffer, DWORD bytes);

// Whether a wait for changes (its result, the bytes it reported and, when it failed, the error) lost
// changes that the drive is still there for: an overflow reported as 0 bytes or as
// ERROR_NOTIFY_ENUM_DIR. The watcher then asks for a catch-up and waits again at once.
bool BatchLost(BOOL waited, DWORD bytes, DWORD error);
