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
constexpr size_t kMostPathChars = 32767;                   // the longest path the platform names
constexpr size_t kMostUtf8LineBytes = 3 * kMostPathChars;  // UTF-8 needs at most 3 bytes a UTF-16 unit

bool ExistsAsFile(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Changes to the list, counted; the count that the last write saw. The write lock makes the writes one
// at a time, and each reads the count before it looks at the list: a change made during a write leaves
// the count ahead of the saved one, so the next check writes again.
std::atomic<uint64_t> changes{0};
std::atomic<bool> changeSignalled{false};
uint64_t savedChanges = 0;  // under writeLock
SRWLOCK writeLock = SRWLOCK_INIT;

// Entries of a list in UTF-8 that the pending list cannot hold while it keeps ANSI paths of 260 bytes:
// a name outside the code page, or a path longer than that. They are not queued (no stand-in name
// may pick another file), but written again with each list while their file exists, so that none is
// lost. Under writeLock.
std::vector<std::wstring> carriedOver;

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

// The entries of the list that exist and pass the filters, each ended by CR LF, in the ANSI code page.
// The list is copied under the lock, and the files are looked at after it, so that queueing never
// waits for the disk.
std::string AnsiListText(const cFiles& list) {
  std::vector<std::string> entries;
  {
    PendingListLock lock;
    entries.reserve(static_cast<size_t>(list.count));
    for (int32_t i = 0; i < list.count; ++i) {
      const char* entry = list.items[i];
      if (entry && entry[0] != 0) entries.emplace_back(entry);
    }
  }
  std::string text;
  for (const std::string& entry : entries) {
    if (entry.empty() || !ExistsAsFile(entry.c_str()) || IsExcluded(entry.c_str())) continue;
    text += entry;
    text += "\r\n";
  }
  return text;
}

// The bytes of "files.log": the list's entries and the carried-over ones whose file still exists, in
// UTF-8 behind its mark; empty when there are none. Requires: writeLock.
std::string ListFileBytes(const cFiles& list) {
  std::wstring text = WideFromAnsi(AnsiListText(list));
  for (const std::wstring& path : carriedOver) {
    if (ExistsAsFile(path)) text += path + L"\r\n";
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

// Queues a line of a list in UTF-8 when the pending list can hold it, else carries it over (a full
// path only: nothing that a current folder could make name another file).
void TakeUtf8Line(cFiles& list, const std::string& line, std::vector<std::wstring>* carried) {
  const std::wstring path = WideFromUtf8(line);
  if (path.empty() || path.size() > kMostPathChars) return;
  std::string ansi;
  if (AnsiFromWide(path, &ansi) && ansi.size() < static_cast<size_t>(kPathBytes) &&
      ansi.find('\0') == std::string::npos) {
    char entry[kPathBytes];
    std::memcpy(entry, ansi.c_str(), ansi.size() + 1);
    list.AddFile(entry);
  } else if (WidePath(path).IsAbsolute()) {
    carried->push_back(path);
  }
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
  std::vector<std::wstring> carried;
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
            TakeUtf8Line(*this, line, &carried);
          } else {
            char entry[kPathBytes];
            std::memcpy(entry, line.c_str(), line.size() + 1);
            AddFile(entry);
          }
        }
        line.clear();
        overlong = false;
      }
    }
  }
  ExclusiveLock held(writeLock);
  carriedOver = std::move(carried);
}

void SaveList() { PendingFiles.SaveList(); }

void LoadList() { PendingFiles.LoadList(); }
