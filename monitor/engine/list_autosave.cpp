#include "list_autosave.h"

#include "file_list_log.h"
#include "handles.h"

namespace {

DWORD WINAPI AutosaveThread(LPVOID) {
  for (;;) {
    Sleep(kListAutosaveMs);
    SaveListIfChanged();
  }
}

}  // namespace

void StartListAutosave() {
  // The handle goes at once: the thread runs for the life of the process.
  UniqueHandle thread(CreateThread(nullptr, 0, AutosaveThread, nullptr, 0, nullptr));
  if (thread) SetThreadPriority(thread.get(), THREAD_PRIORITY_BELOW_NORMAL);
}
