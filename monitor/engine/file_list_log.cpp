#include "file_list_log.h"

#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "engine.h"
#include "handles.h"
#include "incoming.h"
#include "locks.h"
#include "path_chars.h"
#include "worker.h"
#include "pending_list.h"
#include "stored_text.h"
#include "unicode_text.h"
#include "wide_path.h"

namespace {

const char kLogName[] = "files.log";
const char kNewLogName[] = "files.log.new";  // the next list, until it replaces the last one
constexpr DWORD kReadChunkBytes = 4096;
constexpr size_t kMostUtf8LineBytes = 3 * kMostPathChars;  // UTF-8 needs at most 3 bytes a UTF-16 unit

// Changes to the list, counted; the count that the last write saw. The write lock makes the writes one
// at a time, and each reads the count before it looks at the list: a change made during a write leaves
// the count ahead of the saved one, so the next check writes again.
std::atomic<uint64_t> changes{0};
std::atomic<bool> changeSignalled{false};
uint64_t savedChanges = 0;  // under writeLock
SRWLOCK writeLock = SRWLOCK_INIT;

bool ExistsAsFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(WidePath(path).ForPlatform().c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

class ReplacingStore : public FileListStore {
 public:
  void Put(const char* name, const std::string& text) override {
    char next[kPathBytes];
    if (text.empty() || !ConfigFolderFile(kNewLogName, next)) {
      DeleteFileA(name);
      return;
    }
    UniqueFile file(CreateFileA(next, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;  // the last list stays
    DWORD written = 0;
    const bool complete = WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                          written == text.size() && FlushFileBuffers(file.get());
    file.reset();
    if (!complete || !MoveFileExA(next, name, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      DeleteFileA(next);
    }
  }
};

// The bytes of "files.log": the entries of the list that exist and pass the filters, each ended by
// CR LF, in UTF-8 behind its mark; empty when there are none. The list is copied under the lock, and
// the files are looked at after it, so that queueing never waits for the disk.
std::string ListFileBytes(const cFiles& list) {
  std::vector<std::wstring> entries;
  {
    PendingListLock lock;
    entries.reserve(static_cast<size_t>(list.count));
    for (int32_t i = 0; i < list.count; ++i) {
      const wchar_t* entry = list.items[i];
      if (entry && entry[0] != 0) entries.emplace_back(entry);
    }
  }
  std::wstring text;
  for (const std::wstring& entry : entries) {
    if (!ExistsAsFile(entry) || IsExcluded(entry)) continue;
    text += entry;
    text += L"\r\n";
  }
  return text.empty() ? std::string() : StoredTextBytes(text);
}

// Requires: writeLock.
void WriteLocked(const cFiles& list) {
  savedChanges = changes.load();
  char name[kPathBytes];
  if (!FileListLogPath(name)) return;
  Seam<FileListStore>::Get().Put(name, ListFileBytes(list));
}

// Queues a line of a list in UTF-8: any name, of any length the platform names, as a full path only
// (nothing that a current folder could make name another file). A damaged sequence names no file.
void TakeUtf8Line(cFiles& list, const std::string& line) {
  std::wstring path = WideFromUtf8(line);
  if (path.empty() || path.size() > kMostPathChars ||
      path.find_first_of(std::wstring(L"\0\uFFFD", 2)) != std::wstring::npos)
    return;
  if (!WidePath(path).IsAbsolute()) return;
  list.AddFile(std::move(path));
}

}  // namespace

bool ConfigFolderFile(const char* name, char* out) {
  const char* slash = LastChar(IniPath, '\\');
  if (!slash) return false;
  const size_t folderBytes = static_cast<size_t>(slash - IniPath) + 1;  // with its backslash
  const size_t nameBytes = std::strlen(name) + 1;
  if (folderBytes + nameBytes > static_cast<size_t>(kPathBytes)) return false;
  std::memcpy(out, IniPath, folderBytes);
  std::memcpy(out + folderBytes, name, nameBytes);
  return true;
}

bool FileListLogPath(char* out) { return ConfigFolderFile(kLogName, out); }

FileListStore& FileListStore::Real() {
  static auto* store = new ReplacingStore;  // never destroyed: the autosave runs until the process ends
  return *store;
}

void NotePendingListChanged() {
  changes.fetch_add(1);
  // One signal a round: the event is set only by the first change after the autosave last looked.
  if (!changeSignalled.exchange(true)) {
    const HANDLE event = ListChangedEvent();
    if (event) SetEvent(event);
  }
}

HANDLE ListChangedEvent() {
  static const HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);  // for the life of the process
  return event;
}

void ListChangeSeen() { changeSignalled.store(false); }

bool SaveListIfChanged() {
  ExclusiveLock held(writeLock);
  const bool changed = changes.load() != savedChanges;
  if (changed) WriteLocked(PendingFiles);
  return changed;
}

void cFiles::SaveList(DWORD waitMs) {
  // Kept held: the worker starts no further copy, so the saved list stays what the files hold.
  PendingListHold hold(0);
  hold.Keep();
  // ListBusy is raised before the compression is asked about: a drain that a compression ending just
  // now would start sees it, so nothing slips in between. A compression never touches the list and is
  // not waited for (the session may be ending); a drain is.
  if (!WorkerJobRunning() && WorkerIdle) WaitForSingleObject(WorkerIdle, waitMs);
  TakeOverIncoming(*this);  // what the watchers handed over before they ended is saved too
  ExclusiveLock held(writeLock);
  WriteLocked(*this);
}

// A list behind the UTF-8 mark has its lines in UTF-8; one without it is in the ANSI code page, as
// every earlier version wrote it, and keeps their rules: lines of more than 259 bytes are skipped.
// Either way empty lines and text after the last LF are skipped, and a line ended by LF alone is taken
// whole.
void cFiles::LoadList() {
  PendingListHold hold;  // at start there is no worker yet: nothing to wait for
  char name[kPathBytes];
  UniqueFile file;
  if (FileListLogPath(name)) {
    file.reset(
        CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  }
  if (file) {
    char chunk[kReadChunkBytes];
    std::string line;
    bool first = true, utf8 = false, overlong = false;
    DWORD got = 0;
    while (ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr) && got > 0) {
      DWORD k = 0;
      if (first) {
        first = false;
        utf8 = got >= kUtf8MarkBytes && StartsWithUtf8Mark(std::string(chunk, kUtf8MarkBytes));
        if (utf8) k = kUtf8MarkBytes;
      }
      const size_t mostBytes = utf8 ? kMostUtf8LineBytes : static_cast<size_t>(kPathBytes - 1);
      for (; k < got; ++k) {
        const char c = chunk[k];
        if (c != '\n') {
          // One byte beyond the most is kept, so that a CR before the LF still fits.
          if (line.size() <= mostBytes) {
            line += c;
          } else {
            overlong = true;
          }
          continue;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!overlong && !line.empty() && line.size() <= mostBytes) {
          if (utf8) {
            TakeUtf8Line(*this, line);
          } else {
            AddFile(line.c_str());
          }
        }
        line.clear();
        overlong = false;
      }
    }
  }
}

void SaveList() { PendingFiles.SaveList(); }

void LoadList() { PendingFiles.LoadList(); }
