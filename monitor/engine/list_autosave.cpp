#include "list_autosave.h"

#include "file_list_log.h"
#include "handles.h"

namespace {

// Wakes only after a change: an idle monitor costs nothing here.
DWORD WINAPI AutosaveThread(LPVOID) {
  const HANDLE changed = ListChangedEvent();
  for (;;) {
    if (changed) WaitForSingleObject(changed, INFINITE);
    Sleep(kListAutosaveMs);  // the rest of a burst goes into the same write
    ListChangeSeen();
    SaveListIfChanged();
  }
}

}  // namespace

void StartListAutosave() {
  // The handle goes at once: the thread runs for the life of the process.
  UniqueHandle thread(CreateThread(nullptr, 0, AutosaveThread, nullptr, 0, nullptr));
  if (thread) SetThreadPriority(thread.get(), THREAD_PRIORITY_BELOW_NORMAL);
}
