// Changes handed over by the watchers: a watcher never waits for the worker or for a holder of the
// pending list. It appends its changes here under a short lock of their own and is back in its wait
// for the next batch at once; whoever has the pending list takes them over, in the order they came.
#pragma once

#include <windows.h>

#include <string>

class cFiles;

// A modified file (path as the watcher built it). Any thread; never waits for the list.
void HandOverFile(const std::wstring& path);
// A rename from oldPath (may be empty: its record was lost) to newPath. Any thread; never waits.
void HandOverRename(const std::wstring& oldPath, const std::wstring& newPath);

// Applies every change handed over so far to list, in order, as AddFile and RenameFile do; a file
// newly queued by them sets QuietCountdown to 2. Requires: the list is held (the worker between two
// entries of a drain or while idle, or a PendingListHold).
void TakeOverIncoming(cFiles& list);

// True while changes wait to be taken over.
bool IncomingWaiting();

// Auto-reset event, set when changes come to an empty hand-over list: wakes the worker to take them.
HANDLE IncomingEvent();
