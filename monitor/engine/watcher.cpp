// One watcher thread per drive: waits for batches of change records of the whole drive and queues the
// changed files.
#include "watcher.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "catchup_runner.h"
#include "catchup_schedule.h"
#include "engine.h"
#include "handles.h"
#include "incoming.h"
#include "lost_changes_log.h"
#include "unicode_text.h"
#include "wide_path.h"

namespace {

constexpr DWORD kReopenPauseMs = 5000;  // after a failed wait (medium removed), before opening again
constexpr DWORD kCancelRetryMs = 20;
constexpr DWORD kRecordHeaderBytes = offsetof(FILE_NOTIFY_INFORMATION, FileName);

// Set while StopWatchers ends the watchers; every pause and every new wait looks at it first.
HANDLE StopEvent() {
  static HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  return event;
}

bool Stopping() { return WaitForSingleObject(StopEvent(), 0) == WAIT_OBJECT_0; }

UniqueFile OpenRoot(const wchar_t* root) {
  return UniqueFile(CreateFileW(root, FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

}  // namespace

ChangeBuffer& ChangeBuffer::Real() {
  class Fixed : public ChangeBuffer {
   public:
    DWORD Bytes() override { return kChangeBufferBytes; }
  };
  static auto* buffer = new Fixed;  // never destroyed: watchers may outlive static destruction
  return *buffer;
}

bool BatchLost(BOOL waited, DWORD bytes, DWORD error) { return waited ? bytes == 0 : error == ERROR_NOTIFY_ENUM_DIR; }

namespace {

// The changes after since are lost on the drive of state: it is looked at for them. Stop mode drops
// changes anyway.
void CatchUpLost(const WatchState& state, const FILETIME& since) {
  if (Mode == kModeStop) return;
  NoteLostChanges(static_cast<char>(state.root[0]));
  CatchUpAfterLostChanges(static_cast<char>(state.root[0]), since);
}

// A folder that appeared under a name (moved in, out of an excluded folder, renamed) brings files no
// record names: its tree is looked at at once.
bool LookIfFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(WidePath(path).ForPlatform().c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return true;  // a link leads elsewhere: never followed
  RequestFolderLook(path);
  return true;
}

}  // namespace

void InitWatchState(WatchState& state, char letter) {
  GetSystemTimeAsFileTime(&state.lastBatch);
  state.root[0] = static_cast<wchar_t>(static_cast<unsigned char>(letter));
  state.root[1] = L':';
  state.root[2] = L'\\';
  state.root[3] = L'\0';
  state.path.assign(state.root);
  state.oldName.clear();
}

void HandleChangeBatch(WatchState& state, const BYTE* buffer, DWORD bytes) {
  if (bytes == 0) return;  // the platform lost changes: nothing of this batch is usable
  if (Mode == kModeStop) return;
  DWORD offset = 0;
  for (;;) {
    if (bytes < kRecordHeaderBytes || offset > bytes - kRecordHeaderBytes) break;
    const auto* record = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(buffer + offset);
    const DWORD nameBytes = record->FileNameLength;
    if (nameBytes > bytes - kRecordHeaderBytes - offset) break;
    // The name as the platform gave it: whatever its characters and its length.
    state.path.assign(state.root, 3);
    state.path.append(record->FileName, nameBytes / sizeof(WCHAR));
    switch (record->Action) {
      case FILE_ACTION_ADDED:
        // A file moved in keeps its times and may get no other record. The list keeps one entry.
        if (!LookIfFolder(state.path)) HandOverFile(state.path);
        break;
      case FILE_ACTION_MODIFIED:
        HandOverFile(state.path);
        break;
      case FILE_ACTION_RENAMED_OLD_NAME:
        state.oldName = state.path;
        break;
      case FILE_ACTION_RENAMED_NEW_NAME:
        HandOverRename(state.oldName, state.path);
        LookIfFolder(state.path);
        break;
      default:  // removed
        break;
    }
    if (record->NextEntryOffset == 0) break;
    offset += record->NextEntryOffset;
  }
}

DWORD WINAPI WatchDrive(LPVOID letterArgument) {
  const char letter = static_cast<char>(reinterpret_cast<INT_PTR>(letterArgument));
  std::unique_ptr<WatchState> state(new (std::nothrow) WatchState);
  // DWORD elements: the records must be aligned.
  const DWORD bufferBytes = Seam<ChangeBuffer>::Get().Bytes();
  std::unique_ptr<DWORD[]> buffer(new (std::nothrow) DWORD[bufferBytes / sizeof(DWORD)]);
  if (!state || !buffer) return 0;
  InitWatchState(*state, letter);
  UniqueFile root = OpenRoot(state->root);
  if (!root) return 0;
  while (!Stopping()) {
    DWORD bytes = 0;
    const BOOL waited = ReadDirectoryChangesW(
        root.get(), buffer.get(), bufferBytes, TRUE,
        // Folder names too: a folder moved in or renamed is one record for the folder.
        FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE, &bytes, nullptr,
        nullptr);
    const DWORD error = waited ? 0 : GetLastError();
    if (Stopping()) break;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    if (BatchLost(waited, bytes, error)) {
      // The platform's record overflowed; the drive is still there, so wait again at once.
      CatchUpLost(*state, state->lastBatch);
      state->lastBatch = now;
      continue;
    }
    if (waited) {
      state->lastBatch = now;
      HandleChangeBatch(*state, reinterpret_cast<const BYTE*>(buffer.get()), bytes);
      continue;
    }
    // The wait failed (medium removed, volume dismounted): give the drive back, and open it again
    // after a pause, for as long as it takes. The last batch is not handled again; what changed
    // meanwhile is looked for once the drive is back.
    root.reset();
    while (!root) {
      if (WaitForSingleObject(StopEvent(), kReopenPauseMs) == WAIT_OBJECT_0) break;
      root = OpenRoot(state->root);
    }
    if (root) CatchUpLost(*state, state->lastBatch);
  }
  return 1;
}

bool StopWatchers(DWORD boundMs) {
  SetEvent(StopEvent());
  const DWORD started = GetTickCount();
  int32_t left = 0;
  for (int32_t i = 0; i < WatcherCount && i < kMaxWatchers; ++i) {
    UniqueHandle thread(std::exchange(WatcherThreads[i], nullptr));
    if (!thread) continue;
    // A watcher blocked in its wait is released by cancelling that wait. One that is between two waits
    // sees the stop event before its next wait; one that had not reached the wait yet when the cancel came
    // gets the next one.
    bool ended = false;
    for (;;) {
      if (WaitForSingleObject(thread.get(), 0) != WAIT_TIMEOUT) {
        ended = true;
        break;
      }
      if (boundMs != INFINITE && GetTickCount() - started >= boundMs) break;
      CancelSynchronousIo(thread.get());
      if (WaitForSingleObject(thread.get(), kCancelRetryMs) == WAIT_OBJECT_0) {
        ended = true;
        break;
      }
    }
    if (!ended) WatcherThreads[left++] = thread.release();  // still running: kept in the table
  }
  WatcherCount = left;
  // A watcher that still runs must go on seeing the stop event.
  if (left == 0) ResetEvent(StopEvent());
  return left == 0;
}
