#include "catchup_schedule.h"

#include <cstring>

#include "catchup_runner.h"
#include "engine.h"
#include "watch_moments.h"
#include "watched_drives.h"

int32_t ScanMinutes = 0;

CatchUpRequests& CatchUpRequests::Real() {
  class System : public CatchUpRequests {
   public:
    void Request(char letter) override { RequestLook(letter); }
    void RequestDropping(char letter) override { RequestLookDropping(letter); }
    void RequestAfterLoss(char letter, const FILETIME& since) override { RequestLookAfterLoss(letter, since); }
  };
  static auto* system = new System;  // never destroyed: a watcher may ask after static destruction
  return *system;
}

namespace {

CatchUpRequests& Requests() { return Seam<CatchUpRequests>::Get(); }

// About every minute: the look at each drive letter for drives that the drive mask does not show.
constexpr int kTicksPerLetterLook = 4;
constexpr uint64_t kMsPerMinute = 60000;

int ticksSinceLetterLook = 0;
DWORD knownDrives = 0;        // GetLogicalDrives at the last look
uint64_t lastPeriodicMs = 0;  // when the SCAN looks last ran; 0: not yet

void RequestForWatched() {
  for (const char* p = WatchedLetters(); *p; ++p) Requests().Request(*p);
}

// The drives there are now. A drive mapped while the program runs shows in GetDriveTypeA but not in
// GetLogicalDrives under Wine, so with askEachLetter each letter without a watcher is asked as well;
// that costs a few dozen calls into the system, so it is done only every few ticks.
DWORD PresentDrives(bool askEachLetter = true) {
  DWORD drives = GetLogicalDrives();
  for (int i = 0; i < 26 && askEachLetter; ++i) {
    const char letter = static_cast<char>('A' + i);
    if ((drives & (1u << i)) || std::strchr(WatchedLetters(), letter)) continue;
    const char root[] = {letter, ':', '\\', 0};
    if (GetDriveTypeA(root) != DRIVE_NO_ROOT_DIR) drives |= 1u << i;
  }
  return drives;
}

// Gives letter a watcher and a look for what changed while it was away.
void WatchAgain(char letter) {
  if (StartWatcherFor(letter)) Requests().Request(letter);
}

void LookForNewDrives(bool askEachLetter) {
  const DWORD drives = PresentDrives(askEachLetter) | (askEachLetter ? 0 : knownDrives);
  const DWORD appeared = drives & ~knownDrives;
  knownDrives = drives;
  for (int i = 0; i < 26; ++i) {
    if (appeared & (1u << i)) WatchAgain(static_cast<char>('A' + i));
  }
  if (!askEachLetter) return;
  // A card or disk drive is there without its medium too: its watcher ended at once. It gets a new
  // one once a medium is in.
  char live[kMaxWatchers + 1];
  LiveWatchedLetters(live);
  for (const char* p = WatchedLetters(); *p; ++p) {
    if (!std::strchr(live, *p)) WatchAgain(*p);
  }
}

}  // namespace

void CatchUpAtStart() {
  LoadWatchMoments();  // the moments of drives without a record yet
  knownDrives = PresentDrives();
  RequestForWatched();
  lastPeriodicMs = 0;
}

void CatchUpTick(uint64_t nowMs) {
  const bool askEachLetter = ++ticksSinceLetterLook >= kTicksPerLetterLook;
  if (askEachLetter) ticksSinceLetterLook = 0;
  LookForNewDrives(askEachLetter);
  if (ScanMinutes > 0) {
    if (lastPeriodicMs == 0) lastPeriodicMs = nowMs;
    if (nowMs - lastPeriodicMs >= static_cast<uint64_t>(ScanMinutes) * kMsPerMinute) {
      RequestForWatched();
      lastPeriodicMs = nowMs;
    }
  }
}

void CatchUpDrivesChanged() { LookForNewDrives(true); }

void CatchUpBeforeReload() { PauseCatchUps(); }

void CatchUpAfterReload() {
  knownDrives = PresentDrives();
  ResumeCatchUps();
}

void CatchUpAtEnd() { PauseCatchUps(); }

void CatchUpModeChanged(int32_t previousMode, int32_t mode) {
  if (previousMode != kModeStop || mode == kModeStop) return;
  for (const char* p = WatchedLetters(); *p; ++p) Requests().RequestDropping(*p);
}

void CatchUpAfterLostChanges(char letter, const FILETIME& since) { Requests().RequestAfterLoss(letter, since); }
