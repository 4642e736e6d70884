#include "file_list_log.h"

#include <windows.h>

#include <cstring>

#include "engine.h"
#include "handles.h"
#include "incoming.h"
#include "path_chars.h"
#include "worker.h"
#include "pending_list.h"

namespace {

const char kLogName[] = "files.log";
constexpr DWORD kReadChunkBytes = 4096;

bool WriteAll(HANDLE file, const char* data, DWORD length) {
  DWORD written = 0;
  return WriteFile(file, data, length, &written, nullptr) && written == length;
}

bool ExistsAsFile(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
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

void cFiles::SaveList(DWORD waitMs) {
  // Kept held: the worker starts no further copy, so the saved list stays what the files hold.
  PendingListHold hold(0);
  hold.Keep();
  // ListBusy is raised before the compression is asked about: a drain that a compression ending just
  // now would start sees it, so nothing slips in between. A compression never touches the list and is
  // not waited for (the session may be ending); a drain is.
  if (!WorkerJobRunning() && WorkerIdle) WaitForSingleObject(WorkerIdle, waitMs);
  TakeOverIncoming(*this);  // what the watchers handed over before they ended is saved too
  PendingListLock lock;
  char name[kPathBytes];
  if (!FileListLogPath(name)) return;
  UniqueFile file(CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return;
  int lines = 0;
  for (int32_t i = 0; i < count; ++i) {
    const char* entry = items[i];
    if (!entry || entry[0] == 0 || !ExistsAsFile(entry) || IsExcluded(entry)) continue;
    if (!WriteAll(file.get(), entry, static_cast<DWORD>(std::strlen(entry))) || !WriteAll(file.get(), "\r\n", 2)) {
      break;
    }
    ++lines;
  }
  file.reset();
  if (lines == 0) DeleteFileA(name);
}

// Lines of more than 259 characters, empty lines and text after the last LF are skipped; a line
// ended by LF alone is taken whole.
void cFiles::LoadList() {
  PendingListHold hold;  // at start there is no worker yet: nothing to wait for
  char name[kPathBytes];
  if (!FileListLogPath(name)) return;
  UniqueFile file(
      CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return;
  char chunk[kReadChunkBytes];
  char line[kPathBytes];
  int length = 0;
  bool overlong = false;
  DWORD got = 0;
  while (ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr) && got > 0) {
    for (DWORD k = 0; k < got; ++k) {
      const char c = chunk[k];
      if (c != '\n') {
        if (length < kPathBytes) {
          line[length++] = c;
        } else {
          overlong = true;
        }
        continue;
      }
      if (length > 0 && line[length - 1] == '\r') --length;
      if (!overlong && length > 0 && length < kPathBytes) {
        line[length] = 0;
        AddFile(line);
      }
      length = 0;
      overlong = false;
    }
  }
}

void SaveList() { PendingFiles.SaveList(); }

void LoadList() { PendingFiles.LoadList(); }
