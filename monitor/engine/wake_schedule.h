// When the quiet timer wakes the worker besides the end of a quiet period: pending files never wait
// for an unrelated change, nor for ever while the disk stays busy.
#pragma once

#include <windows.h>

// Every kRetryMs while anything is pending in Active mode (a locked file, a backup folder out of
// reach, entries restored at start); and at the latest kLongestWaitMs after the oldest entry queued
// since the last wake, however often new files restart the quiet period.
constexpr DWORD kRetryMs = 5 * 60 * 1000;
constexpr DWORD kLongestWaitMs = 5 * 60 * 1000;

// Both periods (tests and the configuration's hidden RETRY key make them short); 0 keeps the default.
void SetWakePeriods(DWORD retryMs, DWORD longestWaitMs);

// Any thread that newly queued a file: remembers when the oldest entry since the last wake came.
void NoteNewlyQueued(DWORD now);

// The quiet timer, in Active mode, when no quiet period ends at this tick: true when the worker is
// due anyway. Reads the pending list under its lock. GUI thread.
bool WakeOverdue(DWORD now);

// The quiet timer woke the worker at now (also called once at start). GUI thread.
void NoteWorkerWoken(DWORD now);

// After a start or reload that left entries pending: a quiet period, then one wake.
void WakeSoonIfPending();

// True when PendingFiles holds an entry that is not blank. Takes the pending-list lock.
bool AnyPending();
