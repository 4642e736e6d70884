#include "watcher.h"

#include "engine.h"

DWORD WINAPI WatchDrive(LPVOID) { return 0; }

void StopWatchers() {
  for (int32_t i = 0; i < WatcherCount; ++i) {
    if (WatcherThreads[i]) {
      WaitForSingleObject(WatcherThreads[i], INFINITE);
      CloseHandle(WatcherThreads[i]);
      WatcherThreads[i] = nullptr;
    }
  }
  WatcherCount = 0;
}

void InitWatchState(WatchState& state, char letter) {
  state.path[0] = letter;
  state.path[1] = ':';
  state.path[2] = '\\';
  state.path[3] = '\0';
  state.oldName[0] = '\0';
}

void HandleChangeBatch(WatchState&, const BYTE*, DWORD, cFiles&) {}
