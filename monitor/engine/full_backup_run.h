// "Back up everything now", the run: counts on a thread of idle priority, waits for the user's yes,
// then hands the planned files to the pending list a batch at a time, so that the worker copies them
// between live changes and a stop leaves at most one batch queued. A marker file in the configuration
// folder holds the count while a run is on, so that the next start counts again and goes on.
//
// Threads: the GUI thread starts, confirms and stops; the run's thread walks and hands over
// (HandOverFile, which never waits) and wakes the worker; it never touches a window, it posts
// kMsgFullBackupCounted to MainWnd.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// Posted to MainWnd when a count asked for by the menu is done; both parameters 0.
constexpr UINT kMsgFullBackupCounted = WM_USER + 25;

enum class FullBackupPhase {
  kIdle,      // none runs
  kCounting,  // walking the drives (a resumed run too)
  kCounted,   // counted, waiting for the user's answer
  kCopying,   // handing over and waiting for the copies
};

struct FullBackupState {
  FullBackupPhase phase = FullBackupPhase::kIdle;
  uint64_t met = 0;     // kCounting: files looked at so far
  uint64_t files = 0;   // kCounted and on: files planned (for a resumed run, with those done before)
  uint64_t bytes = 0;   // kCounted: their bytes
  uint64_t copied = 0;  // kCopying: files handed over whose copy is made
};

FullBackupState CurrentFullBackup();

// The menu: counts the files without a copy on every watched drive. False when a run is on already.
bool StartFullBackupCount();
// The user's yes to the count: the marker is written and the copies begin. No: StopFullBackup.
void ConfirmFullBackup();
// The menu's stop, or the user's no: the thread ends, the marker goes; what was handed over stays
// queued.
void StopFullBackup();
// After the first configuration load: a run that an earlier start left on goes on without asking.
void ResumeFullBackupAtStart();
// The end of the program: the thread ends, the marker stays for the next start.
void EndFullBackup();

// The marker's file in configFolder, and its text: the files of the run as first counted and those
// copied before this start.
std::wstring FullBackupMarkerPath(const std::wstring& configFolder);
bool ReadFullBackupMarker(const std::wstring& path, uint64_t* total, uint64_t* copiedBefore);
bool WriteFullBackupMarker(const std::wstring& path, uint64_t total, uint64_t copiedBefore);
